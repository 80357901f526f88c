// Latency against a peer that holds every frame a known time, and the rate search against a peer
// that carries a known rate at most.
#include "VerifyFixture.h"

#include "verify/RateSearch.h"

namespace {

TEST(LinkTestLatency, DelayedEchoShowsTheDelay)
{
    SimBench bench;
    ASSERT_TRUE(bench.Open(Transport::Tcp, false, { "--delay", "20" }));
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

TEST(RateSearch, FindsTheCapWithinOneStep)
{
    constexpr double kCap = 2000;
    SimBench bench;
    ASSERT_TRUE(bench.Open(Transport::Tcp, false, { "--cap-rate", "2000" }));
    RateSearchParams params;
    params.step.mode = LinkTestMode::Echo;
    params.step.durationMs = 1000;
    params.step.drainMs = 500;
    params.startRate = 500;
    params.factor = 1.5; // 500, 750, 1125, 1687.5, 2531.25: the cap lies between the last two
    params.lossThresholdPercent = 0;
    RateSearch search(params, bench.sender.get(), nullptr);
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

} // namespace
