// When one rate-search step passes: the search's loss threshold and the step's own limits (as a
// single test is judged) both end the search, so the highest rate found meets every limit given.
#include <gtest/gtest.h>

#include <ostream>

#include "verify/RateSearch.h"

namespace {

struct StepCase {
    const char* name;
    double lossThresholdPercent;
    double maxLossPercent; // -1: no limit
    double maxLatencyP99Ms; // -1: no limit
    uint64_t sent; // in one second, at 1000 frames/s
    uint64_t lost;
    uint64_t latencySamples;
    int64_t p99Us;
    bool passes;
    const char* reasonStart; // of the reason a failed step gives
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class RateSearchStep : public ::testing::TestWithParam<StepCase> { };

TEST_P(RateSearchStep, PassesOnlyWithinThresholdAndLimits)
{
    const StepCase& c = GetParam();
    LinkTestSnapshot s;
    s.finished = true;
    s.params.rate = 1000;
    s.params.limits.maxLossPercent = c.maxLossPercent;
    s.params.limits.maxLatencyP99Ms = c.maxLatencyP99Ms;
    s.elapsedUs = s.sendingUs = 1'000'000;
    s.counts.sent = c.sent;
    s.counts.received = c.sent - c.lost;
    s.counts.lost = c.lost;
    s.latencySamples = c.latencySamples;
    s.latencyP50Us = s.latencyMaxUs = s.latencyP99Us = c.p99Us;

    QString reason;
    EXPECT_EQ(RateSearch::StepPasses(s, c.lossThresholdPercent, &reason), c.passes) << reason.toStdString();
    if (!c.passes) {
        EXPECT_TRUE(reason.startsWith(QLatin1String(c.reasonStart))) << reason.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RateSearchStep,
    ::testing::Values(StepCase { "CleanWithoutLimits", 0, -1, -1, 1000, 0, 1000, 42'000, true, "" },
        StepCase { "P99AboveLimit", 0, -1, 1, 1000, 0, 1000, 42'000, false, "max_latency_p99_ms: latency p99 42" },
        StepCase { "P99AtLimit", 0, -1, 42, 1000, 0, 1000, 42'000, true, "" },
        StepCase { "P99LimitWithNothingMeasured", 100, -1, 50, 1000, 1000, 0, 0, false,
            "max_latency_p99_ms: no latency" },
        StepCase { "LossWithinThresholdAboveMaxLoss", 5, 1, -1, 1000, 20, 980, 1000, false,
            "max_loss_percent: loss 2 %" },
        StepCase { "LossWithinThresholdAndMaxLoss", 5, 3, -1, 1000, 20, 980, 1000, true, "" },
        StepCase { "LossAboveThreshold", 0, -1, -1, 1000, 10, 990, 1000, false, "loss 1 % above 0 %" },
        StepCase { "SentBelowItsRate", 0, -1, -1, 500, 0, 500, 1000, false, "sent only 500" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
