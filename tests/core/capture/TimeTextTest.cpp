// Times as text: rounded to the nearest microsecond, never cut, and one number reads the same
// however it is written (python prints a float's shortest form, which may carry a seventh decimal
// or an exponent).
#include <gtest/gtest.h>

#include "CaptureTestSupport.h"
#include "capture/CaptureReader.h"

namespace {

// Each case puts one time text into a capture holding a single frame, reads it back through
// ReadCapture, and compares the frame's time in whole microseconds. A negative expected time means
// the reader must pass over the line and still finish without an error. Both capture formats go
// through the same test body, so they are held to the same rounding and the same upper limit.
struct TimeCase {
    const char* name;
    CaptureFormat format;
    const char* time;
    int64_t us; // -1: the line is skipped
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const TimeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TimeText : public ::testing::TestWithParam<TimeCase> { };

TEST_P(TimeText, RoundsToTheNearestMicrosecond)
{
    const TimeCase& c = GetParam();
    // The Python format needs its header row, while a candump line stands alone. Everything but
    // the time is fixed and valid, so only the time can decide whether the line is kept.
    const std::string text = c.format == CaptureFormat::PythonCanCsv
        ? "timestamp,arbitration_id,extended,remote,error,dlc,data\n" + std::string(c.time)
            + ",0x123,0,0,0,0,\n"
        : "(" + std::string(c.time) + ") can0 123#\n";
    const CaptureReadResult read = ReadCapture(text, c.format);
    ASSERT_TRUE(read.ok()) << read.error;
    if (c.us < 0) {
        EXPECT_TRUE(read.frames.empty());
        EXPECT_EQ(read.skipped, 1u);
        return;
    }
    ASSERT_EQ(read.frames.size(), 1u) << (read.issues.empty() ? "" : read.issues.front().text);
    EXPECT_EQ(read.frames[0].timeUs, c.us);
}

constexpr CaptureFormat kPy = CaptureFormat::PythonCanCsv;
constexpr CaptureFormat kCandump = CaptureFormat::CandumpLog;

// 1700000000.1230009 is 123000.9 microseconds past the second and becomes 123001, in every
// spelling. Near 1e12 seconds neighbouring doubles lie about 0.0001 s apart, so the latest time
// cannot be met by way of a double. One half step further, 999999999999.9999995 would round up to
// 10^18 microseconds and is skipped.
INSTANTIATE_TEST_SUITE_P(Cases, TimeText,
    ::testing::Values(TimeCase { "SeventhDecimalRoundsUp", kPy, "1700000000.1230009", 1700000000123001 },
        TimeCase { "SameWithExponent", kPy, "1.7000000001230009e9", 1700000000123001 },
        TimeCase { "SameWithSignedExponent", kPy, "1.7000000001230009E+09", 1700000000123001 },
        TimeCase { "SameAsDigitsAndNegativeExponent", kPy, "17000000001230009e-7", 1700000000123001 },
        TimeCase { "SameInACandumpLine", kCandump, "1700000000.1230009", 1700000000123001 },
        TimeCase { "SeventhDecimalRoundsDown", kPy, "1700000000.1230004", 1700000000123000 },
        TimeCase { "CarryIntoTheSecond", kPy, "1700000000.9999995", 1700000001000000 },
        TimeCase { "CarryInACandumpLine", kCandump, "1.999999500", 2000000 },
        TimeCase { "HalfAMicrosecond", kPy, "5e-07", 1 }, TimeCase { "LessThanHalf", kPy, "4.99e-7", 0 },
        TimeCase { "SmallExponent", kPy, "1e-05", 10 }, TimeCase { "NoWholePart", kPy, ".5", 500000 },
        TimeCase { "NoDecimals", kPy, "12.", 12000000 },
        TimeCase { "LatestTime", kPy, "999999999999.9999994", 999999999999999999 },
        TimeCase { "PastTheLatestTime", kPy, "999999999999.9999995", -1 },
        TimeCase { "PastTheLatestTimeInACandumpLine", kCandump, "999999999999.9999995", -1 },
        TimeCase { "TooLarge", kPy, "1e12", -1 }, TimeCase { "Negative", kPy, "-1.5", -1 },
        TimeCase { "NotANumber", kPy, "nan", -1 }, TimeCase { "ExponentWithoutDigits", kPy, "1e", -1 },
        TimeCase { "OnlyADot", kPy, ".", -1 }),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

} // namespace
