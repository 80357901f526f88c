// Latency against a peer that holds every frame a known time, on one link or across two whose
// clocks started apart, and the rate search against a peer that carries a known rate at most.
#include <chrono>
#include <thread>

#include "UdpBuffer.h"
#include "VerifyFixture.h"

#include "verify/RateSearch.h"

namespace {

// The peer holds every frame this long before it echoes or forwards it.
constexpr int64_t kDelayUs = 60000;
// What a loaded two-core machine may add to the median on top of the delay: the simulator's and
// both links' event loops wait for their turn. A measurement that adds the delay twice, or counts
// from the wrong moment, lands beyond it.
constexpr int64_t kMarginUs = 40000;
// In pair mode one link's clock is started this much later than the other's, far more than the
// margin, so a clock offset left out or taken with the wrong sign cannot pass.
constexpr int64_t kClocksApartUs = 500000;

enum class Restart { None, Sender, Receiver };

struct LatencyCase {
    const char* name;
    Transport transport;
    LinkTestMode mode;
    Restart restart; // the link started again (its clock restarts) once the clocks are apart
};

void PrintTo(const LatencyCase& c, std::ostream* os)
{
    *os << c.name;
}

class DelayedPeer : public ::testing::TestWithParam<LatencyCase> { };

TEST_P(DelayedPeer, LatencyIsTheDelayOnTheLinksClocks)
{
    const LatencyCase& c = GetParam();
    SimBench bench;
    ASSERT_TRUE(bench.Open(c.transport, c.mode, { "--delay", "60" }));
    if (c.restart != Restart::None) {
        CConnection& restarted = *(c.restart == Restart::Sender ? bench.sender : bench.receiver);
        const CConnection& other = *(c.restart == Restart::Sender ? bench.receiver : bench.sender);
        ASSERT_TRUE(WaitFor([&] { return other.Clock().NowUs() >= kClocksApartUs; }, kSimWaitMs));
        // The simulator forwards UDP to the receiver's port: it binds the same one again.
        CommuCtrlData& commu = restarted.m_SaveData.m_CommuCtrlData;
        if (commu.NetWorkMode == kUdp)
            commu.LocalPort = restarted.BoundPort();
        restarted.StopLink();
        restarted.StartLink();
        ASSERT_TRUE(WaitFor([&] { return restarted.LinkUp() != 0; }, kSimWaitMs)) << bench.sim->Transcript();
        const int64_t apart = bench.sender->Clock().NowUs() - bench.receiver->Clock().NowUs();
        ASSERT_GE(c.restart == Restart::Sender ? -apart : apart, kClocksApartUs);
    }
    LinkTestParams params;
    params.rate = 500;
    params.count = 500;
    const std::optional<LinkTestSnapshot> result = bench.Run(params);
    ASSERT_TRUE(result);
    if (c.transport == Transport::Tcp)
        EXPECT_EQ(result->latencySamples, params.count);
    else
        EXPECT_GT(result->latencySamples, params.count / 2); // a datagram may be lost, not half
    // The peer releases no frame before its delay, so even the fastest frame took that long.
    EXPECT_GE(result->latencyP50Us, kDelayUs);
    EXPECT_LT(result->latencyP50Us, kDelayUs + kMarginUs);
    EXPECT_GE(result->latencyP99Us, result->latencyP50Us);
    EXPECT_GE(result->latencyMaxUs, result->latencyP99Us);
}

const LatencyCase kLatencyCases[] = {
    { "EchoTcp", Transport::Tcp, LinkTestMode::Echo, Restart::None },
    { "PairTcpSenderClockLater", Transport::Tcp, LinkTestMode::Pair, Restart::Sender },
    { "PairTcpReceiverClockLater", Transport::Tcp, LinkTestMode::Pair, Restart::Receiver },
    { "PairUdpSenderClockLater", Transport::Udp, LinkTestMode::Pair, Restart::Sender },
    { "PairUdpReceiverClockLater", Transport::Udp, LinkTestMode::Pair, Restart::Receiver },
};

INSTANTIATE_TEST_SUITE_P(Table, DelayedPeer, ::testing::ValuesIn(kLatencyCases),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST_P(RateSearchAgainstCap, NeverPassesAboveTheCapAndEndsNearIt)
{
    constexpr double kCap = 2000;
    const RateCase& c = GetParam();
    // A lossless step over UDP needs a receive buffer that rides out a stall of the receiver.
    if (c.transport == Transport::Udp && !KernelGrantsUdpBuffer())
        GTEST_SKIP() << kUdpBufferSkipReason;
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
    // No step above the cap can pass: the cap drops what exceeds it (its burst is a tenth of the
    // step), whatever the machine does.
    EXPECT_LE(result->highestLosslessRate, kCap);
    for (const RateSearchStep& step : result->steps)
        EXPECT_TRUE(step.rate <= kCap || !step.passed) << step.rate;
    // A step below the cap passes unless the sender stalls longer than the cap's burst of 0.1 s and
    // then catches up in a rush the cap cuts: on a loaded two-core machine that happens, so the
    // search may end one step early, but not two (it would then have stopped where the link is far
    // from its limit).
    EXPECT_GT(result->highestLosslessRate * params.factor * params.factor, kCap);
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

namespace {

// A timed test whose event loop is held up past the end of its sending time: the frames due
// within that time still go out when the loop runs again, written late, so the test does not
// report a link that could not carry the rate.
TEST(StalledSending, FramesDueWithinTheSendingTimeGoOutLateNotMissing)
{
    SimBench bench;
    ASSERT_TRUE(bench.Open(Transport::Tcp, LinkTestMode::Echo, {}));
    LinkTestParams params;
    params.mode = LinkTestMode::Echo;
    params.rate = 1000;
    params.durationMs = 200;
    LinkTest test(params, bench.sender.get(), nullptr);
    std::optional<LinkTestSnapshot> result;
    QObject::connect(&test, &LinkTest::finished, [&](const LinkTestSnapshot& s) { result = s; });
    QString error;
    ASSERT_TRUE(test.Start(&error)) << error.toStdString();
    // The loop is held for twice the sending time right after the first frame went out.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, kSimWaitMs));

    // Frames 0 to 199 are due within the first 200 ms (hand count: k / 1000 s < 0.2 s).
    EXPECT_EQ(result->counts.sent, 200u);
    EXPECT_EQ(result->counts.lost, 0u);
    EXPECT_DOUBLE_EQ(result->SentRate(), 1000.0);
    // Frame 199 was due at 199 ms and could not be written before the loop ran again at 400 ms.
    EXPECT_GE(result->sendLatenessMaxUs, 200000);
}

} // namespace
