// Latency against a peer that holds every frame a known time, and the rate search against a peer
// that carries a known rate at most.
#include "VerifyFixture.h"

#include "verify/RateSearch.h"

namespace {

TEST(LinkTestLatency, DelayedEchoShowsTheDelay)
{
    SimBench bench;
    ASSERT_TRUE(bench.Open(Transport::Tcp, LinkTestMode::Echo, { "--delay", "20" }));
    LinkTestParams params;
    params.rate = 500;
    params.count = 500;
    const std::optional<LinkTestSnapshot> result = bench.Run(params);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->counts.lost, 0u);
    EXPECT_EQ(result->latencySamples, 500u);
    // Generous bounds: the machine is shared and noisy.
    EXPECT_GE(result->latencyP50Us, 20000);
    EXPECT_LE(result->latencyP50Us, 25000);
    EXPECT_GE(result->latencyMaxUs, result->latencyP99Us);
    EXPECT_GE(result->latencyP99Us, result->latencyP50Us);
}

// The capped peer echoes, or forwards to the second connection like a converter whose CAN side
// carries less than its network side.
struct RateCase {
    const char* name;
    Transport transport;
    LinkTestMode mode;
};

void PrintTo(const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

class RateSearchAgainstCap : public ::testing::TestWithParam<RateCase> { };

TEST_P(RateSearchAgainstCap, FindsTheCapWithinOneStep)
{
    constexpr double kCap = 2000;
    const RateCase& c = GetParam();
    SimBench bench;
    ASSERT_TRUE(bench.Open(c.transport, c.mode, { "--cap-rate", "2000" }));
    RateSearchParams params;
    params.step.mode = c.mode;
    params.step.durationMs = 1000;
    params.step.drainMs = 500;
    params.startRate = 500;
    params.factor = 1.5; // 500, 750, 1125, 1687.5, 2531.25: the cap lies between the last two
    params.lossThresholdPercent = 0;
    RateSearch search(params, bench.sender.get(), bench.receiver.get());
    std::optional<RateSearchResult> result;
    QObject::connect(&search, &RateSearch::finished, [&](const RateSearchResult& r) { result = r; });
    QString error;
    ASSERT_TRUE(search.Start(&error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, kSimWaitMs));
    std::string steps;
    for (const RateSearchStep& step : result->steps)
        steps += QStringLiteral("%1/s %2 %3; ")
                     .arg(step.rate)
                     .arg(QLatin1String(step.passed ? "passed" : "failed"), step.reason)
                     .toStdString();
    SCOPED_TRACE(steps);
    EXPECT_FALSE(result->stoppedEarly);
    EXPECT_LE(result->highestLosslessRate, kCap);
    EXPECT_GT(result->highestLosslessRate * params.factor, kCap);
    ASSERT_FALSE(result->steps.empty());
    EXPECT_FALSE(result->steps.back().passed);
}

const RateCase kRateCases[] = {
    { "EchoTcp", Transport::Tcp, LinkTestMode::Echo },
    { "PairTcp", Transport::Tcp, LinkTestMode::Pair },
    { "PairUdp", Transport::Udp, LinkTestMode::Pair },
};

INSTANTIATE_TEST_SUITE_P(Table, RateSearchAgainstCap, ::testing::ValuesIn(kRateCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
