// Frames that are not the test's own, injected into a running pair test through the forwarding
// peer by a third client: another identifier or frame type counts foreign and is not judged; the
// test's identifier with another length or the remote flag counts received and corrupted. Nothing
// else is counted with them.
#include <QTcpSocket>

#include "VerifyFixture.h"
#include "channel/CanCodec.h"

namespace {

constexpr uint64_t kFrames = 1000;
constexpr uint64_t kInjected = 50;

struct StrayCase {
    const char* name;
    CanFrame frame; // the test sends standard data frames 100 with 8 bytes
    bool foreign; // else corrupted
};

void PrintTo(const StrayCase& c, std::ostream* os)
{
    *os << c.name;
}

CanFrame Frame(uint32_t id, bool extended, bool remote, uint8_t length)
{
    CanFrame f;
    f.bExtended = extended;
    f.bRemote = remote;
    f.nLen = length;
    f.byId[0] = uint8_t(id >> 24);
    f.byId[1] = uint8_t(id >> 16);
    f.byId[2] = uint8_t(id >> 8);
    f.byId[3] = uint8_t(id);
    for (uint8_t i = 0; i < length; ++i)
        f.byData[i] = uint8_t(0xA0 + i);
    return f;
}

const StrayCase kCases[] = {
    { "OtherIdentifier", Frame(0x101, false, false, 8), true },
    { "ExtendedFrameOfTheSameNumber", Frame(0x100, true, false, 8), true },
    { "OtherLength", Frame(0x100, false, false, 4), false },
    { "RemoteFrame", Frame(0x100, false, true, 8), false },
    { "EmptyRemoteFrame", Frame(0x100, false, true, 0), false },
};

class StrayFrames : public ::testing::TestWithParam<StrayCase> { };

TEST_P(StrayFrames, CountedWhereTheyBelong)
{
    const StrayCase& c = GetParam();
    SimBench bench;
    // The peer holds every frame 200 ms: when the sending ends, the last 100 frames are still on
    // their way, more than the stray frames, which must not stand in for them.
    ASSERT_TRUE(bench.Open(Transport::Tcp, LinkTestMode::Pair, { "--delay", "200" }));
    // A third client of the forwarding peer: what it writes reaches both windows' links.
    QTcpSocket injector;
    injector.connectToHost(QHostAddress::LocalHost, *bench.sim->WaitForPort());
    ASSERT_TRUE(WaitFor([&] { return injector.state() == QAbstractSocket::ConnectedState; }, kSimWaitMs));
    QObject::connect(&injector, &QTcpSocket::readyRead, [&] { injector.readAll(); });

    LinkTestParams params;
    params.mode = LinkTestMode::Pair;
    params.rate = 500; // two seconds of sending: the stray frames arrive long before its end
    params.count = kFrames;
    params.drainMs = 1000;
    LinkTest test(params, bench.sender.get(), bench.receiver.get());
    std::optional<LinkTestSnapshot> result;
    QObject::connect(&test, &LinkTest::finished, [&](const LinkTestSnapshot& s) { result = s; });
    QString error;
    ASSERT_TRUE(test.Start(&error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return test.Snapshot().counts.received >= 10 || result; }, kSimWaitMs));
    ASSERT_FALSE(result) << "the test ended before the frames were injected";
    QByteArray records(int(kInjected * kRecordSize), '\0');
    for (uint64_t i = 0; i < kInjected; ++i)
        EncodeRecord(c.frame, reinterpret_cast<uint8_t*>(records.data()) + i * kRecordSize);
    injector.write(records);
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, kSimWaitMs)) << bench.sim->Transcript();

    const LinkTestCounts& n = result->counts;
    EXPECT_EQ(n.sent, kFrames);
    EXPECT_EQ(n.foreign, c.foreign ? kInjected : 0u);
    EXPECT_EQ(n.corrupted, c.foreign ? 0u : kInjected);
    EXPECT_EQ(n.received, kFrames + (c.foreign ? 0u : kInjected));
    EXPECT_EQ(n.lost, 0u);
    EXPECT_EQ(n.duplicated, 0u);
    EXPECT_EQ(n.outOfOrder, 0u);
    EXPECT_FALSE(result->stoppedEarly) << result->endReason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, StrayFrames, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
