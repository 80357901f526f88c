// The window's "诊断" tab against a real peer socket on 127.0.0.1: crafted bytes show up as exactly
// their counts, the fault counters among them in red, and "清零" starts over. The page is built
// when first shown and reads the counters only while it is visible.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <vector>

#include "ChannelTestSupport.h"
#include "WaitFor.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameListPanel.h"
#include "channel/FramingDiagnosticsPanel.h"

namespace {

using Panel = FramingDiagnosticsPanel;

enum class Link { Tcp, Udp };

// One table row: what the peer sends and the counters that must follow. In the row with three
// records in one datagram, 39 bytes make one read, and only ids 0x20000000 and 0xFFFFFFFF count as
// too large, since 0x1FFFFFFF is exactly the limit.
struct DiagnosticsCase {
    // Also becomes the gtest name suffix, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    Link link;
    std::vector<QByteArray> sends; // TCP writes or UDP datagrams, each waited for before the next
    bool closeAfter; // the TCP peer disconnects after its last write
    // For TCP rows the reads and recordsPerRead given here are overwritten before the comparison,
    // so only the other counters matter there.
    FramingDiagnostics expected;
};

// gtest finds this by argument-dependent lookup; without it a failing case would be printed as a
// raw byte dump.
void PrintTo(const DiagnosticsCase& c, std::ostream* os)
{
    *os << c.name;
}

// The counter's field in a FramingDiagnostics.
uint64_t& Field(FramingDiagnostics& d, Panel::Counter counter)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // newly added counter that has no case here.
    switch (counter) {
    case Panel::kBytes:
        return d.bytes;
    case Panel::kReads:
        return d.reads;
    case Panel::kPartialAtClose:
        return d.partialAtClose;
    case Panel::kPartialBytesAtClose:
        return d.partialBytesAtClose;
    case Panel::kDatagramsDropped:
        return d.datagramsDropped;
    case Panel::kReservedBits:
        return d.reservedBits;
    case Panel::kLengthAbove8:
        return d.lengthAbove8;
    case Panel::kPaddingNotZero:
        return d.paddingNotZero;
    case Panel::kStandardIdAbove7FF:
        return d.standardIdAbove7FF;
    case Panel::kReadsWithoutKernelTime:
        return d.readsWithoutKernelTime;
    case Panel::kExtendedIdAbove1FFFFFFF:
    case Panel::kCounterCount:
        break;
    }
    // Reached for the extended id counter and for kCounterCount, which is no real counter;
    // returning here gives every path a valid reference.
    return d.extendedIdAbove1FFFFFFF;
}

// Counters not named are 0; perRead: bucket and reads.
FramingDiagnostics Expect(std::initializer_list<std::pair<Panel::Counter, uint64_t>> counters,
    std::initializer_list<std::pair<size_t, uint64_t>> perRead = {})
{
    FramingDiagnostics d;
    for (const auto& [counter, value] : counters)
        Field(d, counter) = value;
    // The first number is an index into recordsPerRead, not a record count. In the rows below, a
    // read with 0 records lands in bucket 0, 1 record in bucket 1, 3 records in bucket 2 and 64
    // records in bucket 7.
    for (const auto& [bucket, reads] : perRead)
        d.recordsPerRead[bucket] = reads;
    return d;
}

// Takes its record by value, so the shared kClean stays unchanged. The flags are ORed into the
// first byte, which keeps the bits already set there; the record must not be empty.
QByteArray WithFlags(QByteArray record, uint8_t orFlags)
{
    record[0] = char(uint8_t(record[0]) | orFlags);
    return record;
}

// Raises no fault counter: the id is below 0x7FF and all eight data bytes are used, so no padding
// remains. It must stay above kCases, whose initialisers read it, because globals in one source
// file are initialised in order.
const QByteArray kClean = Record13(false, false, 0x123, { 1, 2, 3, 4, 5, 6, 7, 8 });

