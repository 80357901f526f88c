// The checksums of alive-counted frames against published values and a computation by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "signals/FrameChecksum.h"

namespace {

struct CrcCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint8_t crc;
};

void PrintTo(const CrcCase& c, std::ostream* os)
{
    *os << c.name;
}

// By hand, one byte 0x00: 0xFF ^ 0x00 = 0xFF, then eight steps (shift left; XOR 0x1D when the top
// bit was set): FF→E3→DB→AB→4B→96→31→62→C4, final XOR 0xFF: 0x3B.
// The others: the check value of CRC-8/SAE-J1850 ("123456789"), and the example values AUTOSAR's
// CRC library publishes for its 8-bit SAE J1850 CRC.
const CrcCase kCrcCases[] = {
    { "one_zero_byte_by_hand", { 0x00 }, 0x3B },
    { "check_string", { '1', '2', '3', '4', '5', '6', '7', '8', '9' }, 0x4B },
    { "four_zero_bytes", { 0x00, 0x00, 0x00, 0x00 }, 0x59 },
    { "three_bytes", { 0xF2, 0x01, 0x83 }, 0x37 },
    { "mixed", { 0x0F, 0xAA, 0x00, 0x55 }, 0x79 },
    { "with_ff", { 0x00, 0xFF, 0x55, 0x11 }, 0xB8 },
    { "nine_bytes", { 0x33, 0x22, 0x55, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF }, 0xCB },
    { "other_three", { 0x92, 0x6B, 0x55 }, 0x8C },
    { "all_ones", { 0xFF, 0xFF, 0xFF, 0xFF }, 0x74 },
};

class Crc8 : public ::testing::TestWithParam<CrcCase> { };

TEST_P(Crc8, SaeJ1850)
{
    EXPECT_EQ(Crc8SaeJ1850(GetParam().bytes), GetParam().crc);
}

INSTANTIATE_TEST_SUITE_P(Values, Crc8, ::testing::ValuesIn(kCrcCases),
    [](const ::testing::TestParamInfo<CrcCase>& info) { return std::string(info.param.name); });

TEST(XorChecksum, ByHand)
{
    // F2 ^ 01 = F3, F3 ^ 83 = 70.
    const uint8_t bytes[] = { 0xF2, 0x01, 0x83 };
    EXPECT_EQ(XorOfBytes(bytes), 0x70);
    EXPECT_EQ(XorOfBytes({}), 0x00);
}

} // namespace
