// Send lists running on a real link to a receiving peer on 127.0.0.1: order and counts exactly,
// periods within a generous bound (the benchmark reports real timings), the frames listed and
// counted as sent, and a list that waits out a reconnect and goes on.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <map>
#include <memory>

#include "WaitFor.h"
#include "channel/CConnection.h"
#include "channel/CanCodec.h"
#include "sendlist/SendListRunner.h"

namespace {

// Upper bound for the waits on a condition; a test that passes leaves each wait as soon as its
// condition holds.
constexpr int kWaitMs = 15000;  // generous: a loaded two-core machine

// Row i sends identifier 0x100 + i; the receiver writes it as the letter 'a' + i.
SendListRow Row(int i, int period, int count, bool enabled = true, const char* data = "01 02")
{
    // The cells are texts, so numbers are formatted here as a user would type them. A period of 0
    // marks a row for sending by hand, and a count of 0 with a period sends without end.
    SendListRow r;
    r.enabled = enabled;
    r.name = QStringLiteral("row %1").arg(i);
    // Hexadecimal without a prefix: i = 2 gives "102", which Collect turns back into the letter
    // 'c'.
    r.idText = QString::asprintf("%x", 0x100 + i);
    r.dataText = QString::fromUtf8(data);
    r.periodText = QString::number(period);
    r.countText = QString::number(count);
    return r;
}

// One record as the peer saw it. The time is in microseconds on the receiver's clock, taken when
// the record is decoded, so records handed over in one buffer get nearly the same time.
struct Arrival {
    char row;
    int64_t us;
    QByteArray record;
};

// Cuts the bytes into records of kRecordSize and appends one Arrival for each. A partial record at
// the end is dropped without notice, so a stream reader must pass whole records and keep the rest
// itself.
void Collect(const QByteArray& bytes, std::vector<Arrival>& out, const QElapsedTimer& clock)
{
    for (qsizetype at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        const CanFrame f = DecodeRecord(reinterpret_cast<const uint8_t*>(bytes.constData()) + at);
        // The identifier comes highest byte first: 00 00 01 02 gives 0x102, so 'a' + 2 = 'c'. The
        // first byte is widened to uint32_t before its shift by 24, so that a high bit cannot land
        // in the sign bit of an int.
        const uint32_t id = uint32_t(f.byId[0]) << 24 | f.byId[1] << 16 | f.byId[2] << 8 | f.byId[3];
        out.push_back({char('a' + int(id - 0x100)), clock.nsecsElapsed() / 1000, bytes.mid(at, kRecordSize)});
    }
}

// Turns the arrivals into one string in order of receipt, so that order and counts can be compared
// and printed at a glance, such as "aab" for row 0 twice and then row 1.
std::string Letters(const std::vector<Arrival>& arrivals)
{
    std::string s;
    for (const Arrival& a : arrivals)
        s += a.row;
    return s;
}

// The receiving end for the UDP tests. Its slot runs from the event loop, so arrivals grows only
// while a test waits and needs no lock.
class UdpPeer {
public:
    UdpPeer()
    {
        // Port 0 lets the system choose a free port, which keeps parallel test runs apart; the
        // tests read it back with localPort().
        EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
        clock.start();
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this] {
            // One readyRead can stand for several datagrams, so all pending ones are read before
            // returning; the rest could otherwise stay unread.
            while (socket.hasPendingDatagrams()) {
                // The buffer is sized to the waiting datagram, because readDatagram discards
                // whatever does not fit.
                QByteArray d(int(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(d.data(), d.size());
                Collect(d, arrivals, clock);
            }
        });
    }
    QUdpSocket socket;
    QElapsedTimer clock;
    std::vector<Arrival> arrivals;
};

// One list to run and what the peer must see of it.
struct ListCase {
    std::string name;
    SendList list;
    std::string expectedOrder;          // exact, or only its start when prefixOnly
    bool prefixOnly;
    // Compared as a whole map, so a row that sends nothing must be left out rather than listed
    // with 0.
    std::map<char, int> expectedCounts;  // frames per row letter
    char timedRow;                       // a row whose period is checked, or 0
    int timedPeriodMs;
};

// By default the list is cyclic with one loop; the sequence cases pass true and their number of
// passes.
SendList List(std::vector<SendListRow> rows, bool sequence = false, int loops = 1)
{
    SendList l;
    l.rows = std::move(rows);
    l.sequence = sequence;
    l.loops = loops;
    return l;
}

// GoogleTest calls this to print a failing parameter; without it the struct would be shown as raw
// bytes.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListOnLink : public ::testing::TestWithParam<ListCase> {};

// Runs one list to its end over UDP, then compares three views of it: what the peer received, what
// the connection counted and listed, and what the runner says it sent.
TEST_P(ListOnLink, PeerReceivesTheListInOrderAndCount)
{
    const ListCase& c = GetParam();
    UdpPeer peer;
    CConnection conn;
    conn.SetName("List.show");
    conn.Initialise(QStringLiteral("1"), QStringLiteral("01"));
    CommuCtrlData& commu = conn.m_SaveData.m_CommuCtrlData;
    commu.NetWorkMode = kUdp;
    commu.LocalPort = 0;
    commu.RemoteIp[0] = 127;
    commu.RemoteIp[3] = 1;
    commu.RemotePort = peer.socket.localPort();
    conn.StartLink();
    // UDP has no handshake to wait for, so the link must be up as soon as StartLink returns.
    ASSERT_EQ(conn.LinkUp(), 1);

    SendListRunner runner(conn);
    std::vector<int> runningRows;
    // Connected before Start, so that the first change of row is recorded too.
    QObject::connect(&runner, &SendListRunner::runningRowChanged, [&](int row) { runningRows.push_back(row); });
    ASSERT_TRUE(runner.Start(c.list));
    int total = 0;
    for (const auto& [row, n] : c.expectedCounts)
        total += n;
    // The end of sending and the last arrival are awaited separately, because a frame already sent
    // may still be on its way to the peer.
    ASSERT_TRUE(WaitFor([&] { return !runner.IsRunning(); }, kWaitMs)) << "the list ends by its counts";
    // At least the total, not exactly: a surplus frame then shows up below as a wrong order or
    // count instead of as a timeout.
    ASSERT_TRUE(WaitFor([&] { return int(peer.arrivals.size()) >= total; }, kWaitMs));
    // Nothing more arrives after the end.
    WaitFor([] { return false; }, 50);

    const std::string order = Letters(peer.arrivals);
    if (c.prefixOnly)
        EXPECT_EQ(order.substr(0, c.expectedOrder.size()), c.expectedOrder) << order;
    else
        EXPECT_EQ(order, c.expectedOrder);
    std::map<char, int> counts;
    for (char r : order)
        ++counts[r];
    // Must come before the loop over the rows below, where counts[...] adds a zero entry for each
    // row that sent nothing and would make the maps differ.
    EXPECT_EQ(counts, c.expectedCounts) << order;
    // Listed and counted as sent like every frame the window sends.
    EXPECT_EQ(conn.SendCount(), total);
    EXPECT_EQ(conn.Rows().Count(), total);
    for (size_t i = 0; i < c.list.rows.size(); ++i)
        EXPECT_EQ(runner.SentOf(i), uint64_t(counts[char('a' + i)])) << "row " << i;
    EXPECT_EQ(runner.FramesSent(), uint64_t(total));
    // When a sequence ends, the last row reported is -1, meaning that no row is running.
    if (c.list.sequence) {
        EXPECT_EQ(runningRows.back(), -1);
    }

    // Times the span from first to last arrival instead of single gaps, which a busy machine makes
    // uneven.
    if (c.timedRow) {
        std::vector<int64_t> times;
        for (const Arrival& a : peer.arrivals) {
            if (a.row == c.timedRow)
                times.push_back(a.us);
        }
        ASSERT_GE(times.size(), 2u);
        const int64_t span = times.back() - times.front();
        // n arrivals enclose n - 1 periods. Five frames of a 10 ms row give 4 * 10 * 1000 = 40000
        // us, so spans from 32000 to 2200000 us pass. With timedPeriodMs 0 only the two seconds of
        // slack remain as a bound.
        const int64_t nominal = int64_t(times.size() - 1) * c.timedPeriodMs * 1000;
        EXPECT_GE(span, nominal * 8 / 10);
        EXPECT_LE(span, nominal * 5 + 2000000);
    }
    conn.StopLink();
}

// In SequenceWithLoops row 1 is disabled and row 2 sends its three frames without a gap, so one
// pass is "aacccd" and two passes give a 4, c 6 and d 2. A row with period 0 is passed by in a
// sequence when its count is 0 as well.
const ListCase kLists[] = {
    {"CyclicPeriodsCountsDisabledAndManualRows",
     List({Row(0, 10, 5), Row(1, 20, 3), Row(2, 5, 10, false), Row(3, 0, 0)}), "ab", true,
     {{'a', 5}, {'b', 3}}, 'a', 10},
    {"CyclicBadRowIsNotSent", List({Row(0, 15, 3), Row(1, 5, 4, true, "01 02 03 04 05 06 07 08 09")}), "aaa",
     false, {{'a', 3}}, 'a', 0},
    {"SequenceWithLoops", List({Row(0, 5, 2), Row(1, 5, 4, false), Row(2, 0, 3), Row(3, 10, 1)}, true, 2),
     "aacccdaacccd", false, {{'a', 4}, {'c', 6}, {'d', 2}}, 0, 0},
    {"SequencePassesAManualRowBy", List({Row(0, 5, 1), Row(1, 0, 0), Row(2, 5, 1)}, true, 3), "acacac", false,
     {{'a', 3}, {'c', 3}}, 0, 0},
    {"SequenceOnePassTimed", List({Row(0, 20, 6), Row(1, 1, 1)}, true, 1), "aaaaaab", false,
     {{'a', 6}, {'b', 1}}, 'a', 20},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, ListOnLink, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return info.param.name; });

