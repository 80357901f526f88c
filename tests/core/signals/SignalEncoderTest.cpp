// Encoding computed by hand: where the bits of each byte order go (crossing bytes, spanning nine
// bytes), scaling and rounding, two's complement, float and double bits, the values refused and
// why, and which signals a multiplexer lets into the frame.
#include <gtest/gtest.h>

#include <cmath>

#include "SignalTestSupport.h"
#include "signals/SignalEncoder.h"

namespace {

struct EncodeCase {
    const char* name;
    const char* signal; // the SG_ line of the only signal of a message "M" (identifier 1)
    int dlc;
    double physical;
    const char* expected; // the frame's bytes in hexadecimal, or the problem's name
    const char* tail = ""; // lines after the message (SIG_VALTYPE_)
};

void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* ProblemName(EncodeProblem p)
{
    switch (p) {
    case EncodeProblem::kNone:
        return "none";
    case EncodeProblem::kNotANumber:
        return "not a number";
    case EncodeProblem::kBelowMinimum:
        return "below minimum";
    case EncodeProblem::kAboveMaximum:
        return "above maximum";
    case EncodeProblem::kBelowRawRange:
        return "below raw range";
    case EncodeProblem::kAboveRawRange:
        return "above raw range";
    }
    return "?";
}

std::string Hex(const uint8_t* data, size_t length)
{
    std::string text;
    char byte[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", data[i]);
        text += byte;
    }
    return text;
}

const EncodeCase kCases[] = {
    // 0xABC at bits 3..14: 0xABC << 3 = 0x55E0, little endian.
    { "intel_12_bits_from_bit_3", "SG_ S : 3|12@1+ (1,0) [0|0] \"\" X", 8, 0xABC, "E0 55 00 00 00 00 00 00" },
    // Most significant bit at bit 3 of byte 0: bits 3..0 of byte 0 take 0xA, byte 1 takes 0xBC.
    { "motorola_12_bits_from_bit_3", "SG_ S : 3|12@0+ (1,0) [0|0] \"\" X", 8, 0xABC, "0A BC 00 00 00 00 00 00" },
    // 0xBEEF = 10111 11011101 111: five bits in byte 1 (4..0), byte 2, three bits in byte 3 (7..5).
    { "motorola_across_three_bytes", "SG_ S : 12|16@0+ (1,0) [0|0] \"\" X", 8, 0xBEEF,
        "00 17 DD E0 00 00 00 00" },
    { "intel_one_bit_at_the_end", "SG_ S : 63|1@1+ (1,0) [0|0] \"\" X", 8, 1, "00 00 00 00 00 00 00 80" },
    // 2^63 + 2^11 (a double exactly) at bits 7..70: bit 11 is frame bit 18 (byte 2, bit 2), bit 63
    // is frame bit 70 (byte 8, bit 6).
    { "intel_64_bits_over_nine_bytes", "SG_ S : 7|64@1+ (1,0) [0|0] \"\" X", 16, 9223372036854777856.0,
        "00 00 04 00 00 00 00 00 40 00 00 00 00 00 00 00" },
    // From bit 4 of byte 0 down: bits 63..59 in byte 0, then bytes 1..7, bits 2..0 in byte 8
    // (7..5); bit 11 is bit 0 of byte 6.
    { "motorola_64_bits_over_nine_bytes", "SG_ S : 4|64@0+ (1,0) [0|0] \"\" X", 16, 9223372036854777856.0,
        "10 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00" },
    // (20 - -40) / 0.5 = 120.
    { "factor_and_offset", "SG_ S : 0|8@1+ (0.5,-40) [-40|87.5] \"\" X", 2, 20, "78 00" },
    { "nearest_raw", "SG_ S : 0|8@1+ (0.1,0) [0|0] \"\" X", 1, 0.26, "03" },
    // 1.25 / 0.5 = 2.5 and 1.75 / 0.5 = 3.5: ties go to the even raw value.
    { "tie_to_even_below", "SG_ S : 0|8@1+ (0.5,0) [0|0] \"\" X", 1, 1.25, "02" },
    { "tie_to_even_above", "SG_ S : 0|8@1+ (0.5,0) [0|0] \"\" X", 1, 1.75, "04" },
    // -2 in 8 bits is 0xFE, at bits 4..11: 0xFE0.
    { "negative_twos_complement", "SG_ S : 4|8@1- (1,0) [0|0] \"\" X", 2, -2, "E0 0F" },
    { "smallest_signed", "SG_ S : 0|4@1- (1,0) [0|0] \"\" X", 1, -8, "08" },
    { "largest_signed", "SG_ S : 0|4@1- (1,0) [0|0] \"\" X", 1, 7, "07" },
    { "signed_too_small", "SG_ S : 0|4@1- (1,0) [0|0] \"\" X", 1, -9, "below raw range" },
    { "signed_too_large", "SG_ S : 0|4@1- (1,0) [0|0] \"\" X", 1, 8, "above raw range" },
    { "unsigned_negative", "SG_ S : 0|8@1+ (1,0) [0|0] \"\" X", 1, -1, "below raw range" },
    { "rounds_down_to_the_largest", "SG_ S : 0|8@1+ (1,0) [0|0] \"\" X", 1, 255.4, "FF" },
    { "rounds_up_past_the_largest", "SG_ S : 0|8@1+ (1,0) [0|0] \"\" X", 1, 255.5, "above raw range" },
    { "below_minimum", "SG_ S : 0|8@1+ (1,0) [0|100] \"\" X", 1, -1, "below minimum" },
    { "above_maximum", "SG_ S : 0|8@1+ (1,0) [0|100] \"\" X", 1, 100.001, "above maximum" },
    { "at_maximum", "SG_ S : 0|8@1+ (1,0) [0|100] \"\" X", 1, 100, "64" },
    // 3 * 0.1 is 0.30000000000000004 in doubles: rounding at the limit is not out of range.
    { "rounding_at_the_limit", "SG_ S : 0|8@1+ (0.1,0) [0|0.3] \"\" X", 1, 0.30000000000000004, "03" },
    { "not_a_number", "SG_ S : 0|8@1+ (1,0) [0|0] \"\" X", 1, NAN, "not a number" },
    // IEEE 754: 1.5f is 0x3FC00000, -2.0f is 0xC0000000, 0.1 is 0x3FB999999999999A.
    { "float_intel", "SG_ S : 0|32@1- (1,0) [0|0] \"\" X", 4, 1.5, "00 00 C0 3F", "SIG_VALTYPE_ 1 S : 1;\n" },
    { "float_motorola", "SG_ S : 7|32@0- (1,0) [0|0] \"\" X", 4, -2.0, "C0 00 00 00", "SIG_VALTYPE_ 1 S : 1;\n" },
    // (2.5 - 1) / 0.5 = 3.0f = 0x40400000.
    { "float_scaled", "SG_ S : 0|32@1- (0.5,1) [0|0] \"\" X", 4, 2.5, "00 00 40 40", "SIG_VALTYPE_ 1 S : 1;\n" },
    { "float_too_large", "SG_ S : 0|32@1- (1,0) [0|0] \"\" X", 4, 1e39, "above raw range",
        "SIG_VALTYPE_ 1 S : 1;\n" },
    { "double_intel", "SG_ S : 0|64@1- (1,0) [0|0] \"\" X", 8, 0.1, "9A 99 99 99 99 99 B9 3F",
        "SIG_VALTYPE_ 1 S : 2;\n" },
    { "double_motorola", "SG_ S : 7|64@0- (1,0) [0|0] \"\" X", 8, 0.1, "3F B9 99 99 99 99 99 9A",
        "SIG_VALTYPE_ 1 S : 2;\n" },
};

class HandEncode : public ::testing::TestWithParam<EncodeCase> { };

TEST_P(HandEncode, GivesTheBytesComputedByHand)
{
    const EncodeCase& c = GetParam();
    const auto db = CleanDatabase("BO_ 1 M: " + std::to_string(c.dlc) + " X\n " + c.signal + "\n" + c.tail);
    ASSERT_TRUE(db);
    const MessageDef& m = db->Messages().front();
    uint8_t data[64];
    const double values[] = { c.physical };
    const MessageEncoding e = EncodeMessage(m, values, data);
    EXPECT_EQ(e.Ok() ? Hex(data, e.length) : ProblemName(e.problem), c.expected);
    // The signal's own conversion refuses the same values for the same reason.
    EXPECT_EQ(ProblemName(PhysicalToRaw(m.signals[0], c.physical).problem), ProblemName(e.problem));
    if (e.Ok()) {
        // And the decoder reads back the value given, up to its step.
        DecodedSignal out[1];
        ASSERT_EQ(DecodeSignals(m, data, e.length, out), 1u);
        EXPECT_NEAR(out[0].physical, c.physical, std::fabs(m.signals[0].factor) / 2 + 1e-9 * std::fabs(c.physical));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HandEncode, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

TEST(SignalEncoder, WritingASignalLeavesTheOtherBits)
{
    const auto db = CleanDatabase("BO_ 1 M: 8 X\n SG_ S : 3|12@1+ (1,0) [0|0] \"\" X\n"
                                  " SG_ T : 12|16@0+ (1,0) [0|0] \"\" X\n");
    ASSERT_TRUE(db);
    const MessageDef& m = db->Messages().front();
    uint8_t data[8] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    // Bits 3..14 cleared: byte 0 keeps bits 0..2 (0x07), byte 1 keeps bit 7 (0x80).
    WriteRaw(m.signals[0], 0, data, 8);
    EXPECT_EQ(Hex(data, 8), "07 80 FF FF FF FF FF FF");
    // 0xBEEF as in motorola_across_three_bytes, around the bits that stay set.
    WriteRaw(m.signals[1], 0xBEEF, data, 8);
    EXPECT_EQ(Hex(data, 8), "07 97 DD FF FF FF FF FF");
    // A frame too short for the signal is left alone.
    uint8_t shortData[2] = { 0x11, 0x22 };
    WriteRaw(m.signals[1], 0, shortData, 2);
    EXPECT_EQ(Hex(shortData, 2), "11 22");
}

// Extended multiplexing as in the decoder's test: A selects B (1), D (0) and E (4, 5-6); B selects C (2-3).
const char* const kMultiplexed = R"(
BO_ 32 ExtMux: 8 X
 SG_ A M : 0|4@1+ (1,0) [0|0] "" X
 SG_ B m1M : 8|4@1+ (1,0) [0|0] "" X
 SG_ C m2 : 16|8@1+ (1,0) [0|0] "" X
 SG_ D m0 : 24|8@1+ (1,0) [0|0] "" X
 SG_ E m4 : 32|8@1+ (1,0) [0|100] "" X
 SG_ F : 40|8@1+ (1,0) [0|0] "" X
SG_MUL_VAL_ 32 B A 1-1;
SG_MUL_VAL_ 32 C B 2-3;
SG_MUL_VAL_ 32 D A 0-0;
SG_MUL_VAL_ 32 E A 4-4, 5-6;
)";

struct MuxCase {
    const char* name;
    std::vector<double> values; // A B C D E F
    const char* expected;
};

void PrintTo(const MuxCase& c, std::ostream* os)
{
    *os << c.name;
}

// E's 999 is out of its range, which matters only when A selects E.
const MuxCase kMuxCases[] = {
    { "switch_selects_a_switch_that_selects", { 1, 2, 0xAA, 0xBB, 999, 0xDD }, "01 02 AA 00 00 DD 00 00" },
    { "second_switch_outside_its_ranges", { 1, 5, 0xAA, 0xBB, 999, 0xDD }, "01 05 00 00 00 DD 00 00" },
    { "first_switch_zero", { 0, 2, 0xAA, 0xBB, 999, 0xDD }, "00 00 00 BB 00 DD 00 00" },
    { "second_range_of_two", { 6, 2, 0xAA, 0xBB, 0x44, 0xDD }, "06 00 00 00 44 DD 00 00" },
    { "selected_value_out_of_range", { 4, 2, 0xAA, 0xBB, 999, 0xDD }, "E: above maximum" },
    { "unselected_value_is_not_looked_at", { 3, 2, 0xAA, NAN, 999, 0xDD }, "03 00 00 00 00 DD 00 00" },
};

class MuxEncode : public ::testing::TestWithParam<MuxCase> { };

TEST_P(MuxEncode, WritesOnlyTheSignalsTheSwitchesSelect)
{
    static const auto db = CleanDatabase(kMultiplexed);
    ASSERT_TRUE(db);
    const MuxCase& c = GetParam();
    const MessageDef& m = db->Messages().front();
    uint8_t data[64];
    const MessageEncoding e = EncodeMessage(m, c.values, data);
    EXPECT_EQ(e.Ok() ? Hex(data, e.length) : m.signals[e.signal].name + ": " + ProblemName(e.problem),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MuxEncode, ::testing::ValuesIn(kMuxCases),
    [](const ::testing::TestParamInfo<MuxCase>& info) { return std::string(info.param.name); });

TEST(SignalEncoder, PresenceFollowsTheSwitches)
{
    const auto db = CleanDatabase(kMultiplexed);
    ASSERT_TRUE(db);
    const MessageDef& m = db->Messages().front();
    auto present = [&](std::vector<uint64_t> raw) {
        std::string names;
        for (uint32_t s = 0; s < m.signals.size(); ++s) {
            if (SignalPresent(m, s, raw))
                names += m.signals[s].name;
        }
        return names;
    };
    EXPECT_EQ(present({ 1, 2, 0, 0, 0, 0 }), "ABCF");
    EXPECT_EQ(present({ 1, 4, 0, 0, 0, 0 }), "ABF");
    EXPECT_EQ(present({ 0, 2, 0, 0, 0, 0 }), "ADF");
    EXPECT_EQ(present({ 5, 2, 0, 0, 0, 0 }), "AEF");
}

} // namespace
