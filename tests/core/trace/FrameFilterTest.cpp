// Filter texts and the frames they let through: identifier ranges, masks and single values, data
// bytes a frame contains, direction and frame type; texts that cannot be read give a reason and
// filter nothing.
#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>
#include <string>
#include <vector>

#include "trace/FrameFilter.h"

namespace {

// The last two fields are read according to the kind: first and last identifier here, both
// inclusive, but value and mask in Mask.
IdentifierTerm Range(uint32_t low, uint32_t high)
{
    return { IdentifierTerm::kRange, low, high };
}
IdentifierTerm Mask(uint32_t value, uint32_t mask)
{
    return { IdentifierTerm::kMask, value, mask };
}

// Builds a frame whose nLen is the number of bytes given. With remote set, bytes and length are
// still filled in, so RemoteFrameHasNoData proves that the filter ignores them rather than finding
// nothing there.
CanFrame Frame(
    bool send, bool extended, uint32_t id, std::initializer_list<uint8_t> data, bool remote = false)
{
    CanFrame f;
    f.bSend = send;
    f.bExtended = extended;
    f.bRemote = remote;
    // Most significant byte first: 0x18FF0102 is stored as 18, FF, 01, 02.
    f.byId[0] = uint8_t(id >> 24);
    f.byId[1] = uint8_t(id >> 16);
    f.byId[2] = uint8_t(id >> 8);
    f.byId[3] = uint8_t(id);
    f.nLen = uint8_t(data.size());
    int i = 0;
    for (uint8_t b : data)
        f.byData[i++] = b;
    return f;
}

// ---------------------------------------------------------------------------------------------
struct IdTextCase {
    const char* name;
    const char16_t* text;
    std::vector<IdentifierTerm> terms; // when the text is good
    const char16_t* error; // the reason, when it is not (nullptr: good)
};

void PrintTo(const IdTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdentifierTextTest : public ::testing::TestWithParam<IdTextCase> { };

TEST_P(IdentifierTextTest, ParsesOrSaysWhy)
{
    const IdTextCase& c = GetParam();
    const IdentifierListResult r = ParseIdentifierList(QString::fromUtf16(c.text));
    // The error pointer chooses the branch. For a bad text the exact reason is compared and the
    // terms must be empty, so in "1, 2, 3-" the two good terms before the unfinished range are
    // dropped as well.
    if (c.error) {
        EXPECT_EQ(r.error, QString::fromUtf16(c.error));
        EXPECT_TRUE(r.terms.empty()) << "a bad text gives no terms";
    } else {
        // Qt compares null and empty strings as equal, so either counts as no error.
        EXPECT_EQ(r.error, QString());
        EXPECT_EQ(r.terms, c.terms);
    }
}

// A single value becomes a range with equal ends. A blank separates values, as in "10 20", but is
// skipped next to an operator, so " 100 - 1ff " is one range. The eight-digit limit counts from
// the first non-zero digit: "000000001FF" is accepted as 1FF, "123456789" is not. Character
// positions in the errors start at 1 and run over the whole text, which puts the * of "100-1FF,
// 2*" at 11.
INSTANTIATE_TEST_SUITE_P(Texts, IdentifierTextTest,
    ::testing::Values(IdTextCase { "Empty", u"", {}, nullptr },
        IdTextCase { "OnlyBlanksAndCommas", u" , ,", {}, nullptr },
        IdTextCase { "SingleValue", u"7FF", { Range(0x7FF, 0x7FF) }, nullptr },
        IdTextCase { "RangeAndMaskFromTheExample", u"100-1FF, 18FF0000/FFFF0000",
            { Range(0x100, 0x1FF), Mask(0x18FF0000, 0xFFFF0000) }, nullptr },
        IdTextCase { "BlanksAroundOperators", u" 100 - 1ff ,  0x18ff0000 / 0xffff0000 ",
            { Range(0x100, 0x1FF), Mask(0x18FF0000, 0xFFFF0000) }, nullptr },
        IdTextCase { "BlankSeparatesTerms", u"10 20", { Range(0x10, 0x10), Range(0x20, 0x20) }, nullptr },
        IdTextCase {
            "FullWidthCommaAndSemicolon", u"1，2；3", { Range(1, 1), Range(2, 2), Range(3, 3) }, nullptr },
        IdTextCase { "TrailingCommaWhileTyping", u"100,", { Range(0x100, 0x100) }, nullptr },
        IdTextCase { "LeadingZerosDoNotCountAsDigits", u"000000001FF", { Range(0x1FF, 0x1FF) }, nullptr },
        IdTextCase { "LargestIdentifier", u"0-FFFFFFFF", { Range(0, 0xFFFFFFFF) }, nullptr },
        IdTextCase { "LetterThatIsNotHex", u"12G", {}, u"第3个字符“G”不是十六进制数字" },
        IdTextCase { "StrayCharacter", u"100-1FF, 2*", {}, u"第11个字符“*”不是十六进制数字" },
        IdTextCase { "NineDigits", u"123456789", {}, u"“123456789”超过8位十六进制数字" },
        IdTextCase { "RangeWithoutEnd", u"100-", {}, u"“100-”缺少范围的终点" },
        IdTextCase { "RangeWithoutStart", u"-1FF", {}, u"“-”前缺少范围的起点" },
        IdTextCase { "RangeBackwards", u"1FF-100", {}, u"范围“1FF-100”的起点大于终点" },
        IdTextCase { "MaskMissing", u"18FF0000/", {}, u"“18FF0000/”缺少掩码" },
        IdTextCase { "MaskWithoutValue", u"/FF", {}, u"“/”前缺少帧ID" },
        IdTextCase { "TwoOperators", u"1-2-3", {}, u"“1-2”后多了“-”" },
        IdTextCase { "PrefixWithoutDigits", u"0x", {}, u"“0x”后缺少数字" },
        IdTextCase { "BadTermAfterGoodOnes", u"1, 2, 3-", {}, u"“3-”缺少范围的终点" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
struct DataTextCase {
    const char* name;
    const char16_t* text;
    std::vector<uint8_t> bytes;
    const char16_t* error;
};

void PrintTo(const DataTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataTextTest : public ::testing::TestWithParam<DataTextCase> { };

TEST_P(DataTextTest, ParsesOrSaysWhy)
{
    const DataTextCase& c = GetParam();
    const DataBytesResult r = ParseDataBytes(QString::fromUtf16(c.text));
    EXPECT_EQ(r.error, c.error ? QString::fromUtf16(c.error) : QString());
    // Compared for bad texts too: "11 223" must give no bytes at all, not the 11 that comes before
    // the odd group.
    EXPECT_EQ(r.bytes, c.bytes);
}

// Blanks split the text into groups, and a group must have an even number of digits, so "11 223"
// fails on 223 alone. The limit of eight bytes, the most a classic CAN frame carries, applies to
// the whole text.
INSTANTIATE_TEST_SUITE_P(Texts, DataTextTest,
    ::testing::Values(DataTextCase { "Empty", u"  ", {}, nullptr },
        DataTextCase { "SpacedBytes", u"11 22 aB", { 0x11, 0x22, 0xAB }, nullptr },
        DataTextCase { "RunTogether", u"112233", { 0x11, 0x22, 0x33 }, nullptr },
        DataTextCase { "WithPrefix", u"0x1122", { 0x11, 0x22 }, nullptr },
        DataTextCase { "EightBytes", u"0102030405060708", { 1, 2, 3, 4, 5, 6, 7, 8 }, nullptr },
        DataTextCase { "OddDigits", u"11 223", {}, u"“223”的位数为奇数：每个字节写两位" },
        DataTextCase { "NineBytes", u"01 02 03 04 05 06 07 08 09", {}, u"数据最多8个字节" },
        DataTextCase { "NotHex", u"11 zz", {}, u"第4个字符“z”不是十六进制数字" },
        DataTextCase { "RangeIsNotData", u"11-22", {}, u"第3个字符“-”不是十六进制数字" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
struct MatchCase {
    const char* name;
    FilterTexts texts;
    CanFrame frame;
    bool shown;
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class FilterMatchTest : public ::testing::TestWithParam<MatchCase> { };

TEST_P(FilterMatchTest, ShowsOrHides)
{
    // Build errors are not checked here, since two cases use unreadable texts on purpose and
    // expect the frame to be shown.
    const FilterBuild build = BuildFilter(GetParam().texts);
    EXPECT_EQ(build.filter.Matches(GetParam().frame), GetParam().shown);
}

// Ids, Data and Kind each fill in their own part of the texts and leave the rest at its defaults,
// so a hidden frame can be traced to that part.
FilterTexts Ids(const char16_t* text)
{
    FilterTexts t;
    t.identifiers = QString::fromUtf16(text);
    return t;
}

FilterTexts Data(const char16_t* text)
{
    FilterTexts t;
    t.data = QString::fromUtf16(text);
    return t;
}

FilterTexts Kind(DirectionChoice direction, FrameTypeChoice type)
{
    FilterTexts t;
    t.direction = direction;
    t.type = type;
    return t;
}

const auto kRecv = DirectionChoice::kReceive;
const auto kSend = DirectionChoice::kSend;
const auto kAnyDir = DirectionChoice::kAny;
const auto kStd = FrameTypeChoice::kStandard;
const auto kExt = FrameTypeChoice::kExtended;
const auto kAnyType = FrameTypeChoice::kAny;

// Both ends of a range match, and one matching term is enough: 0x18FFABCD lies outside 100-1FF but
// passes the mask. A mask compares the bits it has set: 0x18FE0102 & 0xFFFF0000 is 0x18FE0000, not
// 0x18FF0000, so that frame is hidden. Data must appear in the given order within the frame's
// length, so 22 33 is found in 11 22 33 44 and 33 22 is not.
INSTANTIATE_TEST_SUITE_P(Frames, FilterMatchTest,
    ::testing::Values(MatchCase { "NoFilterShowsAll", FilterTexts {}, Frame(false, false, 1, {}), true },
        MatchCase { "RangeLowEndIn", Ids(u"100-1FF"), Frame(false, false, 0x100, {}), true },
        MatchCase { "RangeHighEndIn", Ids(u"100-1FF"), Frame(false, false, 0x1FF, {}), true },
        MatchCase { "RangeAboveOut", Ids(u"100-1FF"), Frame(false, false, 0x200, {}), false },
        MatchCase { "MaskMatches", Ids(u"18FF0000/FFFF0000"), Frame(false, true, 0x18FF0102, {}), true },
        MatchCase {
            "MaskDiffersInMaskedBits", Ids(u"18FF0000/FFFF0000"), Frame(false, true, 0x18FE0102, {}), false },
        MatchCase {
            "AnyTermMatches", Ids(u"100-1FF, 18FF0000/FFFF0000"), Frame(false, true, 0x18FFABCD, {}), true },
        MatchCase {
            "DataInTheMiddle", Data(u"22 33"), Frame(false, false, 1, { 0x11, 0x22, 0x33, 0x44 }), true },
        MatchCase {
            "DataInOtherOrder", Data(u"33 22"), Frame(false, false, 1, { 0x11, 0x22, 0x33, 0x44 }), false },
        MatchCase { "DataPastTheLengthIsNotSeen", Data(u"00"), Frame(false, false, 1, { 0x11 }), false },
        MatchCase { "RemoteFrameHasNoData", Data(u"11"), Frame(false, false, 1, { 0x11 }, true), false },
        MatchCase { "ReceivedOnly", Kind(kRecv, kAnyType), Frame(true, false, 1, {}), false },
        MatchCase { "SentOnly", Kind(kSend, kAnyType), Frame(true, false, 1, {}), true },
        MatchCase { "ExtendedOnly", Kind(kAnyDir, kExt), Frame(false, false, 1, {}), false },
        MatchCase { "StandardOnly", Kind(kAnyDir, kStd), Frame(false, false, 1, {}), true },
        MatchCase { "BadIdentifierTextFiltersNothing", Ids(u"100-"), Frame(false, false, 0x555, {}), true },
        MatchCase { "BadDataTextFiltersNothing", Data(u"1"), Frame(false, false, 1, { 0x22 }), true }),
    [](const auto& info) { return std::string(info.param.name); });

// Criteria are read and reported separately: the backwards range gives an error and no terms,
// while direction and data go on filtering.
TEST(FilterBuild, BadTextSaysWhyAndTheOtherCriteriaStillApply)
{
    FilterTexts texts;
    texts.direction = DirectionChoice::kReceive;
    texts.identifiers = QStringLiteral("1FF-100");
    texts.data = QStringLiteral("11");
    const FilterBuild build = BuildFilter(texts);
    EXPECT_EQ(build.identifierError, QStringLiteral("范围“1FF-100”的起点大于终点"));
    EXPECT_EQ(build.dataError, QString());
    EXPECT_TRUE(build.filter.identifiers.empty());
    EXPECT_TRUE(build.filter.IsActive());
    // 0x7FF lies outside 100 to 1FF and still passes, because the refused identifier text adds no
    // restriction.
    EXPECT_TRUE(build.filter.Matches(Frame(false, false, 0x7FF, { 0x11 })));
    // Differs from the frame above in direction alone, and the next one in its data byte alone, so
    // a failure points to one criterion.
    EXPECT_FALSE(build.filter.Matches(Frame(true, false, 0x7FF, { 0x11 }))) << "direction still applies";
    EXPECT_FALSE(build.filter.Matches(Frame(false, false, 0x7FF, { 0x12 }))) << "data still applies";
}

// "zz" is not hexadecimal and "123" has an odd number of digits, so both texts give a reason and
// no criterion is left. Matching frames could not show this, as a filter that lets everything
// through looks the same whether active or not; hence the check of IsActive.
TEST(FilterBuild, OnlyBadTextsLeaveTheFilterInactive)
{
    FilterTexts texts;
    texts.identifiers = QStringLiteral("zz");
    texts.data = QStringLiteral("123");
    const FilterBuild build = BuildFilter(texts);
    EXPECT_FALSE(build.identifierError.isEmpty());
    EXPECT_FALSE(build.dataError.isEmpty());
    EXPECT_FALSE(build.filter.IsActive()) << "the list needs no index of its own";
}

} // namespace
