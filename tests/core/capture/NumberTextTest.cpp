// The number texts every text format is made of: decimal with and without padding, times with six
// decimals (carries into the seconds included), and upper-case hexadecimal of a given width.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "capture/CaptureText.h"

namespace {

using namespace capture_text;

// One value, the least number of digits to write, and the text expected; name becomes part of the
// test name.
struct DecimalCase {
    const char* name;
    uint64_t value;
    int minDigits;
    const char* text;
};

// gtest finds this overload through the namespace of DecimalCase and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const DecimalCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecimalText : public ::testing::TestWithParam<DecimalCase> { };

TEST_P(DecimalText, AppendAndPutWriteTheDigits)
{
    const DecimalCase& c = GetParam();
    // The leading "x" shows that AppendDecimal() adds to the string and does not overwrite it.
    std::string appended = "x";
    AppendDecimal(appended, c.value, c.minDigits);
    EXPECT_EQ(appended, std::string("x") + c.text) << "appended after what out holds";
    char buffer[kMaxPutBytes];
    // PutDecimal() writes into a plain buffer, and its result marks where the text ends, so no
    // terminating zero is needed. kMaxPutBytes has to cover the 20 digits of UINT64_MAX.
    EXPECT_EQ(std::string(buffer, PutDecimal(buffer, c.value, c.minDigits)), c.text);
}

// minDigits only pads and never cuts: 5 with 6 digits gives 000005, but 123456789 with 2 stays
// whole.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalText,
    ::testing::Values(DecimalCase { "Zero", 0, 1, "0" }, DecimalCase { "OneDigit", 7, 1, "7" },
        DecimalCase { "TwoDigits", 10, 1, "10" }, DecimalCase { "ThreeDigits", 100, 1, "100" },
        DecimalCase { "OddLength", 12345, 1, "12345" }, DecimalCase { "EvenLength", 990001, 1, "990001" },
        DecimalCase { "Largest", UINT64_MAX, 1, "18446744073709551615" },
        DecimalCase { "ZeroPadded", 5, 6, "000005" }, DecimalCase { "PaddedPairs", 1234, 6, "001234" },
        DecimalCase { "LongerThanThePadding", 123456789, 2, "123456789" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeText, SecondsAndSixDecimalsWithTheirCarries)
{
    // Times before zero are written as 0.000000, so no minus sign appears. The largest case has
    // twelve digits of seconds.
    const struct {
        int64_t us;
        const char* text;
    } cases[] = {
        { 0, "0.000000" },
        { -5, "0.000000" },
        { 999999, "0.999999" },
        { 1000000, "1.000000" },
        { 1700000000999999, "1700000000.999999" },
        { 1700000001000000, "1700000001.000000" },
        { 1700000000000001, "1700000000.000001" },
        { kMaxTimeUs, "999999999999.999999" },
    };
    for (const auto& c : cases) {
        std::string out;
        AppendTime(out, c.us);
        EXPECT_EQ(out, c.text) << c.us;
    }
}

TEST(HexText, DigitsOfTheGivenWidthUpperCase)
{
    // The width is exact: 0x5 in three digits is padded to 005, while 0xABC in two loses its top
    // digit.
    const struct {
        uint32_t value;
        int digits;
        const char* text;
    } cases[] = {
        { 0x7FF, 3, "7FF" }, { 0x5, 3, "005" }, { 0x1FFFFFFF, 8, "1FFFFFFF" }, { 0xAB, 8, "000000AB" },
        { 0xDEADBEEF, 8, "DEADBEEF" }, { 0xE, 1, "E" }, { 0x0C, 2, "0C" }, { 0x12345, 5, "12345" },
        { 0xABC, 2, "BC" }, // only the low nibbles asked for
    };
    for (const auto& c : cases) {
        std::string out;
        AppendHex(out, c.value, c.digits);
        // The value is printed in decimal when this fails, so 0xABC shows up as "2748 in 2".
        EXPECT_EQ(out, c.text) << c.value << " in " << c.digits;
    }
}

} // namespace
