// Two real simulators against each other, and a simulator against plain sockets of the test: counts
// exact, data intact, order kept, and the stream and datagram rules of the records.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SimProcess.h"

namespace {

using Fields = std::map<std::string, uint64_t>;

// Compares only the keys listed in expected; other summary fields go unchecked, so a case names
// just what it cares about. The ASSERTs leave this helper alone: the calling test carries on after
// a missing summary or key, although it is marked as failed.
void ExpectFields(SimProcess& sim, const Fields& expected, const char* who)
{
    const Fields summary = sim.Summary();
    ASSERT_FALSE(summary.empty()) << who << " printed no summary:\n" << sim.Transcript();
    for (const auto& [key, value] : expected) {
        const auto it = summary.find(key);
        ASSERT_NE(it, summary.end()) << who << " summary lacks " << key;
        EXPECT_EQ(it->second, value) << who << " " << key << "\n" << sim.Transcript();
    }
}

// A record as the simulator documents its generated frames: sequence number in data bytes 0-3
// (most significant first), low byte of sequence + index in bytes 4-7; identifier 00000100.
QByteArray SequencedRecord(uint32_t sequence)
{
    // Starting from zeros leaves just two header bytes to set: byte 0 holds the length 8, and
    // bytes 1-4 hold the identifier, most significant byte first, so the 1 in byte 3 makes
    // 0x00000100.
    QByteArray r(13, '\0');
    r[0] = 0x08;
    r[3] = 0x01;
    // For sequence 499 (0x1F3) the first four data bytes become 00 00 01 F3, and the other four
    // are the low bytes of 503 to 506: F7 F8 F9 FA.
    for (int k = 0; k < 8; ++k)
        r[5 + k] = char(k < 4 ? uint8_t(sequence >> (24 - 8 * k)) : uint8_t(sequence + k));
    return r;
}

// A TCP port on 127.0.0.1 that is bound but not listening: connects are refused until Listen().
class ReservedPort {
public:
    // Binding to port 0 lets the system pick a free port, and getsockname reads back which one it
    // was. If a step fails, m_port stays 0, which is why the tests assert that Port() is not 0
    // before they use it.
    ReservedPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    // Closes the descriptor only while it is still held here; after a successful ListenWith the
    // QTcpServer owns it.
    ~ReservedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    uint16_t Port() const { return m_port; }
    // Starts listening and hands the descriptor to a QTcpServer.
    bool ListenWith(QTcpServer& server)
    {
        // The descriptor is the one already bound, so the port never becomes free for another
        // process between reserving and listening. If either call fails, m_fd is kept and the
        // destructor still closes it.
        if (::listen(m_fd, 5) != 0 || !server.setSocketDescriptor(m_fd))
            return false;
        // Gives up ownership; without this the destructor would close a descriptor the server is
        // using.
        m_fd = -1;
        return true;
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// ---------------------------------------------------------------------------------------------
struct PairCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    std::vector<const char*> first;   // prints PORT
    std::vector<const char*> second;  // "{PORT}" is the first's port
    bool firstEndsItself;             // otherwise it is stopped with SIGTERM once the second is done
    // Both summaries may be partial, since ExpectFields looks only at the keys given here.
    Fields firstSummary;
    Fields secondSummary;
    std::vector<std::pair<int, const char*>> firstRxLines;  // (index, text); index -1 is the last line
};

class SimPair : public ::testing::TestWithParam<PairCase> {};

// The first simulator must have announced its port before the second can be started, because that
// port is filled into the second's arguments. Both have to exit normally with code 0 before their
// summaries are compared.
TEST_P(SimPair, CountsExactAndDataIntact)
{
    const PairCase& c = GetParam();
    SimProcess first(SimArgs(c.first));
    ASSERT_TRUE(first.Started());
    const auto port = first.WaitForPort();
    ASSERT_TRUE(port) << first.Transcript();
    SimProcess second(SimArgs(c.second, *port));
    ASSERT_TRUE(second.Started());

    // The second is waited for before the first is stopped: a first that only echoes has no end of
    // its own, and an early SIGTERM would cut off echoes the second still expects.
    ASSERT_TRUE(second.WaitForExit()) << second.Transcript();
    EXPECT_TRUE(second.ExitedNormally());
    EXPECT_EQ(second.ExitCode(), 0) << second.Transcript();
    if (!c.firstEndsItself)
        first.Terminate();
    ASSERT_TRUE(first.WaitForExit()) << first.Transcript();
    EXPECT_TRUE(first.ExitedNormally());
    EXPECT_EQ(first.ExitCode(), 0) << first.Transcript();

    ExpectFields(first, c.firstSummary, "first");
    ExpectFields(second, c.secondSummary, "second");
    const QStringList rx = first.Lines(QStringLiteral("RX "));
    for (const auto& [index, text] : c.firstRxLines) {
        // Negative indexes count from the end: with 1000 RX lines, -1 becomes 999. The range check
        // below also catches an output with too few lines before rx is indexed.
        const int at = index < 0 ? int(rx.size()) + index : index;
        ASSERT_TRUE(at >= 0 && at < rx.size()) << "no RX line " << index;
        EXPECT_EQ(rx[at].toStdString(), text);
    }
}

// The expected numbers follow from the arguments. In the --duration row, 2000 frames/s for 0.5 s
// make 1000 frames numbered 0 to 999; with --len 4 just the sequence bytes are left in the data,
// so the last RX line ends in 00 00 03 E7, which is 999. Changing a rate, count or length means
// changing the summaries and RX lines with it.
const PairCase kPairs[] = {
    {"TcpClientGeneratesServerEchoes",
     {"--listen", "0", "--bind", "127.0.0.1", "--echo", "--exit-on-close", "--stats", "0"},
     {"--connect", "127.0.0.1:{PORT}", "--rate", "50000", "--count", "20000", "--verify", "--expect", "20000",
      "--timeout", "50", "--stats", "0"},
     true,
     {{"sent", 20000}, {"received", 20000}, {"bad_bytes", 0}},
     {{"sent", 20000}, {"received", 20000}, {"bad_bytes", 0}, {"lost", 0}, {"reordered", 0}, {"duplicated", 0},
      {"corrupt", 0}},
     {}},
    {"TcpServerGeneratesInLargeWrites",
     {"--listen", "0", "--bind", "127.0.0.1", "--rate", "200000", "--count", "30000", "--batch", "4096",
      "--exit-on-close", "--stats", "0"},
     {"--connect", "127.0.0.1:{PORT}", "--verify", "--expect", "30000", "--exit-on-close", "--timeout", "50",
      "--stats", "0"},
     true,
     {{"sent", 30000}, {"received", 0}},
     {{"sent", 0}, {"received", 30000}, {"bad_bytes", 0}, {"lost", 0}, {"reordered", 0}, {"duplicated", 0},
      {"corrupt", 0}},
     {}},
    {"TcpDurationWithShortExtendedRemoteFrames",
     {"--listen", "0", "--bind", "127.0.0.1", "--print", "--verify", "--exit-on-close", "--stats", "0"},
     {"--connect", "127.0.0.1:{PORT}", "--rate", "2000", "--duration", "0.5", "--len", "4", "--extended",
      "--remote", "--id", "1abcdef0", "--stats", "0"},
     true,
     {{"received", 1000}, {"lost", 0}, {"reordered", 0}, {"duplicated", 0}, {"corrupt", 0}},
     {{"sent", 1000}},
     {{0, "RX 1ABCDEF0 ext remote 4 00 00 00 00"}, {1, "RX 1ABCDEF0 ext remote 4 00 00 00 01"},
      {-1, "RX 1ABCDEF0 ext remote 4 00 00 03 E7"}}},
    {"UdpGeneratorToEcho",
     {"--udp", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0"},
     {"--udp", "0", "--bind", "127.0.0.1", "--to", "127.0.0.1:{PORT}", "--rate", "20000", "--count", "5000",
      "--verify", "--expect", "5000", "--timeout", "50", "--stats", "0"},
     false,
     {{"sent", 5000}, {"received", 5000}, {"bad_bytes", 0}},
     {{"sent", 5000}, {"received", 5000}, {"lost", 0}, {"reordered", 0}, {"duplicated", 0}, {"corrupt", 0}},
     {}},
    {"UdpRepliesToWhoeverSentLast",
     {"--udp", "0", "--bind", "127.0.0.1", "--rate", "20000", "--count", "3000", "--len", "6", "--verify",
      "--expect", "3000", "--timeout", "50", "--stats", "0"},
     {"--udp", "0", "--bind", "127.0.0.1", "--to", "127.0.0.1:{PORT}", "--rate", "20000", "--count", "3000",
      "--verify", "--expect", "3000", "--timeout", "50", "--stats", "0"},
     true,
     {{"sent", 3000}, {"received", 3000}, {"lost", 0}, {"reordered", 0}, {"duplicated", 0}, {"corrupt", 0}},
     {{"sent", 3000}, {"received", 3000}, {"lost", 0}, {"reordered", 0}, {"duplicated", 0}, {"corrupt", 0}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Table, SimPair, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
TEST(SimServer, TracksEveryClientsSequenceSeparately)
{
    // Two clients each number their frames from 0; mixed into one check they would look duplicated.
    SimProcess server(SimArgs({"--listen", "0", "--bind", "127.0.0.1", "--verify", "--expect", "10000",
                               "--timeout", "50", "--stats", "0"}));
    const auto port = server.WaitForPort();
    ASSERT_TRUE(port) << server.Transcript();
    // The second argument list is shared by both clients, so they generate identical frames and
    // only the connection tells their sequences apart.
    const auto clientArgs = SimArgs({"--connect", "127.0.0.1:{PORT}", "--rate", "50000", "--count", "5000",
                                     "--timeout", "50", "--stats", "0"},
                                    *port);
    // Both clients are started before either is waited for, so their streams can overlap at the
    // server.
    SimProcess a(clientArgs);
    SimProcess b(clientArgs);
    ASSERT_TRUE(a.WaitForExit()) << a.Transcript();
    ASSERT_TRUE(b.WaitForExit()) << b.Transcript();
    // The server gets no signal: the 5000 frames of each client add up to the 10000 of its
    // --expect, which ends the run.
    ASSERT_TRUE(server.WaitForExit()) << server.Transcript();
    EXPECT_EQ(server.ExitCode(), 0);
    EXPECT_EQ(server.Lines(QStringLiteral("CONNECTED ")).size(), 2);
    // With a single shared sequence check, the second client's numbers 0 to 4999 would repeat the
    // first's and show up as duplicated.
    ExpectFields(server, {{"received", 10000}, {"lost", 0}, {"reordered", 0}, {"duplicated", 0}, {"corrupt", 0}},
                 "server");
    ExpectFields(a, {{"sent", 5000}}, "client a");
    ExpectFields(b, {{"sent", 5000}}, "client b");
}

TEST(SimServer, ReassemblesRecordsSplitAcrossReads)
{
    SimProcess sim(SimArgs({"--listen", "0", "--bind", "127.0.0.1", "--print", "--stats", "0"}));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port) << sim.Transcript();
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), *port);
    ASSERT_TRUE(WaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, kSimWaitMs));

    // Three whole records and a fragment: 3 * 13 + 5 = 44 bytes. The first byte of each record
    // carries the flags and the length: C2 is extended (80) plus remote (40) plus length 2, while
    // 3F has neither flag and a length nibble of 15, which is more than the 8 data bytes a record
    // holds.
    const QByteArray records = QByteArray::fromHex("08000001230102030405060708"    // standard data, 8 bytes
                                                   "C218FF0102AABB000000000000"    // extended remote, 2 bytes
                                                   "3F000000101122334455667788"    // bits 5-4 set, length 15
                                                   "0800000001");                   // 5 bytes of a fourth
    // The first write ends inside the second record; the simulator shows the first frame only, so
    // it has read that part alone, and the second record must wait for the rest of its bytes.
    client.write(records.left(20));
    ASSERT_TRUE(sim.WaitForLines(QStringLiteral("RX "), 1)) << sim.Transcript();
    // The remaining 24 bytes complete the second record with 6, bring the third with 13 and leave
    // 5 that never become a record.
    client.write(records.mid(20));
    ASSERT_TRUE(sim.WaitForLines(QStringLiteral("RX "), 3)) << sim.Transcript();
    // The simulator must notice the close before it is terminated, since the 5 leftover bytes
    // count as bad only once no more can follow. It runs without --exit-on-close, so it has to be
    // stopped by SIGTERM afterwards.
    client.disconnectFromHost();
    ASSERT_TRUE(sim.WaitForLines(QStringLiteral("DISCONNECTED "))) << sim.Transcript();
    sim.Terminate();
    ASSERT_TRUE(sim.WaitForExit());
    EXPECT_EQ(sim.ExitCode(), 0);

    // The remote frame still shows its two data bytes, and the zero padding after them is not
    // printed. The length of 15 is shown as 8, and the set bits 5-4 change nothing in the line.
    EXPECT_EQ(sim.Lines(QStringLiteral("RX ")),
              (QStringList {QStringLiteral("RX 00000123 std data 8 01 02 03 04 05 06 07 08"),
                            QStringLiteral("RX 18FF0102 ext remote 2 AA BB"),
                            QStringLiteral("RX 00000010 std data 8 11 22 33 44 55 66 77 88")}));
    // The partial record left when the connection closed could not be decoded.
    ExpectFields(sim, {{"received", 3}, {"bad_bytes", 5}}, "sim");
}

TEST(SimUdp, EachDatagramStandsAloneAndEchoesGoToTheSender)
{
    SimProcess sim(SimArgs({"--udp", "0", "--bind", "127.0.0.1", "--echo", "--verify", "--print", "--stats", "0"}));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port) << sim.Transcript();
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));

    // Byte 12 is the last data byte, 4 + 7 = 0B, and flipping one bit makes it 4B. The sequence
    // bytes stay intact, so the frame still counts as number 4 and only its pattern is wrong.
    QByteArray corrupt = SequencedRecord(4);
    corrupt[12] = char(corrupt[12] ^ 0x40);
    const QByteArray datagrams[] = {
        SequencedRecord(0) + SequencedRecord(1),
        QByteArray(14, '\x08'),  // not whole records: dropped whole, not echoed
        SequencedRecord(3),      // 2 is missing so far
        SequencedRecord(2),      // late: reordered, not lost
        SequencedRecord(2),      // again: duplicated
        corrupt,
    };
    QList<QByteArray> echoes;
    // Runs from the event loop inside the WaitFor calls below. Reading until nothing is pending
    // matters because one readyRead may stand for several datagrams.
    QObject::connect(&peer, &QUdpSocket::readyRead, [&] {
        while (peer.hasPendingDatagrams()) {
            // The buffer is sized for exactly one datagram, so each entry in echoes keeps the
            // boundaries that the comparison at the end checks.
            QByteArray d(int(peer.pendingDatagramSize()), '\0');
            peer.readDatagram(d.data(), d.size());
            echoes << d;
        }
    });
    for (const QByteArray& d : datagrams) {
        ASSERT_EQ(peer.writeDatagram(d, QHostAddress(QHostAddress::LocalHost), *port), d.size());
        // One at a time, so their order on arrival is the order sent.
        const int echoesBefore = int(echoes.size());
        // The 14-byte datagram brings no echo, so waiting for one would time out. For the others,
        // the echo count was taken after sending but before the event loop runs again, so their
        // own echo cannot be in it yet.
        if (d.size() % 13 == 0)
            ASSERT_TRUE(WaitFor([&] { return echoes.size() > echoesBefore; }, kSimWaitMs)) << sim.Transcript();
    }
    // Six frames arrive in five datagrams, as the first carries two and the 14-byte one yields
    // none.
    ASSERT_TRUE(sim.WaitForLines(QStringLiteral("RX "), 6)) << sim.Transcript();
    sim.Terminate();
    ASSERT_TRUE(sim.WaitForExit());
    EXPECT_EQ(sim.ExitCode(), 0);

    // The first echo must come back as one datagram of 26 bytes, not as two of 13, and
    // datagrams[1] must be absent.
    EXPECT_EQ(echoes, (QList<QByteArray> {datagrams[0], datagrams[2], datagrams[3], datagrams[4], datagrams[5]}));
    // The numbers arrive as 0, 1, 3, 2, 2, 4. The jump to 3 leaves 2 missing, its late arrival
    // turns that gap into one reordered frame, and its repeat is the one duplicate. Duplicated and
    // corrupt frames are still received and echoed, so both totals are 6, and the dropped datagram
    // adds all of its 14 bytes to bad_bytes.
    ExpectFields(sim,
                 {{"sent", 6}, {"received", 6}, {"bad_bytes", 14}, {"lost", 0}, {"reordered", 1}, {"duplicated", 1},
                  {"corrupt", 1}},
                 "sim");
    EXPECT_EQ(sim.Lines(QStringLiteral("RX ")).first(), QStringLiteral("RX 00000100 std data 8 00 00 00 00 04 05 06 07"));
}

