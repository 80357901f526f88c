// Frames written in each format and read back by Brelvo's own reader: the same frames, times to the
// microsecond, direction and interface where the format has a place for them.
#include <gtest/gtest.h>

#include "CaptureTestSupport.h"
#include "capture/CaptureExport.h"
#include "capture/CaptureReader.h"

namespace {

// Works in memory only: FormatCapture() makes the bytes and ReadCapture() parses them with the
// format named, so a failure here lies in writing or parsing and not in files, threads or
// detection.
class FormatRoundTrip : public ::testing::TestWithParam<CaptureFormat> {
protected:
    CaptureReadResult RoundTrip(const std::vector<CapturedFrame>& frames)
    {
        // The last argument is the start of the capture. ASC writes its times relative to the date
        // in its header, so the reader needs that start to give back absolute times.
        const std::string bytes = FormatCapture(GetParam(), frames, "brelvo0", kBaseUs);
        return ReadCapture(bytes, GetParam());
    }
};

TEST_P(FormatRoundTrip, GivesBackTheSameFramesAndTimes)
{
    const auto frames = SampleFrames();
    const CaptureReadResult read = RoundTrip(frames);
    ASSERT_TRUE(read.ok()) << read.error;
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(read.issues.empty()) << IssueText(read, read.issues.front());
    const bool direction = FormatInfo(GetParam()).keepsDirection;
    EXPECT_EQ(Describe(read.frames, direction), Describe(frames, direction));
    if (!direction) {
        // The samples include sent frames, so this shows that the reader sets a fixed direction
        // where the file has none.
        for (const CapturedFrame& c : read.frames)
            EXPECT_EQ(c.frame.bSend, 0) << "a format without direction reads frames as received";
    }
    if (FormatInfo(GetParam()).keepsInterface) {
        ASSERT_EQ(read.interfaces, std::vector<std::string> { "brelvo0" });
    }
}

// Without frames only what the format writes around them is left, such as the pcap header or the
// ASC header and trailer. The reader must take that as a valid capture and not report those lines
// as bad.
TEST_P(FormatRoundTrip, EmptyCaptureIsAReadableFile)
{
    const std::string bytes = FormatCapture(GetParam(), {}, "brelvo0", kBaseUs);
    const CaptureReadResult read = ReadCapture(bytes, GetParam());
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_TRUE(read.frames.empty());
    EXPECT_TRUE(read.issues.empty());
}

TEST_P(FormatRoundTrip, IdentifierIsNeverChangedToFit)
{
    // The send fields take any 32-bit identifier ("123" typed as a standard identifier gives
    // 00001230), and the link carries all of it. The CSV formats hold it as it is; candump, ASC and
    // pcap hold 11 and 29 bits, so they leave such a frame out and count it.
    const std::vector<CapturedFrame> frames = { MakeFrame(kBaseUs, 0x00001230, false, false, false, { 1 }),
        MakeFrame(kBaseUs + 10, 0x7FF, false, false, true, { 2 }),
        MakeFrame(kBaseUs + 20, 0xFFFFFFFF, true, false, false, { 3 }),
        MakeFrame(kBaseUs + 30, 0x00000800, false, true, false, {}, 2),
        MakeFrame(kBaseUs + 40, 0x1FFFFFFF, true, false, true, { 4 }),
        MakeFrame(kBaseUs + 50, 0x20000000, true, false, false, { 5 }) };
    const bool wide = GetParam() == CaptureFormat::Csv || GetParam() == CaptureFormat::PythonCanCsv;
    // Frames 1 and 4 sit exactly on the limits, 7FF and 1FFFFFFF, and must be kept. Frames 3 and 5
    // are one above them, 800 and 20000000, and must go, as must frames 0 and 2: four left out in
    // the narrow formats, none in the CSV ones.
    const std::vector<CapturedFrame> kept = wide ? frames : std::vector { frames[1], frames[4] };
    // Starts at a value no format can produce here, so the check fails if FormatCapture() leaves
    // the counter untouched, also for the CSV formats where 0 is expected.
    uint64_t outOfRange = 99;
    const std::string bytes = FormatCapture(GetParam(), frames, "brelvo0", kBaseUs, &outOfRange);
    EXPECT_EQ(outOfRange, frames.size() - kept.size());
    const CaptureReadResult read = ReadCapture(bytes, GetParam());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.skipped, 0u) << bytes;
    const bool direction = FormatInfo(GetParam()).keepsDirection;
    EXPECT_EQ(Describe(read.frames, direction), Describe(kept, direction)) << bytes;
    if (GetParam() == CaptureFormat::Csv) {
        // The reader alone could hide a writer that pads or cuts the identifier, so the row itself
        // is checked too. The data byte 1 is hexadecimal 01 here and base64 AQ== in the python-can
        // row below.
        EXPECT_NE(bytes.find("1700000000.123456,Rx,data,standard,0x1230,1,01\n"), std::string::npos) << bytes;
    }
    if (GetParam() == CaptureFormat::PythonCanCsv) {
        EXPECT_NE(bytes.find("1700000000.123456,0x1230,0,0,0,1,AQ==\n"), std::string::npos) << bytes;
    }
}