TEST(SendListLink, RowSentOnceByHandOnlyWhileTheLinkIsUp)
{
    UdpPeer peer;
    CConnection conn;
    conn.Initialise(QStringLiteral("1"), QStringLiteral("01"));
    SendListRunner runner(conn);
    const SendList list = List({Row(0, 0, 0), Row(1, 0, 0, true, "zz")});
    EXPECT_FALSE(runner.SendRowOnce(list, 0)) << "the link is down";
    // Start refuses a list with nothing to run by itself: row 0 has period 0, and row 1 has a bad
    // data cell besides.
    EXPECT_FALSE(runner.Start(list)) << "no row has a period";

    CommuCtrlData& commu = conn.m_SaveData.m_CommuCtrlData;
    commu.NetWorkMode = kUdp;
    commu.RemoteIp[0] = 127;
    commu.RemoteIp[3] = 1;
    commu.RemotePort = peer.socket.localPort();
    conn.StartLink();
    EXPECT_TRUE(runner.SendRowOnce(list, 0));
    EXPECT_FALSE(runner.SendRowOnce(list, 1)) << "a bad cell sends nothing";
    ASSERT_TRUE(WaitFor([&] { return peer.arrivals.size() == 1; }, kWaitMs));
    EXPECT_EQ(runner.SentOf(0), 1u);
    // One frame in all: neither the attempt with the link down nor the bad row was counted.
    EXPECT_EQ(conn.SendCount(), 1);
}