// Bytes and reads are the totals; reads and the per-read table are compared on UDP only.
const DiagnosticsCase kCases[] = {
    { "ReservedBitsOverTcp", Link::Tcp, { WithFlags(kClean, 0x20) }, false,
        Expect({ { Panel::kBytes, 13 }, { Panel::kReservedBits, 1 } }) },
    { "StandardIdAbove7FFOverTcp", Link::Tcp, { Record13(false, false, 0x800, { 1 }) }, false,
        Expect({ { Panel::kBytes, 13 }, { Panel::kStandardIdAbove7FF, 1 } }) },
    { "PartialRecordWhenThePeerCloses", Link::Tcp, { kClean + kClean.left(5) }, true,
        Expect(
            { { Panel::kBytes, 18 }, { Panel::kPartialAtClose, 1 }, { Panel::kPartialBytesAtClose, 5 } }) },
    { "ExtendedIdAbove1FFFFFFFOverUdp", Link::Udp,
        { Record13(true, false, 0x20000000, { 1 }) + Record13(true, false, 0x1FFFFFFF, { 2 })
            + Record13(true, true, 0xFFFFFFFF, {}) },
        false,
        Expect({ { Panel::kBytes, 39 }, { Panel::kReads, 1 }, { Panel::kExtendedIdAbove1FFFFFFF, 2 } },
            { { 2, 1 } }) },
    { "DatagramOf14BytesDropped", Link::Udp, { kClean + QByteArray(1, '\x01') }, false,
        Expect(
            { { Panel::kBytes, 14 }, { Panel::kReads, 1 }, { Panel::kDatagramsDropped, 1 } }, { { 0, 1 } }) },
    { "LengthNibbleAbove8", Link::Udp, { Record13(false, false, 0x100, { 1, 2 }, 9) }, false,
        Expect({ { Panel::kBytes, 13 }, { Panel::kReads, 1 }, { Panel::kLengthAbove8, 1 } }, { { 1, 1 } }) },
    { "DataPastTheLength", Link::Udp, { Record13(false, false, 0x100, { 1, 2, 3 }, 2) }, false,
        Expect(
            { { Panel::kBytes, 13 }, { Panel::kReads, 1 }, { Panel::kPaddingNotZero, 1 } }, { { 1, 1 } }) },
    { "CleanDatagramsRaiseNoFault", Link::Udp, { kClean.repeated(3), kClean, kClean.repeated(64) }, false,
        Expect({ { Panel::kBytes, 13 * 68 }, { Panel::kReads, 3 } }, { { 1, 1 }, { 2, 1 }, { 7, 1 } }) },
};

// A connection window on 127.0.0.1 with a peer socket: the window is a TCP server the peer
// connects to, or a UDP link the peer sends datagrams to.
class DiagnosticsWindow : public ::testing::Test {
protected:
    // Brings up window and link, and returns only once the link is usable. Its ASSERTs leave just
    // this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void Open(Link link)
    {
        m_link = link;
        dlg = std::make_unique<CBrelvoDlg>();
        dlg->SetName("diag_1.show");
        CommuCtrlData& commu = dlg->Record().m_CommuCtrlData;
        const uint8_t loopback[4] = { 127, 0, 0, 1 };
        std::copy(loopback, loopback + 4, commu.RemoteIp);
        if (link == Link::Tcp) {
            commu.NetWorkMode = kTcpServer;
            commu.LocalPort = FreeTcpPort();
        } else {
            commu.NetWorkMode = kUdp;
            commu.LocalPort = FreeUdpPort();
            commu.RemotePort = udpPeer.Port();
        }
        dlg->Initialise();
        dlg->resize(900, 640);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        // The start click has to come before the peer connects: as a TCP server the window must
        // already be listening, or the connection would be refused.
        QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
        if (link == Link::Tcp) {
            tcpPeer.connectToHost(QHostAddress::LocalHost, commu.LocalPort);
            ASSERT_TRUE(tcpPeer.waitForConnected(5000));
        }
        ASSERT_TRUE(WaitFor([&] { return dlg->SendButton()->isEnabled(); })) << "link did not come up";
    }
    // Destroys the window while the peer sockets still exist. Left to member destruction, which
    // runs in reverse order of declaration, the peers would go first.
    void TearDown() override { dlg.reset(); }

    Panel* Diagnostics() const { return dlg->DiagnosticsPanel(); }
    void ShowDiagnostics() const { dlg->ListPanel()->BottomTabs()->setCurrentWidget(Diagnostics()); }

    void Send(const QByteArray& bytes)
    {
        if (m_link == Link::Tcp) {
            tcpPeer.write(bytes);
            // Hands the buffered bytes to the system now instead of waiting for the event loop to
            // do it.
            tcpPeer.flush();
        } else {
            udpPeer.SendTo(dlg->Record().m_CommuCtrlData.LocalPort, bytes);
        }
    }

    // What the page shows, read back from its labels and its per-read table.
    FramingDiagnostics Shown() const
    {
        // The page must have been shown before this runs, since the labels and table items are
        // dereferenced unchecked. toULongLong gives 0 for text that is not a plain number, so a
        // wrongly formatted count reads as 0.
        FramingDiagnostics d;
        for (int i = 0; i < Panel::kCounterCount; ++i)
            Field(d, Panel::Counter(i)) = Diagnostics()->ValueLabel(Panel::Counter(i))->text().toULongLong();
        for (size_t b = 0; b < d.recordsPerRead.size(); ++b)
            d.recordsPerRead[b] = Diagnostics()->RecordsPerReadTable()->item(0, int(b))->text().toULongLong();
        return d;
    }

    Link m_link = Link::Udp;
    std::unique_ptr<CBrelvoDlg> dlg;
    QTcpSocket tcpPeer;
    UdpPeer udpPeer;
};

// Separate from the base fixture because gtest does not let TEST_F and TEST_P share one fixture
// class.
class DiagnosticsTab : public DiagnosticsWindow, public ::testing::WithParamInterface<DiagnosticsCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open(GetParam().link)); }
};