TEST_P(FormatRoundTrip, DetectedFromTheFileStart)
{
    const std::string bytes = FormatCapture(GetParam(), SampleFrames(), "brelvo0", kBaseUs);
    // The name gives no hint, so the content has to decide. The 512 bytes can end in the middle of
    // a line, which detection has to tolerate.
    EXPECT_EQ(DetectCaptureFormat(bytes.substr(0, 512), "no-extension"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatRoundTrip, ::testing::ValuesIn(kAllCaptureFormats),
    [](const ::testing::TestParamInfo<CaptureFormat>& info) { return FormatName(info.param); });

TEST(CandumpLogText, LinesAreWhatCanUtilsWrites)
{
    const std::string bytes = FormatCapture(CaptureFormat::CandumpLog, SampleFrames(), "brelvo0", kBaseUs);
    // The nested find() calls locate the third line end, so exactly the first three lines are
    // compared. The third is a remote frame of length 0, written as R without a digit, while
    // length 8 gives R8 below.
    EXPECT_EQ(bytes.substr(0, bytes.find('\n', bytes.find('\n', bytes.find('\n') + 1) + 1) + 1),
        "(1700000000.123456) brelvo0 123#1122334455667788 R\n"
        "(1700000000.123457) brelvo0 18FF0102#DEADBEEF0001FEFF T\n"
        "(1700000000.999999) brelvo0 7FF#R R\n");
    EXPECT_NE(bytes.find("(1700000001.000000) brelvo0 1FFFFFFF#R8 T\n"), std::string::npos);
    EXPECT_NE(bytes.find("(1700000002.000000) brelvo0 000# T\n"), std::string::npos) << "an empty data frame";
}

TEST(VectorAscText, HeaderAndLinesAreWhatVectorToolsRead)
{
    // The date in the header is local time, so the zone is fixed to UTC to make the text the same
    // on every machine. tzset() makes the C library take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string bytes = FormatCapture(CaptureFormat::VectorAsc, SampleFrames(), "brelvo0", kBaseUs);
    // Cuts the text before the second frame's line, leaving the header and the first frame. The
    // header date has only milliseconds, so the frame at .123456 is written as 0.000456 after
    // .123, and no microsecond is lost.
    EXPECT_EQ(bytes.substr(0, bytes.find("   0.000457")),
        "date Tue Nov 14 10:13:20.123 pm 2023\n"
        "base hex  timestamps absolute\n"
        "no internal events logged\n"
        "// version 9.0.0\n"
        "Begin Triggerblock Tue Nov 14 10:13:20.123 pm 2023\n"
        "   0.000456 1  123             Rx   d 8 11 22 33 44 55 66 77 88\n");
    EXPECT_NE(
        bytes.find("   0.000457 1  18FF0102x       Tx   d 8 DE AD BE EF 00 01 FE FF\n"), std::string::npos);
    // 876544 µs after the first frame plus its 0.000456 gives 0.877000.
    EXPECT_NE(bytes.find("   0.877000 1  1FFFFFFFx       Tx   r 8\n"), std::string::npos);
    // A standard identifier is written without leading zeros, F0 and not 0F0, and the time fills
    // its eleven columns without a space.
    EXPECT_NE(bytes.find("3600.000456 1  F0              Rx   d 1 00\n"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("End TriggerBlock\n"));
    // The checks above are all EXPECT, which do not return on failure, so the variable is removed
    // again for the tests that follow in the same process.
    unsetenv("TZ");
    tzset();
}

} // namespace
