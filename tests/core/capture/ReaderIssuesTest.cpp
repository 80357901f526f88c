// Malformed input: each bad line (or packet) is reported with its number and skipped, the good ones
// around it are kept; files that are not of the format are refused with a reason.
#include <gtest/gtest.h>

#include "CaptureTestSupport.h"
#include "capture/CaptureExport.h"
#include "capture/CaptureReader.h"

namespace {

struct IssueCase {
    const char* name;
    CaptureFormat format;
    std::string text;
    size_t frames; // frames kept
    std::vector<uint64_t> issueAt; // lines (packets) reported, in order
};

void PrintTo(const IssueCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReaderIssues : public ::testing::TestWithParam<IssueCase> { };

TEST_P(ReaderIssues, ReportsTheLineAndKeepsTheRest)
{
    const IssueCase& c = GetParam();
    const CaptureReadResult read = ReadCapture(c.text, c.format);
    ASSERT_TRUE(read.ok()) << read.error;
    std::vector<uint64_t> at;
    for (const CaptureIssue& issue : read.issues)
        at.push_back(issue.where);
    EXPECT_EQ(at, c.issueAt);
    EXPECT_EQ(read.frames.size(), c.frames);
    for (const CaptureIssue& issue : read.issues)
        EXPECT_FALSE(issue.text.empty());
}

const std::string kAscHeader = "date Tue Nov 14 10:13:20.123 pm 2023\nbase hex  timestamps absolute\n";

INSTANTIATE_TEST_SUITE_P(Cases, ReaderIssues,
    ::testing::Values(IssueCase { "CandumpBadLines", CaptureFormat::CandumpLog,
                          "(1.000000) can0 123#11\n" // 1 good
                          "(garbage\n" // 2 time
                          "(2.000000) can0 123#1\n" // 3 odd digits
                          "(3.000000) can0 1234#11\n" // 4 four-digit identifier
                          "(4.000000) can0 123#112233445566778899\n" // 5 nine bytes
                          "(5.000000) can0 800#\n" // 6 standard identifier above 7FF
                          "(6.000000) can0 123##011\n" // 7 CAN FD
                          "(7.000000) can0 20000080#0000000000000000\n" // 8 error frame
                          "(8.000000) can0 123#R9\n" // 9 remote length 9
                          "(9.000000) can0 123#11 X\n" // 10 unknown direction
                          "\n# a comment\n" // 11, 12 skipped quietly
                          "(10.5) can1 12345678#11.22_9 T\n" // 13 a raw length code needs eight bytes
                          "(11) can1 12345678#1122334455667788_9 T\n" // 14 good, raw length code 9
                          "(12.000000) can0\n" // 15 incomplete
                          "(13.0000001234) can0 123#\n", // 16 more than nine decimals
                          2, { 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 15, 16 } },
        IssueCase { "AscBadLines", CaptureFormat::VectorAsc,
            kAscHeader + // 1, 2
                "Begin Triggerblock Tue Nov 14 10:13:20.123 pm 2023\n" // 3
                "   0.000000 Start of measurement\n" // 4 an event, quiet
                "   0.001000 1  123             Rx   d 2 11 22\n" // 5 good
                "   0.002000 1  12G             Rx   d 1 11\n" // 6 identifier
                "   0.003000 1  123             Up   d 1 11\n" // 7 direction
                "   0.004000 1  123             Rx   d 3 11 22\n" // 8 missing a byte
                "   0.005000 1  800             Rx   d 0\n" // 9 standard identifier above 7FF
                "   0.006000 CANFD   1 Rx 123 1 0 8 8 11 22 33 44 55 66 77 88 0 0 1000 0 0 0 0 0\n" // 10
                "   0.007000 1  ErrorFrame\n" // 11 quiet
                "what is this\n" // 12
                "   0.008000 1  1FFFFFFFx       Tx   r\n" // 13 good, remote without length
                "   0.009000 1  123  Rx   d 8 11 22 33 44 55 66 77 88  Length = 0\n" // 14 good
                "   0.0x0000 1  123             Rx   d 0\n" // 15 time
                "End TriggerBlock\n",
            3, { 6, 7, 8, 9, 10, 12, 15 } },
        IssueCase { "CsvBadRows", CaptureFormat::Csv,
            "time,direction,type,format,id,length,data\n"
            "1.000000,Rx,data,standard,0x123,2,11 22\n" // 2 good
            "2.000000,Rx,data,standard,0x123,2\n" // 3 six columns
            "3.000000,Up,data,standard,0x123,0,\n" // 4 direction
            "4.000000,Tx,data,standard,0x123,3,11 22\n" // 5 length mismatch
            "5.000000,Tx,remote,extended,1FFFFFFF,8,\n" // 6 good
            "6.000000,Tx,data,extended,20000000,0,\n" // 7 good: identifiers are kept as they are
            "7.000000,Tx,data,standard,0x123456789,0,\n", // 8 more than 32 bits
            3, { 3, 4, 5, 8 } },
        IssueCase { "PythonCanCsvBadRows", CaptureFormat::PythonCanCsv,
            "timestamp,arbitration_id,extended,remote,error,dlc,data\n"
            "1.5,0x123,0,0,0,2,ESI=\n" // 2 good
            "1e-05,0x1ffff,1,0,0,1,EQ==\n" // 3 good, exponent time
            "2.0,0x123,0,0,0,2,!!!!\n" // 4 not base64
            "3.0,0x123,0,0,1,8,AAAAAAAAAAA=\n" // 5 error frame
            "4.0,0x123,0,0,0,3,ESI=\n" // 6 length mismatch
            "5.0,0x123,0,2,0,0,\n", // 7 flag not 0/1
            2, { 4, 5, 6, 7 } }),
    [](const ::testing::TestParamInfo<IssueCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// pcap: a damaged packet is skipped by number; a cut-off packet ends the file.

std::string PcapOf(const std::vector<CapturedFrame>& frames)
{
    return FormatCapture(CaptureFormat::Pcap, frames, "", kBaseUs);
}

TEST(PcapIssues, BadPacketIsSkippedAndCutOffPacketEndsTheRead)
{
    const auto frames = SampleFrames();
    std::string bytes = PcapOf({ frames[0], frames[1], frames[2] });
    // Packet 2: length byte 9.
    bytes[24 + 32 + 16 + 4] = 9;
    // Packet 4: a header that claims more bytes than the file has.
    bytes += std::string("\x00\x00\x00\x00\x00\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 16) + "short";
    const CaptureReadResult read = ReadCapture(bytes, CaptureFormat::Pcap);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.frames.size(), 2u);
    ASSERT_EQ(read.issues.size(), 2u);
    EXPECT_EQ(read.issues[0].where, 2u);
    EXPECT_EQ(read.issues[1].where, 4u);
    EXPECT_EQ(IssueText(read, read.issues[0]).rfind("第 2 个数据包: ", 0), 0u);
}

// One little-endian packet record holding a 16-byte SocketCAN frame: identifier (big-endian, with
// the EFF/RTR/ERR flags), length, the FD flags byte, two reserved bytes, eight data bytes.
std::string PcapPacket(uint32_t canId, uint8_t length, uint8_t fdFlags, std::vector<uint8_t> data)
{
    std::string packet("\x00\xF1\x53\x65\x00\x00\x00\x00\x10\x00\x00\x00\x10\x00\x00\x00", 16);
    for (int shift = 24; shift >= 0; shift -= 8)
        packet.push_back(char(uint8_t(canId >> shift)));
    packet.push_back(char(length));
    packet.push_back(char(fdFlags));
    packet.append(2, '\0');
    data.resize(8);
    packet.append(data.begin(), data.end());
    return packet;
}

TEST(PcapIssues, StandardIdentifierAbove7FFAndCanFdInAShortPacketAreSkipped)
{
    const std::string bytes = PcapOf({}) + PcapPacket(0x123, 1, 0, { 0x11 })
        + PcapPacket(0x923, 1, 0, { 0x22 }) // 2: eleven bits cannot hold 923
        + PcapPacket(0x123, 2, 0x04, { 0xAA, 0xBB }) // 3: CANFD_FDF, in no more than 16 bytes
        + PcapPacket(0x98FF0102, 0, 0, {}); // 4: extended 18FF0102
    const CaptureReadResult read = ReadCapture(bytes, CaptureFormat::Pcap);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(Describe(read.frames, false),
        (std::vector<std::string> {
            "1700000000000000 std data 00000123 len 1 11", "1700000000000000 ext data 18FF0102 len 0" }));
    ASSERT_EQ(read.issues.size(), 2u);
    EXPECT_EQ(read.issues[0].where, 2u);
    EXPECT_NE(read.issues[0].text.find("7FF"), std::string::npos) << read.issues[0].text;
    EXPECT_EQ(read.issues[1].where, 3u);
    EXPECT_NE(read.issues[1].text.find("CAN FD"), std::string::npos) << read.issues[1].text;
}

TEST(PcapIssues, OtherFilesAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string ethernet = PcapOf({});
    ethernet[20] = 1; // link type 1, Ethernet
    const std::vector<Case> cases = {
        { "Empty", "" },
        { "Text", "(1.000000) can0 123#11\n" },
        { "Pcapng",
            std::string("\x0A\x0D\x0D\x0A\x1C\x00\x00\x00\x4D\x3C\x2B\x1A", 12) + std::string(16, '\0') },
        { "Ethernet", ethernet },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureReadResult read = ReadCapture(c.bytes, CaptureFormat::Pcap);
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.frames.empty());
    }
}

TEST(PcapIssues, BigEndianAndNanosecondFilesAreRead)
{
    // The header as a big-endian machine writes it, nanosecond times, one standard frame.
    std::string bytes(
        "\xA1\xB2\x3C\x4D\x00\x02\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\x00\x00\x00\xE3",
        24);
    bytes += std::string(
        "\x00\x00\x00\x07\x00\x00\x03\xE8\x00\x00\x00\x10\x00\x00\x00\x10", 16); // 7 s, 1000 ns
    bytes += std::string("\x00\x00\x01\x23\x02\x00\x00\x00\xAA\xBB\x00\x00\x00\x00\x00\x00", 16);
    const CaptureReadResult read = ReadCapture(bytes, CaptureFormat::Pcap);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.frames.size(), 1u);
    EXPECT_EQ(Describe(read.frames[0], false), "7000001 std data 00000123 len 2 AA BB");
}

TEST(CsvIssues, UnknownHeaderIsRefused)
{
    const CaptureReadResult read = ReadCapture("a,b,c\n1,2,3\n", CaptureFormat::Csv);
    EXPECT_FALSE(read.ok());
}

TEST(ReaderIssues, IssueListIsBoundedButEveryLineIsCounted)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "(1.0) can0 zzz#\n";
    text += "(2.0) can0 123#\n";
    const CaptureReadResult read = ReadCapture(text, CaptureFormat::CandumpLog);
    EXPECT_EQ(read.issues.size(), CaptureReadResult::kMaxIssues);
    EXPECT_EQ(read.skipped, 5000u);
    EXPECT_EQ(read.frames.size(), 1u);
}

TEST(CandumpInterfaces, EachNameIsOneInterface)
{
    const CaptureReadResult read
        = ReadCapture("(1.0) can0 123#\n(2.0) vcan1 124#\n(3.0) can0 125#\n", CaptureFormat::CandumpLog);
    ASSERT_EQ(read.interfaces, (std::vector<std::string> { "can0", "vcan1" }));
    ASSERT_EQ(read.frames.size(), 3u);
    EXPECT_EQ(read.frames[0].iface, 0);
    EXPECT_EQ(read.frames[1].iface, 1);
    EXPECT_EQ(read.frames[2].iface, 0);
}

TEST(AscTimes, RelativeTimesAddUpAndDecimalBaseIsRead)
{
    const CaptureReadResult read = ReadCapture("base dec  timestamps relative\n"
                                               "   0.500000 1  291             Rx   d 2 17 255\n"
                                               "   0.250000 2  100x            Tx   d 0\n",
        CaptureFormat::VectorAsc);
    ASSERT_TRUE(read.issues.empty()) << read.issues.front().text;
    ASSERT_EQ(read.frames.size(), 2u);
    EXPECT_EQ(Describe(read.frames[0], true), "500000 std data 00000123 len 2 11 FF Rx");
    EXPECT_EQ(Describe(read.frames[1], true), "750000 ext data 00000064 len 0 Tx");
    EXPECT_EQ(read.interfaces, (std::vector<std::string> { "1", "2" }));
}

} // namespace
