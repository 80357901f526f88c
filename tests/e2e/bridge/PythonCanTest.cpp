// The bridge with the real client: Debian's python-can (4.1) socketcand interface opens a bus that
// brelvo-run serves, while brelvo-sim plays the converter behind the window.
//
// python-can 4.1's client faults met here, and how the tests keep clear of them:
// - every frame it receives is marked extended: the extended flag on the wire is checked by the
//   raw-socket tests (test_core_bridge), these check identifiers and data;
// - it writes an identifier without leading zeros, so an extended identifier up to 7FF arrives as
//   a standard one (the bridge takes 4 or more digits, or a value above 7FF, as extended);
// - it reads "< hi >" and each "< ok >" with one read that must hold exactly that reply, and drops
//   a frame split over two of its 1024-byte reads: frames start once the clients are open, and a
//   run is shorter than 1024 bytes of frame lines.
#include <QTcpServer>

#include "../run/RunnerFixture.h"
#include "ToolProcess.h"

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

const char kReceiveScript[] = R"(
import sys, time, can
host, port, channel, count = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
bus = can.Bus(interface="socketcand", host=host, port=port, channel=channel)
print("READY", flush=True)
for _ in range(count):
    m = bus.recv(timeout=60)
    if m is None:
        print("TIMEOUT", flush=True)
        break
    # The time is wall-clock time (within a day of now: the machine's clock, not a link's zero).
    print("RX %X %s %d" % (m.arbitration_id, m.data.hex().upper(), abs(m.timestamp - time.time()) < 86400),
          flush=True)
bus.shutdown()
)";

const char kSendScript[] = R"(
import sys, time, can
host, port, channel = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with can.Bus(interface="socketcand", host=host, port=port, channel=channel) as bus:
    bus.send(can.Message(arbitration_id=0x123, is_extended_id=False, data=[0x01, 0x0A, 0xFF]))
    bus.send(can.Message(arbitration_id=0x18FF0102, is_extended_id=True, data=[1, 2, 3, 4, 5, 6, 7, 8]))
    bus.send(can.Message(arbitration_id=0x0CF00400, is_extended_id=True, data=[]))
    bus.send(can.Message(arbitration_id=0x123, is_extended_id=True, data=[0x55]))
    task = bus.send_periodic(can.Message(arbitration_id=0x7FF, is_extended_id=False, data=[0xAA, 0xBB]), 0.02)
    time.sleep(0.5)
    task.stop()
print("DONE", flush=True)
)";

// A port the system hands out, released again for the window's server to take.
uint16_t FreePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    return probe.serverPort();
}

// A python-can client running a script, its output read while the event loop runs.
class PythonClient {
public:
    PythonClient(const QString& script, const QStringList& args)
    {
        m_process.start(kPython, QStringList { QStringLiteral("-c"), script } + args);
    }
    ~PythonClient()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kSimWaitMs);
        }
    }
    bool WaitForLine(const QString& text)
    {
        return WaitFor(
            [&] {
                Drain();
                return m_out.contains(text) || m_process.state() == QProcess::NotRunning;
            },
            kSimWaitMs)
            && m_out.contains(text);
    }
    bool WaitForExit()
    {
        const bool done = WaitFor([&] { return m_process.state() == QProcess::NotRunning; }, kSimWaitMs);
        Drain();
        return done && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    QStringList Lines(const QString& prefix) const
    {
        QStringList out;
        for (const QString& line : m_out.split(QLatin1Char('\n'))) {
            if (line.startsWith(prefix))
                out << line;
        }
        return out;
    }
    std::string Transcript() const { return (m_out + QStringLiteral("\n[stderr] ") + m_err).toStdString(); }

private:
    void Drain()
    {
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        m_err += QString::fromUtf8(m_process.readAllStandardError());
    }
    QProcess m_process;
    QString m_out;
    QString m_err;
};

class PythonCan : public Runner {
protected:
    void SetUp() override
    {
        const ToolRun probe = RunTool(kPython, { QStringLiteral("-c"), QStringLiteral("import can.interfaces.socketcand") });
        if (!probe.finished || probe.exitCode != 0)
            GTEST_SKIP() << "python3-can is not installed (scripts/install-deps.sh installs it)";
    }

    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            EXPECT_EQ(Finish(), 0) << Transcript();
        }
    }

    // Starts brelvo-run serving the project's windows; the bridge's port, or 0.
    uint16_t StartBridge(const QString& project)
    {
        if (!StartUntil({ project, QStringLiteral("--socketcand"), QStringLiteral("127.0.0.1:0") },
                QStringLiteral(" buses ")))
            return 0;
        static const QRegularExpression re(QStringLiteral("socketcand 127\\.0\\.0\\.1:(\\d+) buses "));
        return uint16_t(re.match(out).captured(1).toUInt());
    }
};

