// --expect ends the simulator's run once that many frames have arrived, also while it generates
// without a --count or --duration of its own.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

#include "SimProcess.h"

namespace {

// Both argument lists in the table below pass the same number as the literal "50", so the two must
// change together. If the peer sent fewer frames than --expect names, the run would not end by
// itself and WaitForExit would time out.
constexpr int kExpected = 50;
constexpr int kEndWithinMs = 20000; // the run ends by itself long before this

// Repeats one fixed 13-byte record n times, so 50 give 650 bytes. The payloads carry no running
// number, which is enough here because the simulator is asked to count, not to --verify.
QByteArray Records(int n)
{
    const char record[13] = { 8, 0, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(record, 13);
    return bytes;
}

struct ExpectCase {
    const char* name;
    bool udp;
    std::vector<const char*> args;
};

void PrintTo(const ExpectCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimExpect : public ::testing::TestWithParam<ExpectCase> { };

TEST_P(SimExpect, RunEndsOnceTheFramesHaveArrived)
{
    const ExpectCase& c = GetParam();
    SimProcess sim(SimArgs(c.args));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port) << sim.Transcript();

    // The peer sends its frames in one piece and takes whatever comes back.
    QTcpSocket tcp;
    // Both sockets belong to the test's scope rather than to a branch, so the one in use stays
    // open until the simulator has exited.
    QUdpSocket udp;
    if (c.udp) {
        ASSERT_TRUE(udp.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QObject::connect(&udp, &QUdpSocket::readyRead, [&] {
            while (udp.hasPendingDatagrams())
                udp.receiveDatagram();
        });
        ASSERT_EQ(udp.writeDatagram(Records(kExpected), QHostAddress(QHostAddress::LocalHost), *port),
            kExpected * 13);
    } else {
        tcp.connectToHost(QHostAddress(QHostAddress::LocalHost), *port);
        QObject::connect(&tcp, &QTcpSocket::readyRead, [&] { tcp.readAll(); });
        ASSERT_TRUE(WaitFor([&] { return tcp.state() == QAbstractSocket::ConnectedState; }, kSimWaitMs));
        // This only queues the bytes; the event loop that WaitForExit keeps running sends them.
        tcp.write(Records(kExpected));
    }

    // Terminate() is not called anywhere in this test, so a timely exit has to come from --expect.
    ASSERT_TRUE(sim.WaitForExit(kEndWithinMs)) << "still running:\n" << sim.Transcript();
    EXPECT_EQ(sim.ExitCode(), 0) << sim.Transcript();
    auto summary = sim.Summary();
    EXPECT_EQ(summary["received"], uint64_t(kExpected)) << sim.Transcript();
    // How many frames go out before the end depends on timing, so only a lower bound can be
    // checked.
    EXPECT_GT(summary["sent"], 0u) << "it generated meanwhile";
}

INSTANTIATE_TEST_SUITE_P(Table, SimExpect,
    ::testing::Values(
        ExpectCase { "TcpServerGeneratingWithoutLimit", false,
            { "--listen", "0", "--bind", "127.0.0.1", "--rate", "1000", "--expect", "50", "--stats", "0" } },
        ExpectCase { "UdpGeneratingWithoutLimit", true,
            { "--udp", "0", "--bind", "127.0.0.1", "--rate", "1000", "--expect", "50", "--stats", "0" } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