TEST_P(DiagnosticsTab, ShowsExactlyTheCountsOfTheCraftedBytes)
{
    const DiagnosticsCase& c = GetParam();
    EXPECT_FALSE(Diagnostics()->IsBuilt()); // nothing is made before the tab is first shown
    uint64_t sent = 0;
    for (const QByteArray& bytes : c.sends) {
        Send(bytes);
        sent += uint64_t(bytes.size());
        // The total must match exactly, so a surplus byte also fails. Waiting after each send
        // keeps datagrams apart: the clean row passes 39, 52 and then 884 bytes, in three reads.
        ASSERT_TRUE(WaitFor([&] { return dlg->Connection().Diagnostics().bytes == sent; }))
            << "received " << dlg->Connection().Diagnostics().bytes << " of " << sent << " bytes";
    }
    // An incomplete record is counted only at the close. All 18 bytes of that row have arrived by
    // now, so 13 form a record and 5 are left over.
    if (c.closeAfter) {
        tcpPeer.disconnectFromHost();
        ASSERT_TRUE(WaitFor([&] { return dlg->Connection().Diagnostics().partialAtClose > 0; }));
    }

    // The counts already exist when the page is first shown, and Shown() follows without a wait,
    // so showing the page must itself take a reading.
    ShowDiagnostics();
    ASSERT_TRUE(Diagnostics()->IsBuilt());
    FramingDiagnostics expected = c.expected;
    FramingDiagnostics shown = Shown();
    if (c.link == Link::Tcp) {
        // A TCP stream may arrive in any number of reads; the table still adds up to them.
        uint64_t total = 0;
        for (uint64_t n : shown.recordsPerRead)
            total += n;
        EXPECT_EQ(total, shown.reads);
        EXPECT_GE(shown.reads, 1u);
        // Copying the shown values makes the later comparisons of these two fields pass for TCP;
        // the sum check above is their real test.
        expected.reads = shown.reads;
        expected.recordsPerRead = shown.recordsPerRead;
    }
    for (int i = 0; i < Panel::kCounterCount; ++i) {
        const auto counter = Panel::Counter(i);
        SCOPED_TRACE(Diagnostics()->ValueLabel(counter)->toolTip().toStdString());
        EXPECT_EQ(Field(shown, counter), Field(expected, counter));
        // Derived from the expected count, not the shown one, so a wrong number cannot justify its
        // own colour. Byte and read totals stay plain if IndicatesFault excludes them.
        const bool red = Panel::IndicatesFault(counter) && Field(expected, counter) != 0;
        EXPECT_EQ(Diagnostics()->IsHighlighted(counter), red);
        EXPECT_EQ(
            Diagnostics()->ValueLabel(counter)->palette().color(QPalette::WindowText) == Panel::FaultColor(),
            red);
    }
    EXPECT_EQ(shown.recordsPerRead, expected.recordsPerRead);

    QTest::mouseClick(Diagnostics()->ClearButton(), Qt::LeftButton);
    // Checked without waiting: the click must reset the connection's counters, and the page with
    // them, before it returns. The peer sends nothing more, so they stay at 0.
    EXPECT_EQ(dlg->Connection().Diagnostics().bytes, 0u);
    FramingDiagnostics cleared = Shown();
    for (int i = 0; i < Panel::kCounterCount; ++i) {
        EXPECT_EQ(Field(cleared, Panel::Counter(i)), 0u) << i;
        EXPECT_FALSE(Diagnostics()->IsHighlighted(Panel::Counter(i))) << i;
    }
    EXPECT_EQ(cleared.recordsPerRead, FramingDiagnostics {}.recordsPerRead);
}

INSTANTIATE_TEST_SUITE_P(Table, DiagnosticsTab, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

// Counts that arrive while the page is shown appear with its next reading; another tab stops it.
TEST_F(DiagnosticsWindow, FollowsTheCountersOnlyWhileVisible)
{
    // This fixture has no SetUp of its own, so the test opens the link itself.
    ASSERT_NO_FATAL_FAILURE(Open(Link::Udp));
    ShowDiagnostics();
    ASSERT_TRUE(Diagnostics()->IsRefreshing());
    Send(WithFlags(kClean, 0x10));
    // Waits on the label rather than the connection's counter, so it passes only if the visible
    // page rereads by itself, within ten refresh periods.
    ASSERT_TRUE(WaitFor(
        [&] { return Diagnostics()->ValueLabel(Panel::kReservedBits)->text() == QStringLiteral("1"); },
        10 * Panel::kRefreshMs));
    EXPECT_TRUE(Diagnostics()->IsHighlighted(Panel::kReservedBits));

    dlg->ListPanel()->BottomTabs()->setCurrentIndex(0);
    EXPECT_FALSE(Diagnostics()->IsRefreshing());
    // Returning to the page must start the refreshing again, although it was built earlier.
    ShowDiagnostics();
    EXPECT_TRUE(Diagnostics()->IsRefreshing());
}

} // namespace
