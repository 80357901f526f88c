// The connection of a Brelvo window against a real simulator in each of its three modes: N frames
// each way, counts exact, data intact, order kept.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <memory>

#include "SimProcess.h"
#include "channel/CConnection.h"
#include "persist/SaveData.h"

namespace {

using Fields = std::map<std::string, uint64_t>;

constexpr int kFrames = 2000;              // each way
constexpr int kFramesPerSend = 250;        // 2000 data bytes, the most one send carries
constexpr uint32_t kWindowId = 0x200;      // identifier of the window's frames
constexpr const char* kSimId = "300";      // identifier of the simulator's frames

uint8_t DataByte(uint32_t sequence, int k)
{
    return k < 4 ? uint8_t(sequence >> (24 - 8 * k)) : uint8_t(sequence + k);
}

// The window's data text for frames first .. first+count-1, eight bytes each, laid out as the
// simulator numbers its own frames, so the simulator can check them.
QString DataText(uint32_t first, int count)
{
    QString text;
    for (uint32_t s = first; s < first + uint32_t(count); ++s) {
        for (int k = 0; k < 8; ++k)
            text += QStringLiteral("%1 ").arg(DataByte(s, k), 2, 16, QLatin1Char('0'));
    }
    return text;
}

// The line the simulator prints for a standard data frame of eight bytes.
QString RxLine(uint32_t id, uint32_t sequence)
{
    QString line = QStringLiteral("RX %1 std data 8").arg(QString::number(id, 16).toUpper().rightJustified(8, QLatin1Char('0')));
    for (int k = 0; k < 8; ++k)
        line += QStringLiteral(" %1").arg(QString::number(DataByte(sequence, k), 16).toUpper().rightJustified(2, QLatin1Char('0')));
    return line;
}

struct ModeCase {
    const char* name;
    uint8_t mode;
};

class ConnectionAgainstSim : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override
    {
        conn = std::make_unique<CConnection>();
        conn->SetName("Sim.show");
        conn->SetHexSend(true);
        conn->Initialise(QStringLiteral("%1").arg(kWindowId, 8, 16, QLatin1Char('0')), QString());
        CommuCtrlData& c = conn->m_SaveData.m_CommuCtrlData;
        c.NetWorkMode = GetParam().mode;
        c.LocalPort = 0;  // the system picks the port
        c.RemoteIp[0] = 127;
        c.RemoteIp[1] = 0;
        c.RemoteIp[2] = 0;
        c.RemoteIp[3] = 1;
        c.AutoConnect = 0;
    }

    void TearDown() override
    {
        if (conn)
            conn->StopLink();
    }

    std::unique_ptr<CConnection> conn;
};

TEST_P(ConnectionAgainstSim, FramesEachWayExactIntactInOrder)
{
    const uint8_t mode = GetParam().mode;
    const std::vector<const char*> common = {"--rate", "20000", "--count", "2000", "--id", kSimId, "--verify",
                                             "--print", "--expect", "2000", "--timeout", "50", "--stats", "0"};
    std::vector<const char*> args;
    std::unique_ptr<SimProcess> sim;
    CommuCtrlData& commu = conn->m_SaveData.m_CommuCtrlData;

    if (mode == kTcpClient) {
        args = {"--listen", "0", "--bind", "127.0.0.1", "--exit-on-close"};
        args.insert(args.end(), common.begin(), common.end());
        sim = std::make_unique<SimProcess>(SimArgs(args));
        const auto port = sim->WaitForPort();
        ASSERT_TRUE(port) << sim->Transcript();
        commu.RemotePort = *port;
        conn->StartLink();
    } else {
        conn->StartLink();
        const uint16_t port = conn->BoundPort();
        ASSERT_NE(port, 0);
        if (mode == kTcpServer)
            args = {"--connect", "127.0.0.1:{PORT}", "--exit-on-close"};
        else
            args = {"--udp", "0", "--bind", "127.0.0.1", "--to", "127.0.0.1:{PORT}"};
        args.insert(args.end(), common.begin(), common.end());
        sim = std::make_unique<SimProcess>(SimArgs(args, port));
        if (mode == kUdp) {
            const auto simPort = sim->WaitForPort();
            ASSERT_TRUE(simPort) << sim->Transcript();
            commu.RemotePort = *simPort;  // takes effect with the next send
        }
    }
    ASSERT_TRUE(WaitFor([&] { return conn->LinkUp() != 0; }, kSimWaitMs)) << sim->Transcript();

    conn->SetIdText(QStringLiteral("%1").arg(kWindowId, 8, 16, QLatin1Char('0')));
    for (uint32_t first = 0; first < uint32_t(kFrames); first += kFramesPerSend) {
        conn->SetDataText(DataText(first, kFramesPerSend));
        conn->SendOnce();
    }
    EXPECT_EQ(conn->SendCount(), kFrames);

    ASSERT_TRUE(sim->WaitForExit()) << sim->Transcript();
    EXPECT_EQ(sim->ExitCode(), 0) << sim->Transcript();
    ASSERT_TRUE(WaitFor([&] { return conn->RecvCount() >= kFrames; }, kSimWaitMs));

    // What the simulator got from the window: every frame once, in order, bytes as sent.
    const Fields summary = sim->Summary();
    EXPECT_EQ(summary.at("received"), uint64_t(kFrames)) << sim->Transcript();
    EXPECT_EQ(summary.at("sent"), uint64_t(kFrames));
    for (const char* zero : {"bad_bytes", "lost", "reordered", "duplicated", "corrupt"})
        EXPECT_EQ(summary.at(zero), 0u) << zero;
    const QStringList rx = sim->Lines(QStringLiteral("RX "));
    ASSERT_EQ(rx.size(), kFrames);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(rx[i], RxLine(kWindowId, uint32_t(i))) << "frame " << i;

    // What the window got from the simulator: the same, in its frame rows.
    EXPECT_EQ(conn->RecvCount(), kFrames);
    const FrameRowStore& rows = conn->Rows();
    uint32_t next = 0;
    for (int r = 0; r < rows.Count(); ++r) {
        const CanFrame f = rows.FrameAt(r);
        if (f.bSend)
            continue;
        ASSERT_EQ(f.nLen, 8) << "row " << r;
        EXPECT_EQ(f.bExtended, 0);
        EXPECT_EQ(f.bRemote, 0);
        const uint32_t id = (uint32_t(f.byId[0]) << 24) | (uint32_t(f.byId[1]) << 16) | (uint32_t(f.byId[2]) << 8) | f.byId[3];
        EXPECT_EQ(id, 0x300u);
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(f.byData[k], DataByte(next, k)) << "received frame " << next << " byte " << k;
        ++next;
    }
    EXPECT_EQ(next, uint32_t(kFrames));
}

INSTANTIATE_TEST_SUITE_P(Modes, ConnectionAgainstSim,
                         ::testing::Values(ModeCase {"TcpServer", kTcpServer}, ModeCase {"TcpClient", kTcpClient},
                                           ModeCase {"Udp", kUdp}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