// The data of the simulator's frame number `seq`: the number, most significant byte first, then the
// low byte of seq + index in each further byte.
QString SimData(uint32_t seq)
{
    QByteArray data;
    for (int i = 0; i < 4; ++i)
        data += char(seq >> (24 - 8 * i));
    for (int i = 4; i < 8; ++i)
        data += char((seq + uint32_t(i)) & 0xFF);
    return QString::fromLatin1(data.toHex().toUpper());
}

struct ReceiveCase {
    const char* name;
    const char* id; // as brelvo-sim takes it
    bool extended;
    int clients;
};

void PrintTo(const ReceiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class PythonCanReceive : public PythonCan, public ::testing::WithParamInterface<ReceiveCase> { };

TEST_P(PythonCanReceive, GetsEveryFrameTheSimulatorSendsExactly)
{
    const ReceiveCase& c = GetParam();
    // Fewer than 1024 bytes of frame lines in all (see above).
    constexpr int kFrames = 16;
    const uint16_t windowPort = FreePort();
    const QString project = MakeProject(0, { { QStringLiteral("demo_1"), {} } }, [&](SaveData& record) {
        record.m_CommuCtrlData.NetWorkMode = kTcpServer;
        record.m_CommuCtrlData.LocalPort = windowPort;
    });
    const uint16_t bridgePort = StartBridge(project);
    ASSERT_NE(bridgePort, 0) << Transcript();
    std::vector<std::unique_ptr<PythonClient>> clients;
    for (int i = 0; i < c.clients; ++i) {
        clients.push_back(std::make_unique<PythonClient>(QString::fromUtf8(kReceiveScript),
            QStringList { QStringLiteral("127.0.0.1"), QString::number(bridgePort), QStringLiteral("demo_1"),
                QString::number(kFrames) }));
    }
    for (auto& client : clients)
        ASSERT_TRUE(client->WaitForLine(QStringLiteral("READY"))) << client->Transcript();
    std::vector<const char*> simArgs { "--connect", "127.0.0.1:{PORT}", "--rate", "100", "--count", "16", "--id",
        c.id, "--stats", "0", "--timeout", "60" };
    if (c.extended)
        simArgs.push_back("--extended");
    SimProcess sim(SimArgs(simArgs, windowPort));
    ASSERT_TRUE(sim.Started());
    const QString id = QString::number(QString::fromLatin1(c.id).toUInt(nullptr, 16), 16).toUpper();
    for (auto& client : clients) {
        ASSERT_TRUE(client->WaitForExit()) << client->Transcript();
        const QStringList lines = client->Lines(QStringLiteral("RX "));
        ASSERT_EQ(lines.size(), kFrames) << client->Transcript();
        for (int k = 0; k < kFrames; ++k)
            EXPECT_EQ(lines[k], QStringLiteral("RX %1 %2 1").arg(id, SimData(uint32_t(k)))) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, PythonCanReceive,
    ::testing::Values(ReceiveCase { "Standard", "123", false, 1 },
        ReceiveCase { "Extended", "18FF0102", true, 1 },
        ReceiveCase { "ExtendedLowIdentifier", "45", true, 1 },
        ReceiveCase { "TwoClientsShareTheBus", "18DAF110", true, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PythonCan, SendsAndSendsPeriodicallyFramesTheSimulatorReceivesExactly)
{
    SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--print", "--stats", "0" }));
    const auto simPort = sim.WaitForPort();
    ASSERT_TRUE(simPort);
    const uint16_t bridgePort = StartBridge(MakeProject(*simPort, { { QStringLiteral("demo_1"), {} } }));
    ASSERT_NE(bridgePort, 0) << Transcript();
    ASSERT_TRUE(sim.WaitForLines(QStringLiteral("CONNECTED"))) << sim.Transcript();
    const ToolRun run = RunTool(kPython,
        { QStringLiteral("-c"), QString::fromUtf8(kSendScript), QStringLiteral("127.0.0.1"),
            QString::number(bridgePort), QStringLiteral("demo_1") });
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.out << run.err;
    ASSERT_TRUE(sim.WaitForLines(QStringLiteral("RX "), 6)) << sim.Transcript();
    const QStringList rx = sim.Lines(QStringLiteral("RX "));
    EXPECT_EQ(rx.mid(0, 4),
        (QStringList { QStringLiteral("RX 00000123 std data 3 01 0A FF"),
            QStringLiteral("RX 18FF0102 ext data 8 01 02 03 04 05 06 07 08"),
            QStringLiteral("RX 0CF00400 ext data 0"),
            // python-can writes this extended identifier as "123": a standard frame on the bus.
            QStringLiteral("RX 00000123 std data 1 55") }));
    // The periodic task ran at least twice, every frame as given.
    for (const QString& line : rx.mid(4))
        EXPECT_EQ(line, QStringLiteral("RX 000007FF std data 2 AA BB"));
}

} // namespace