TEST(SendListLink, EachRowIsOneRecordOfItsLength)
{
    UdpPeer peer;
    CConnection conn;
    conn.Initialise(QStringLiteral("1"), QStringLiteral("01"));
    CommuCtrlData& commu = conn.m_SaveData.m_CommuCtrlData;
    commu.NetWorkMode = kUdp;
    commu.RemoteIp[0] = 127;
    commu.RemoteIp[3] = 1;
    commu.RemotePort = peer.socket.localPort();
    conn.StartLink();
    ASSERT_EQ(conn.LinkUp(), 1);
    SendListRunner runner(conn);
    SendListRow empty = Row(0, 0, 0, true, "");
    SendListRow remote = Row(1, 0, 0, true, "");
    // Extended, remote and length 5 make the first byte 0x80 + 0x40 + 5 = 0xc5. The eight data
    // bytes stay zero, as a remote frame carries none.
    remote.remote = remote.extended = true;
    remote.length = 5;
    SendListRow full = Row(2, 0, 0, true, "1122334455667788");
    const SendList list = List({empty, remote, full});
    for (size_t row = 0; row < list.rows.size(); ++row)
        EXPECT_TRUE(runner.SendRowOnce(list, row)) << "row " << row;
    ASSERT_TRUE(WaitFor([&] { return peer.arrivals.size() >= 3; }, kWaitMs));
    std::vector<QByteArray> records;
    for (const Arrival& a : peer.arrivals)
        records.push_back(a.record.toHex());
    // Byte 0: bit 7 extended, bit 6 remote, bits 3-0 length; bytes 1-4 identifier; 5-12 data.
    EXPECT_EQ(records, (std::vector<QByteArray> {"00000001000000000000000000", "c5000001010000000000000000",
                                                 "08000001021122334455667788"}));
    EXPECT_EQ(conn.SendCount(), 3);
}

