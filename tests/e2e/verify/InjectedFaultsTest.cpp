// The link test against a simulator that injects known faults: every fault is reported exactly as
// injected, over TCP and UDP, in echo and pair mode, and nothing else is reported with it.
#include "VerifyFixture.h"

namespace {

constexpr uint64_t kFrames = 1001;
constexpr uint64_t kEvery = 50;
constexpr uint64_t kHits = kFrames / kEvery; // 20: records 50, 100, ... 1000

enum class Fault { None, Drop, Duplicate, Swap, Corrupt };

struct FaultCase {
    Fault fault;
    Transport transport;
    bool pair;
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

class InjectedFaults : public ::testing::TestWithParam<FaultCase> { };

TEST_P(InjectedFaults, ReportedExactlyAsInjected)
{
    const FaultCase& c = GetParam();
    SimBench bench;
    ASSERT_TRUE(bench.Open(c.transport, c.pair, FaultArgs(c.fault)));

    LinkTestParams params;
    params.rate = 5000;
    params.count = kFrames;
    params.drainMs = 1000;
    const std::optional<LinkTestSnapshot> result = bench.Run(params);
    ASSERT_TRUE(result);
    const LinkTestCounts& n = result->counts;

    LinkTestCounts expected;
    expected.sent = kFrames;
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
    EXPECT_EQ(n.sent, expected.sent);
    EXPECT_EQ(n.received, expected.received);
    EXPECT_EQ(n.lost, expected.lost);
    EXPECT_EQ(n.duplicated, expected.duplicated);
    EXPECT_EQ(n.outOfOrder, expected.outOfOrder);
    EXPECT_EQ(n.corrupted, expected.corrupted);
    EXPECT_EQ(n.foreign, 0u);
    EXPECT_FALSE(result->stoppedEarly) << result->endReason.toStdString();
    // Every frame that came back first time has a latency.
    EXPECT_EQ(result->latencySamples, expected.received - expected.duplicated);
}

std::vector<FaultCase> AllCases()
{
    std::vector<FaultCase> cases;
    for (Fault f : { Fault::None, Fault::Drop, Fault::Duplicate, Fault::Swap, Fault::Corrupt })
        for (Transport t : { Transport::Tcp, Transport::Udp })
            for (bool pair : { false, true })
                cases.push_back({ f, t, pair });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, InjectedFaults, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    return std::string(FaultName(info.param.fault)) + TransportName(info.param.transport)
        + (info.param.pair ? "Pair" : "Echo");
});

} // namespace
