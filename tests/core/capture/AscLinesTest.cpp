// ASC lines beyond the plain classic frame line: "CANFD" lines that hold classic frames (CAN FD
// channels and "log2asc -f" write them so), error frames and other events between frames in files
// with relative times, and relative times too large to add up. Lines are what can-utils writes
// where it writes them; asc2log reads them to the same frames and times (RealToolsTest).
#include <gtest/gtest.h>

#include "CaptureTestSupport.h"
#include "capture/CaptureReader.h"

namespace {

struct AscCase {
    const char* name;
    std::string text;
    std::vector<std::string> frames; // as Describe(…, true) gives them
    std::vector<uint64_t> issueAt; // lines reported, in order
};

void PrintTo(const AscCase& c, std::ostream* os)
{
    *os << c.name;
}

class AscLines : public ::testing::TestWithParam<AscCase> { };

TEST_P(AscLines, ReadAsTheToolsReadThem)
{
    const AscCase& c = GetParam();
    const CaptureReadResult read = ReadCapture(c.text, CaptureFormat::VectorAsc);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(Describe(read.frames, true), c.frames);
    std::vector<uint64_t> at;
    for (const CaptureIssue& issue : read.issues)
        at.push_back(issue.where);
    EXPECT_EQ(at, c.issueAt);
    for (size_t i = 1; i < read.frames.size(); ++i)
        EXPECT_GE(read.frames[i].timeUs, read.frames[i - 1].timeUs) << "times never go backwards";
}

const std::string kAbsolute = "base hex  timestamps absolute\n";
const std::string kRelative = "base hex  timestamps relative\n";

// Ten relative times that together pass what a time can be.
std::string HugeRelativeLines()
{
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += "999999999999.000000 1  124             Rx   d 0\n";
    return lines;
}

INSTANTIATE_TEST_SUITE_P(Cases, AscLines,
    ::testing::Values(
        AscCase { "CanFdLinesOfClassicFrames",
            // log2asc -f from "123#1122", "12345678#R", "7FF#R3", "18FF0102#1122334455667788 T",
            // "321##1AABB", "100##0", "1A0#0102030405060708", "000#".
            kAbsolute
                + "   0.000000 CANFD   1 Rx        123                                   0 0 2  2 11 22   "
                  "130000  130        0 0 0 0 0 0\n"
                  "   0.000250 CANFD   1 Rx   12345678x                                  0 0 0  0   130000  "
                  "130       10 0 0 0 0 0\n"
                  "   0.001000 CANFD   1 Rx        7FF                                   0 0 3  0   130000  "
                  "130       10 0 0 0 0 0\n"
                  "   0.010000 CANFD   1 Tx   18FF0102x                                  0 0 8  8 11 22 33 "
                  "44 55 66 77 88   130000  130        0 0 0 0 0 0\n"
                  "   0.020000 CANFD   1 Rx        321                                   1 0 2  2 AA BB   "
                  "130000  130     3000 0 0 0 0 0\n" // 6: CAN FD, bit rate switched
                  "   0.030000 CANFD   1 Rx        100                                   0 0 0  0   130000  "
                  "130     1000 0 0 0 0 0\n" // 7: CAN FD without data
                  "   0.040000 CANFD   1 Rx        1A0                                   0 0 8  8 01 02 03 "
                  "04 05 06 07 08   130000  130        0 0 0 0 0 0\n"
                  "   0.050000 CANFD   1 Rx          0                                   0 0 0  0   130000  "
                  "130        0 0 0 0 0 0\n",
            { "0 std data 00000123 len 2 11 22 Rx", "250 ext remote 12345678 len 0 Rx",
                "1000 std remote 000007FF len 3 Rx",
                "10000 ext data 18FF0102 len 8 11 22 33 44 55 66 77 88 Tx",
                "40000 std data 000001A0 len 8 01 02 03 04 05 06 07 08 Rx",
                "50000 std data 00000000 len 0 Rx" },
            { 6, 7 } },
        AscCase { "CanFdLinesWithSymbolicNamesAndRawLengthCodes",
            kAbsolute
                + "   0.060000 CANFD   2 Rx        1A0  EngineData                       0 0 3  3 01 02 03   "
                  "130000  130        0 0 0 0 0 0\n"
                  "   0.070000 CANFD   1 Rx        1A1                                   0 0 c  8 01 02 03 "
                  "04 05 06 07 08   130000  130        0 0 0 0 0 0\n"
                  "   0.080000 CANFD   1 Tx   1FFFFFFFx  Diag                            0 0 5  0   130000  "
                  "130       10 0 0 0 0 0\n"
                  "   0.090000 CANFD   1 Rx        11  msgCanFdFr1                      1 0 a 16 00 00 00 00 "
                  "00 00 00 00 00 00 00 00 00 00 59 c0   100000  214   223040 80000000 46500250 460a0250 "
                  "20011736 20010205\n" // 5: CAN FD, 16 bytes
                  "   0.095000 CANFD   1 Rx        123                                   0 0 1  1 11\n" // 6
                  "   0.096000 CANFD   1 Up        123                                   0 0 0  0   130000  "
                  "130        0 0 0 0 0 0\n" // 7
                  "   0.097000 CANFD   1 Rx        800                                   0 0 0  0   130000  "
                  "130        0 0 0 0 0 0\n", // 8
            { "60000 std data 000001A0 len 3 01 02 03 Rx",
                "70000 std data 000001A1 len 8 01 02 03 04 05 06 07 08 Rx",
                "80000 ext remote 1FFFFFFF len 5 Tx" },
            { 5, 6, 7, 8 } },
        AscCase { "RelativeTimesCountErrorFramesAndUnreadFrames",
            kRelative
                + "   0.100000 1  123             Rx   d 1 11\n"
                  "   0.200000 1  ErrorFrame\n"
                  "   0.300000 1  124             Rx   d 1 22\n"
                  "   0.010000 Start of measurement\n" // not a frame: counts for nothing
                  "   0.400000 1  125             Rx   d 1 33\n"
                  "   0.050000 1  800             Rx   d 0\n" // 7: on the bus, not readable
                  "   0.000010 1  Statistic: D 0 R 0 XD 0 XR 0 E 0 O 0 B 0.00%\n"
                  "   0.100000 1  126             Rx   d 0\n",
            { "100000 std data 00000123 len 1 11 Rx", "600000 std data 00000124 len 1 22 Rx",
                "1000000 std data 00000125 len 1 33 Rx", "1150000 std data 00000126 len 0 Rx" },
            { 7 } },
        AscCase { "RelativeTimesThatOverflowAreSkipped",
            kRelative + "   1.000000 1  123             Rx   d 0\n" + HugeRelativeLines() // 3 to 12
                + "   0.500000 1  125             Rx   d 0\n",
            { "1000000 std data 00000123 len 0 Rx", "1500000 std data 00000125 len 0 Rx" },
            { 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
        AscCase { "AbsoluteTimePastTheLatestIsSkipped",
            // Twelve digits of seconds from a date of 2023 pass the latest time.
            "date Tue Nov 14 10:13:20.000 pm 2023\n" + kAbsolute
                + "999999999999.999999 1  124             Rx   d 0\n",
            {}, { 3 } }),
    [](const ::testing::TestParamInfo<AscCase>& info) { return std::string(info.param.name); });

} // namespace