// Follows one list through three states: waiting before the first link, sending, then waiting
// again until the client has reconnected. The runner must count as running throughout, until
// StopLink ends it.
TEST(SendListLink, ListKeepsRunningAcrossAReconnect)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    CConnection conn;
    conn.SetName("Reconnect.show");
    conn.Initialise(QStringLiteral("1"), QStringLiteral("01"));
    conn.SetReconnectDelays(100, 100);
    CommuCtrlData& commu = conn.m_SaveData.m_CommuCtrlData;
    commu.NetWorkMode = kTcpClient;
    commu.AutoConnect = 1;
    commu.RemoteIp[0] = 127;
    commu.RemoteIp[3] = 1;
    commu.RemotePort = server.serverPort();

    SendListRunner runner(conn);
    // Row 0 sends every 5 ms without end, so the list cannot finish during the outage. Row 1 has
    // no period and must not show up among the arrivals.
    ASSERT_TRUE(runner.Start(List({Row(0, 5, 0), Row(1, 0, 0)})));
    EXPECT_TRUE(runner.IsWaitingForLink()) << "started before the link: it waits";
    conn.StartLink();

    QElapsedTimer clock;
    clock.start();
    // Each socket gets a buffer of its own, shared with its slot, so that half a record from the
    // first connection cannot be joined to bytes of the second.
    auto receiveOn = [&](QTcpSocket* s, std::vector<Arrival>& into) {
        // TCP is a stream: a record split across reads waits for its rest.
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, pending, &into, &clock] {
            *pending += s->readAll();
            // Rounds down to whole records: with records of 13 bytes, 30 pending bytes hand over
            // 26 and keep 4 for the next read.
            const qsizetype whole = pending->size() / kRecordSize * kRecordSize;
            Collect(pending->left(whole), into, clock);
            pending->remove(0, whole);
        });
    };
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }, kWaitMs));
    // The server is the parent of the sockets it returns. Owning them here is still correct, as
    // they are destroyed before the server and a deleted child leaves its parent.
    std::unique_ptr<QTcpSocket> first(server.nextPendingConnection());
    std::vector<Arrival> before, after;
    receiveOn(first.get(), before);
    ASSERT_TRUE(WaitFor([&] { return before.size() >= 5; }, kWaitMs));

    // The converter goes away; the client reconnects by itself.
    first->abort();
    ASSERT_TRUE(WaitFor([&] { return conn.LinkUp() == 0; }, kWaitMs));
    EXPECT_TRUE(runner.IsRunning());
    ASSERT_TRUE(WaitFor([&] { return runner.IsWaitingForLink(); }, kWaitMs)) << "nothing is sent while down";
    // Taken once the runner is waiting, so that the larger count checked at the end can only come
    // from frames sent after the reconnect.
    const int32_t sentWhileDown = conn.SendCount();
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }, kWaitMs));
    std::unique_ptr<QTcpSocket> second(server.nextPendingConnection());
    receiveOn(second.get(), after);
    ASSERT_TRUE(WaitFor([&] { return after.size() >= 5; }, kWaitMs)) << "the list went on after the reconnect";
    EXPECT_TRUE(runner.IsRunning());
    EXPECT_FALSE(runner.IsWaitingForLink());
    EXPECT_GT(conn.SendCount(), sentWhileDown);
    EXPECT_EQ(Letters(after).find('b'), std::string::npos) << "a row without a period is only sent by hand";

    // Stopping the link stops the list, as it stops periodic sending.
    conn.StopLink();
    EXPECT_FALSE(runner.IsRunning());
}

} // namespace
