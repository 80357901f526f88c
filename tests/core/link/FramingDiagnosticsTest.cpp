// Framing diagnostics: each crafted byte stream raises exactly the counter of its fault and no
// other, whether it comes record by record, as a UDP datagram or as a TCP stream that ends early.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <array>
#include <vector>

#include "WaitFor.h"
#include "channel/CConnection.h"

namespace {

using Record = std::array<uint8_t, kRecordSize>;

// The per-record counters, in a fixed order.
std::array<uint64_t, 5> RecordCounters(const FramingDiagnostics& d)
{
    // RecordCase::raises indexes this array, so a change of order here means changing the last
    // column of kRecords too.
    return { d.reservedBits, d.lengthAbove8, d.paddingNotZero, d.standardIdAbove7FF, d.extendedIdAbove1FFFFFFF };
}

struct RecordCase {
    const char* name;
    Record record;
    int raises; // index into RecordCounters, -1: none
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class FramingRecord : public ::testing::TestWithParam<RecordCase> { };

TEST_P(FramingRecord, RaisesExactlyItsCounter)
{
    const Record& record = GetParam().record;
    CConnection conn;
    // Decoding is called directly with one record, so no socket or running link is needed.
    conn.DecodeReceived(record.data(), kRecordSize);
    std::array<uint64_t, 5> expected = {};
    if (GetParam().raises >= 0)
        expected[size_t(GetParam().raises)] = 1;
    // Comparing the whole array shows both that the expected counter rose by 1 and that the others
    // stayed at 0.
    EXPECT_EQ(RecordCounters(conn.Diagnostics()), expected);
    // Counted, never dropped or changed: the frame is shown with the identifier bytes it came with.
    ASSERT_EQ(conn.RecvCount(), 1);
    const CanFrame shown = conn.Rows().FrameAt(0);
    EXPECT_EQ(shown.bExtended != 0, (record[0] & 0x80) != 0);
    EXPECT_TRUE(std::equal(record.begin() + 1, record.begin() + 5, shown.byId));
}

// Byte 0 holds 0x80 for extended, 0x40 for remote, the reserved bits 0x20 and 0x10, and the length
// in the low four bits; bytes 1 to 4 are the identifier, highest byte first, and 5 to 12 the data.
// So 0x28 is length 8 with a reserved bit set, and 0x03 with a fourth data byte of 0x01 has
// padding that is not zero. Each faulty record breaks one rule only, since a second fault would
// raise another counter.
const RecordCase kRecords[] = {
    { "CleanStandard", { 0x08, 0, 0, 0x07, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8 }, -1 },
    { "CleanExtendedLargeId", { 0x88, 0x1F, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8 }, -1 },
    { "CleanShortRemote", { 0x40, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0 }, -1 },
    { "ReservedBit5", { 0x28, 0, 0, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8 }, 0 },
    { "ReservedBit4", { 0x18, 0, 0, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8 }, 0 },
    { "LengthNine", { 0x09, 0, 0, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8 }, 1 },
    { "LengthFifteen", { 0x0F, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0 }, 1 },
    { "ByteAfterLength", { 0x03, 0, 0, 0x01, 0x00, 1, 2, 3, 0x01, 0, 0, 0, 0 }, 2 },
    { "LastByteOfSeven", { 0x07, 0, 0, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 0xFF }, 2 },
    { "EmptyFrameWithData", { 0x00, 0, 0, 0x01, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0 }, 2 },
    { "StandardId800", { 0x08, 0, 0, 0x08, 0x00, 1, 2, 3, 4, 5, 6, 7, 8 }, 3 },
    { "StandardIdHighByte", { 0x08, 0x01, 0, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8 }, 3 },
    { "StandardIdTopBits", { 0x08, 0xE0, 0, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8 }, 3 },
    { "ExtendedId20000000", { 0x88, 0x20, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 }, 4 },
    { "ExtendedIdFFFFFFFF", { 0x88, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8 }, 4 },
    { "ExtendedRemoteIdA0000100", { 0xC0, 0xA0, 0, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0 }, 4 },
};

INSTANTIATE_TEST_SUITE_P(Table, FramingRecord, ::testing::ValuesIn(kRecords),
    [](const auto& info) { return std::string(info.param.name); });

// The mode and port are set between Initialise and StartLink, so the link starts with them.
std::unique_ptr<CConnection> StartedLink(uint8_t mode)
{
    auto conn = std::make_unique<CConnection>();
    conn->SetName("Diag.show");
    conn->Initialise(QStringLiteral("100"), QString());
    conn->m_SaveData.m_CommuCtrlData.NetWorkMode = mode;
    // Port 0 lets the system pick a free one; the tests read it back with BoundPort().
    conn->m_SaveData.m_CommuCtrlData.LocalPort = 0;
    conn->StartLink();
    return conn;
}

TEST(FramingStream, UdpDatagramOfWrongLengthIsCountedDropped)
{
    auto conn = StartedLink(kUdp);
    ASSERT_NE(conn->BoundPort(), 0);
    QUdpSocket peer;
    const Record good = { 0x08, 0, 0, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8 };
    std::vector<char> bytes(good.begin(), good.end());
    bytes.push_back(0); // 14 bytes: dropped whole
    peer.writeDatagram(bytes.data(), qint64(bytes.size()), QHostAddress::LocalHost, conn->BoundPort());
    peer.writeDatagram(
        reinterpret_cast<const char*>(good.data()), kRecordSize, QHostAddress::LocalHost, conn->BoundPort());
    // The dropped datagram counts as a read too, so two reads mean that both datagrams have been
    // handled.
    ASSERT_TRUE(WaitFor([&] { return conn->Diagnostics().reads == 2; }));
    const FramingDiagnostics& d = conn->Diagnostics();
    EXPECT_EQ(d.datagramsDropped, 1u);
    // 14 + 13: the bytes of a dropped datagram are counted as well.
    EXPECT_EQ(d.bytes, 27u);
    // recordsPerRead[n] counts the reads that completed n records.
    EXPECT_EQ(d.recordsPerRead[0], 1u); // the dropped one completed none
    EXPECT_EQ(d.recordsPerRead[1], 1u);
    // A datagram stands alone, so the 14 bytes leave no rest to be joined with the next one.
    EXPECT_EQ(d.partialAtClose, 0u);
    EXPECT_EQ(RecordCounters(d), (std::array<uint64_t, 5> {}));
    EXPECT_EQ(conn->RecvCount(), 1);
}

TEST(FramingStream, TcpLinkClosedInsideARecordLeavesAPartial)
{
    auto conn = StartedLink(kTcpServer);
    ASSERT_NE(conn->BoundPort(), 0);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, conn->BoundPort());
    ASSERT_TRUE(WaitFor([&] { return conn->LinkUp() != 0; }));
    const Record good = { 0x08, 0, 0, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8 };
    QByteArray bytes(reinterpret_cast<const char*>(good.data()), kRecordSize);
    bytes += bytes;
    bytes += QByteArray(5, '\0'); // two whole records and five bytes of a third
    peer.write(bytes);
    ASSERT_TRUE(peer.waitForBytesWritten(5000));
    // Waits for all 13 + 13 + 5 = 31 bytes before the peer leaves, so that the close finds exactly
    // five bytes pending.
    ASSERT_TRUE(WaitFor([&] { return conn->Diagnostics().bytes == 31u; }));
    peer.disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return conn->Diagnostics().partialAtClose == 1u; }));
    const FramingDiagnostics& d = conn->Diagnostics();
    EXPECT_EQ(d.partialBytesAtClose, 5u);
    EXPECT_EQ(d.datagramsDropped, 0u);
    // TCP may deliver the bytes in one read or several, so only the sum over the histogram is
    // fixed, not which entries are filled.
    uint64_t histogramReads = 0;
    for (uint64_t n : d.recordsPerRead)
        histogramReads += n;
    EXPECT_EQ(histogramReads, d.reads);
    // The five leftover bytes do not become a frame.
    EXPECT_EQ(conn->RecvCount(), 2);
    EXPECT_EQ(RecordCounters(d), (std::array<uint64_t, 5> {}));
}

} // namespace