TEST(SimClient, RetriesUntilTheServerListens)
{
    ReservedPort reserved;
    ASSERT_NE(reserved.Port(), 0);
    // The connect timeout is long enough that the simulator is still retrying when the server
    // starts, even on a slow machine, yet shorter than kSimWaitMs.
    SimProcess sim(SimArgs({"--connect", "127.0.0.1:{PORT}", "--connect-timeout", "50000", "--rate", "10000",
                            "--count", "500", "--stats", "0"},
                           reserved.Port()));
    // The first attempt has been refused before the server starts listening.
    ASSERT_TRUE(sim.WaitForLines(QStringLiteral("WAITING 127.0.0.1:"))) << sim.Transcript();
    QTcpServer server;
    // Takes over the very port the simulator has been trying, so its next attempt can succeed.
    ASSERT_TRUE(reserved.ListenWith(server));
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }, kSimWaitMs)) << sim.Transcript();
    // The server remains the parent of this socket, so the test must not delete it.
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray received;
    bool closed = false;
    QObject::connect(peer, &QTcpSocket::readyRead, [&] { received += peer->readAll(); });
    QObject::connect(peer, &QTcpSocket::disconnected, [&] { closed = true; });
    // After its 500 frames the simulator ends its side of the stream, which closes ours.
    ASSERT_TRUE(WaitFor([&] { return closed; }, kSimWaitMs)) << sim.Transcript();
    // Picks up bytes still buffered in the socket that no readyRead handler has taken.
    received += peer->readAll();
    ASSERT_TRUE(sim.WaitForExit()) << sim.Transcript();
    EXPECT_EQ(sim.ExitCode(), 0);
    // An ASSERT, because the slices below are only meaningful when all 6500 bytes are there.
    ASSERT_EQ(received.size(), 500 * 13);
    // The first two records show that numbering starts at 0 and advances by one; 499 needs two
    // sequence bytes, so it also checks their order.
    for (uint32_t i : {0u, 1u, 499u})
        EXPECT_EQ(received.mid(int(i) * 13, 13).toHex(), SequencedRecord(i).toHex()) << i;
    ExpectFields(sim, {{"sent", 500}}, "sim");
}

