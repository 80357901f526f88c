// The link test against a simulator that injects known faults: every fault is reported exactly as
// injected, over TCP and UDP, in echo, pair and receive mode, and nothing else is reported with it.
// In receive mode a second simulator generates the numbered frames and the faulty one forwards
// them to the connection under test.
#include "UdpBuffer.h"
#include "VerifyFixture.h"

namespace {

constexpr uint64_t kFrames = 1001;
constexpr uint64_t kEvery = 50;
constexpr uint64_t kHits = kFrames / kEvery; // 20: records 50, 100, ... 1000

enum class Fault { None, Drop, Duplicate, Swap, Corrupt };

struct FaultCase {
    Fault fault;
    Transport transport;
    LinkTestMode mode;
};

const char* FaultName(Fault f)
{
    switch (f) {
    case Fault::None:
        return "None";
    case Fault::Drop:
        return "Drop";
    case Fault::Duplicate:
        return "Duplicate";
    case Fault::Swap:
        return "Swap";
    case Fault::Corrupt:
        return "Corrupt";
    }
    return "";
}

std::vector<const char*> FaultArgs(Fault f)
{
    switch (f) {
    case Fault::None:
        return {};
    case Fault::Drop:
        return { "--drop-every", "50" };
    case Fault::Duplicate:
        return { "--duplicate-every", "50" };
    case Fault::Swap:
        return { "--swap-every", "50" };
    case Fault::Corrupt:
        return { "--corrupt-every", "50" };
    }
    return {};
}

const char* ModeTitle(LinkTestMode m)
{
    switch (m) {
    case LinkTestMode::Echo:
        return "Echo";
    case LinkTestMode::Pair:
        return "Pair";
    case LinkTestMode::Receive:
        return "Receive";
    }
    return "";
}

std::string CaseName(const FaultCase& c)
{
    return std::string(FaultName(c.fault)) + TransportName(c.transport) + ModeTitle(c.mode);
}

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << CaseName(c);
}

class InjectedFaults : public ::testing::TestWithParam<FaultCase> { };

TEST_P(InjectedFaults, ReportedExactlyAsInjected)
{
    const FaultCase& c = GetParam();
    // Every frame is counted exactly: over UDP that needs a receive buffer that holds what 5000
    // frames/s pile up while a loaded machine does not schedule the receiver.
    if (c.transport == Transport::Udp && !KernelGrantsUdpBuffer())
        GTEST_SKIP() << kUdpBufferSkipReason;
    SimBench bench;
    ASSERT_TRUE(bench.Open(c.transport, c.mode, FaultArgs(c.fault)));

    LinkTestCounts expected;
    expected.sent = c.mode == LinkTestMode::Receive ? 0 : kFrames;
    expected.received = kFrames;
    switch (c.fault) {
    case Fault::None:
        break;
    case Fault::Drop:
        expected.lost = kHits;
        expected.received = kFrames - kHits;
        break;
    case Fault::Duplicate:
        expected.duplicated = kHits;
        expected.received = kFrames + kHits;
        break;
    case Fault::Swap:
        expected.outOfOrder = kHits;
        break;
    case Fault::Corrupt:
        expected.corrupted = kHits;
        break;
    }

    LinkTestParams params;
    params.rate = 5000;
    params.count = kFrames;
    params.drainMs = 1000;
    if (c.mode == LinkTestMode::Receive) {
        // Receiving ends with the frames that should arrive, or (when some never do) at the time
        // bound, far beyond the generator's fifth of a second.
        params.count = expected.received;
        params.durationMs = kSimWaitMs / 2;
    }
    const std::optional<LinkTestSnapshot> result = bench.Run(params, kFrames);
    ASSERT_TRUE(result);
    const LinkTestCounts& n = result->counts;

    EXPECT_EQ(n.sent, expected.sent);
    EXPECT_EQ(n.received, expected.received);
    EXPECT_EQ(n.lost, expected.lost);
    EXPECT_EQ(n.duplicated, expected.duplicated);
    EXPECT_EQ(n.outOfOrder, expected.outOfOrder);
    EXPECT_EQ(n.corrupted, expected.corrupted);
    EXPECT_EQ(n.foreign, 0u);
    EXPECT_FALSE(result->stoppedEarly) << result->endReason.toStdString();
    // Every frame that came back first time has a latency; received frames have no send time.
    const uint64_t timed = c.mode == LinkTestMode::Receive ? 0 : expected.received - expected.duplicated;
    EXPECT_EQ(result->latencySamples, timed);
}

std::vector<FaultCase> AllCases()
{
    std::vector<FaultCase> cases;
    for (Fault f : { Fault::None, Fault::Drop, Fault::Duplicate, Fault::Swap, Fault::Corrupt })
        for (Transport t : { Transport::Tcp, Transport::Udp })
            for (LinkTestMode m : { LinkTestMode::Echo, LinkTestMode::Pair, LinkTestMode::Receive })
                cases.push_back({ f, t, m });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, InjectedFaults, ::testing::ValuesIn(AllCases()),
    [](const auto& info) { return CaseName(info.param); });

} // namespace
