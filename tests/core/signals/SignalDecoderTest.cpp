// Decoding that the canmatrix comparison cannot show, computed by hand: frames shorter than their
// message, values outside their range, texts of negative raw values, J1939 parameter groups
// matched at any priority and source address, extended multiplexing.
#include <gtest/gtest.h>

#include "SignalTestSupport.h"

namespace {

const char* const kDatabase = R"(
BO_ 256 Short: 8 X
 SG_ Byte0 : 0|8@1+ (1,0) [0|0] "" X
 SG_ Bytes45 : 36|8@1+ (1,0) [0|0] "" X
 SG_ Byte4 : 39|8@0+ (1,0) [0|0] "" X
 SG_ Bytes67 : 48|16@1+ (1,0) [0|0] "" X

BO_ 257 Ranges: 8 X
 SG_ Limited : 0|8@1+ (1,0) [0|100] "" X
 SG_ Free : 8|8@1+ (1,0) [0|0] "" X
 SG_ Tenths : 16|8@1+ (0.1,0) [0|0.3] "" X
 SG_ Reversed : 24|8@1- (1,0) [5|-5] "" X

BO_ 258 Texts: 8 X
 SG_ Nibble : 0|4@1- (1,0) [0|0] "" X
 SG_ Wide : 0|64@1+ (1,0) [0|0] "" X

BO_ 32 ExtMux: 8 X
 SG_ A M : 0|4@1+ (1,0) [0|0] "" X
 SG_ B m1M : 8|4@1+ (1,0) [0|0] "" X
 SG_ C m2 : 16|8@1+ (1,0) [0|0] "" X
 SG_ D m0 : 24|8@1+ (1,0) [0|0] "" X
 SG_ E m4 : 32|8@1+ (1,0) [0|0] "" X
 SG_ F : 40|8@1+ (1,0) [0|0] "" X

VAL_ 258 Nibble -8 "Min" -1 "Err" 7 "Max" ;
VAL_ 258 Wide 18446744073709551615 "All ones" ;
SG_MUL_VAL_ 32 B A 1-1;
SG_MUL_VAL_ 32 C B 2-3;
SG_MUL_VAL_ 32 D A 0-0;
SG_MUL_VAL_ 32 E A 4-4, 5-6;
)";

struct DecodeCase {
    const char* name;
    uint32_t id;
    std::vector<uint8_t> data;
    const char* expected; // DescribeDecode: decode order, switches before what they select
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

const DecodeCase kCases[] = {
    // The frame's length decides which signals have a value.
    { "whole_frame", 256, { 1, 2, 3, 4, 0x50, 6, 7, 8 }, "Byte0=1 Bytes45=101 Byte4=80 Bytes67=2055" },
    { "four_bits_in_a_missing_byte_give_no_value", 256, { 1, 2, 3, 4, 0x50 }, "Byte0=1 Byte4=80" },
    { "six_bytes_hold_bytes_4_and_5", 256, { 1, 2, 3, 4, 0x50, 6 }, "Byte0=1 Bytes45=101 Byte4=80" },
    { "no_data", 256, {}, "" },
    // Out of range only where the range says something (minimum < maximum).
    { "inside_range", 257, { 100, 255, 2, 0 }, "Limited=100 Free=255 Tenths=0.20000000000000001 Reversed=0" },
    { "above_range", 257, { 101, 0, 0, 0x80 }, "Limited=101 (out of range) Free=0 Tenths=0 Reversed=-128" },
    // 3 * 0.1 is 0.30000000000000004 in doubles: rounding at the limit is not out of range.
    { "rounding_at_the_limit", 257, { 0, 0, 3, 0 },
        "Limited=0 Free=0 Tenths=0.30000000000000004 Reversed=0" },
    { "just_above_a_scaled_limit", 257, { 0, 0, 4, 0 },
        "Limited=0 Free=0 Tenths=0.40000000000000002 (out of range) Reversed=0" },
    // Texts of negative raw values; a 64-bit unsigned value above INT64_MAX.
    { "text_of_minus_one", 258, { 0x0F, 0, 0, 0, 0, 0, 0, 0 }, "Nibble=-1 [Err] Wide=15" },
    { "text_of_the_smallest", 258, { 0x08, 0, 0, 0, 0, 0, 0, 0 }, "Nibble=-8 [Min] Wide=8" },
    { "text_of_the_largest", 258, { 0x07, 0, 0, 0, 0, 0, 0, 0 }, "Nibble=7 [Max] Wide=7" },
    { "no_text", 258, { 0x03, 0, 0, 0, 0, 0, 0, 0 }, "Nibble=3 Wide=3" },
    { "text_of_all_ones", 258, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF },
        "Nibble=-1 [Err] Wide=1.8446744073709552e+19 [All ones]" },
    // Extended multiplexing: A selects B (1), D (0) and E (4, 5-6); B, itself selected, selects C (2-3).
    { "switch_selects_a_switch_that_selects", 32, { 0x01, 0x02, 0xAA, 0xBB, 0xCC, 0xDD },
        "A=1 F=221 B=2 C=170" },
    { "second_switch_upper_end", 32, { 0x01, 0x13, 0xAA, 0xBB, 0xCC, 0xDD }, "A=1 F=221 B=3 C=170" },
    { "second_switch_outside_its_ranges", 32, { 0x01, 0x05, 0xAA, 0xBB, 0xCC, 0xDD }, "A=1 F=221 B=5" },
    { "first_switch_zero", 32, { 0x00, 0x02, 0xAA, 0xBB, 0xCC, 0xDD }, "A=0 F=221 D=187" },
    { "first_range_of_two", 32, { 0x14, 0x02, 0xAA, 0xBB, 0xCC, 0xDD }, "A=4 F=221 E=204" },
    { "second_range_of_two", 32, { 0x06, 0x02, 0xAA, 0xBB, 0xCC, 0xDD }, "A=6 F=221 E=204" },
    { "nothing_selected", 32, { 0x03, 0x02, 0xAA, 0xBB, 0xCC, 0xDD }, "A=3 F=221" },
    // A switch the frame is too short for selects nothing.
    { "switch_missing_from_the_frame", 32, { 0x01 }, "A=1" },
};