// The reserved port never listens here, so every attempt is refused until the 300 ms are over.
// Giving up must still produce a summary, with both counts at 0, besides the message on stderr.
TEST(SimClient, GivesUpAfterItsTimeLimitWithExitCode1)
{
    ReservedPort reserved;
    ASSERT_NE(reserved.Port(), 0);
    SimProcess sim(SimArgs({"--connect", "127.0.0.1:{PORT}", "--connect-timeout", "300", "--stats", "0"},
                           reserved.Port()));
    ASSERT_TRUE(sim.WaitForExit()) << sim.Transcript();
    EXPECT_EQ(sim.ExitCode(), 1);
    EXPECT_TRUE(sim.Stderr().contains(QStringLiteral("could not connect to 127.0.0.1:%1").arg(reserved.Port())))
        << sim.Transcript();
    ExpectFields(sim, {{"sent", 0}, {"received", 0}}, "sim");
}

struct BusyPortCase {
    const char* name;
    bool udp;
    // The message up to the port number, which differs from run to run and is therefore left out
    // of the comparison.
    const char* message;
};

class SimBusyPort : public ::testing::TestWithParam<BusyPortCase> {};

// The test occupies a port itself and then passes that number to the simulator. Both sockets are
// declared outside the branches so that the port stays taken until the simulator has exited.
TEST_P(SimBusyPort, FailsToStartWithExitCode1)
{
    QTcpServer tcp;
    QUdpSocket udp;
    uint16_t port = 0;
    if (GetParam().udp) {
        ASSERT_TRUE(udp.bind(QHostAddress(QHostAddress::LocalHost), 0));
        port = udp.localPort();
    } else {
        ASSERT_TRUE(tcp.listen(QHostAddress(QHostAddress::LocalHost), 0));
        port = tcp.serverPort();
    }
    SimProcess sim(SimArgs({GetParam().udp ? "--udp" : "--listen", "{PORT}", "--bind", "127.0.0.1"}, port));
    ASSERT_TRUE(sim.WaitForExit()) << sim.Transcript();
    EXPECT_EQ(sim.ExitCode(), 1);
    EXPECT_TRUE(sim.Stderr().contains(QString::fromUtf8(GetParam().message))) << sim.Transcript();
    // A PORT line would tell a waiting test that the simulator is ready, so a failed start must
    // not print one.
    EXPECT_TRUE(sim.Lines(QStringLiteral("PORT ")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, SimBusyPort,
                         ::testing::Values(BusyPortCase {"Tcp", false, "cannot listen on 127.0.0.1:"},
                                           BusyPortCase {"Udp", true, "cannot bind UDP 127.0.0.1:"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
