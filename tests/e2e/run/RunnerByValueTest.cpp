// brelvo-run sending a send-list row by value to brelvo-sim over a real TCP link: the frames the
// simulator prints are those computed by hand, the alive counter counting and the checksum
// following it; without the database the row sends its last data and the runner says so.
#include <gtest/gtest.h>

#include "RunnerFixture.h"

namespace {

// Value in bytes 0..1, Counter in the low nibble of byte 2, Nibble in its high one, Crc in byte 3.
const QByteArray kAliveDbc = R"(VERSION ""
BU_: X
BO_ 5 Alive: 4 X
 SG_ Value : 0|16@1+ (1,0) [0|0] "" X
 SG_ Counter : 16|4@1+ (1,0) [0|0] "" X
 SG_ Nibble : 20|4@1+ (1,0) [0|0] "" X
 SG_ Crc : 24|8@1+ (1,0) [0|0] "" X
)";

SendList AliveList(int count)
{
    SendListRow row;
    row.name = QStringLiteral("Alive");
    row.message = QStringLiteral("Alive");
    row.signalValues = { { QStringLiteral("Value"), 0x01F2 }, { QStringLiteral("Counter"), 14 },
        { QStringLiteral("Nibble"), 8 } };
    row.counterSignal = QStringLiteral("Counter");
    row.checksumSignal = QStringLiteral("Crc");
    row.checksumType = ChecksumType::kXor;
    row.idText = QStringLiteral("5");
    row.dataText = QStringLiteral("AA BB"); // the last data, sent only while the database is missing
    row.periodText = QStringLiteral("10");
    row.countText = QString::number(count);
    SendList list;
    list.rows = { row };
    return list;
}

class RunnerByValue : public Runner {
protected:
    // The simulator's RX lines once `count` came, after the runner was stopped.
    std::string Received(const QStringList& runArgs, int count)
    {
        SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--print", "--stats", "0" }));
        const auto port = sim.WaitForPort();
        EXPECT_TRUE(port);
        if (!port)
            return {};
        const QString project = MakeProject(*port, { { QStringLiteral("list"), AliveList(count) } });
        Start(QStringList { project, QStringLiteral("--list") } + runArgs);
        const bool all = sim.WaitForLines(QStringLiteral("RX "), count);
        process.terminate();
        EXPECT_EQ(Finish(), 0) << Transcript();
        EXPECT_TRUE(all) << sim.Transcript() << Transcript();
        sim.Terminate();
        sim.WaitForExit();
        return sim.Lines(QStringLiteral("RX ")).join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(RunnerByValue, CounterCountsAndTheChecksumFollows)
{
    const QString dbc = Write(QStringLiteral("alive.dbc"), kAliveDbc);
    // Counter 14, 15, then it wraps at 4 bits: 0, 1. XOR of bytes 0..2: F2 ^ 01 = F3;
    // F3 ^ 8E = 7D, ^ 8F = 7C, ^ 80 = 73, ^ 81 = 72.
    EXPECT_EQ(Received({ QStringLiteral("--dbc"), QStringLiteral("list=") + dbc }, 4),
        "RX 00000005 std data 4 F2 01 8E 7D\n"
        "RX 00000005 std data 4 F2 01 8F 7C\n"
        "RX 00000005 std data 4 F2 01 80 73\n"
        "RX 00000005 std data 4 F2 01 81 72")
        << Transcript();
    EXPECT_FALSE(err.contains(QStringLiteral("last data"))) << Transcript();
}

TEST_F(RunnerByValue, WithoutItsDatabaseTheRowSendsItsLastDataAndSaysSo)
{
    EXPECT_EQ(Received({}, 2),
        "RX 00000005 std data 2 AA BB\n"
        "RX 00000005 std data 2 AA BB")
        << Transcript();
    EXPECT_TRUE(err.contains(QStringLiteral("brelvo-run: warning: list.show: send-list row 1: message 'Alive' is in "
                                            "none of the window's databases; the row sends its last data (AA BB)")))
        << Transcript();
}

} // namespace