class HandDecode : public ::testing::TestWithParam<DecodeCase> { };

TEST_P(HandDecode, GivesTheValuesComputedByHand)
{
    static const auto db = CleanDatabase(kDatabase);
    ASSERT_TRUE(db);
    const DecodeCase& c = GetParam();
    const MessageDef* m = db->Find(c.id, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(DescribeDecode(*m, c.data), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandDecode, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(SignalDecoder, ASmallBufferGetsTheFirstValues)
{
    const auto db = CleanDatabase(kDatabase);
    const MessageDef* m = db->Find(256, false);
    const uint8_t data[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    DecodedSignal out[2];
    ASSERT_EQ(DecodeSignals(*m, data, 8, out), 2u);
    EXPECT_EQ(out[0].signal, 0u);
    EXPECT_EQ(out[1].signal, 1u);
}

// --- J1939 -----------------------------------------------------------------------------------

// EEC1-like: 0x18FEF100 (priority 6, PDU format 0xFE >= 240: broadcast, PGN 0xFEF1, source 0x00).
// A request-like PDU1 group: 0x18EA00FE (PDU format 0xEA < 240: byte 1 is a destination, PGN 0xEA00).
const char* const kJ1939 = R"(
BO_ 2566844672 Broadcast: 8 X
 SG_ Value : 0|16@1+ (1,0) [0|0] "" X
BO_ 2565472510 ToOne: 3 X
 SG_ Pgn : 0|24@1+ (1,0) [0|0] "" X
BO_ 256 Plain: 8 X
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BA_DEF_DEF_ "VFrameFormat" "J1939PG";
)";

struct J1939Case {
    const char* name;
    uint32_t id;
    bool extended;
    const char* message; // nullptr: no match
    uint8_t source;
};

void PrintTo(const J1939Case& c, std::ostream* os)
{
    *os << c.name;
}

const J1939Case kJ1939Cases[] = {
    { "exact_identifier", 0x18FEF100, true, "Broadcast", 0x00 },
    { "other_priority_and_source", 0x0CFEF117, true, "Broadcast", 0x17 },
    { "lowest_priority", 0x1CFEF1FE, true, "Broadcast", 0xFE },
    { "pdu1_other_destination", 0x18EA21FE, true, "ToOne", 0xFE },
    { "pdu1_other_destination_and_source", 0x14EA3301, true, "ToOne", 0x01 },
    { "other_group_extension", 0x18FEF200, true, nullptr, 0 },
    { "data_page_set", 0x19FEF100, true, nullptr, 0 },
    { "standard_frame_of_the_same_number", 0x100, false, "Plain", 0 },
    { "extended_frame_of_a_standard_number", 0x100, true, nullptr, 0 },
};

class J1939Match : public ::testing::TestWithParam<J1939Case> { };

TEST_P(J1939Match, FindsTheParameterGroupAtAnyPriorityAndSource)
{
    static const auto db = CleanDatabase(kJ1939);
    ASSERT_TRUE(db);
    const J1939Case& c = GetParam();
    const MessageDef* m = db->Find(c.id, c.extended);
    if (!c.message) {
        EXPECT_EQ(m, nullptr) << m->name;
        return;
    }
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, c.message);
    if (c.extended) {
        EXPECT_EQ(J1939SourceAddress(c.id), c.source);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, J1939Match, ::testing::ValuesIn(kJ1939Cases),
    [](const ::testing::TestParamInfo<J1939Case>& info) { return std::string(info.param.name); });

TEST(J1939, ParameterGroupNumbers)
{
    EXPECT_EQ(J1939Pgn(0x18FEF100), 0xFEF1u);
    EXPECT_EQ(J1939Pgn(0x0CF00400), 0xF004u); // EEC1 as J1939-71 numbers it: 61444
    EXPECT_EQ(J1939Pgn(0x18EA21FE), 0xEA00u);
    EXPECT_EQ(J1939Pgn(0x02EF1200), 0x2EF00u); // extended data page 1, PDU1 to address 0x12
}

TEST(J1939, WithoutTheFrameFormatOnlyExactIdentifiersMatch)
{
    const auto db = CleanDatabase("BO_ 2566844672 Broadcast: 8 X\n");
    ASSERT_TRUE(db);
    EXPECT_NE(db->Find(0x18FEF100, true), nullptr);
    EXPECT_EQ(db->Find(0x0CFEF117, true), nullptr);
}

} // namespace
