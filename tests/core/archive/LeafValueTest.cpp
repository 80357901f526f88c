// How leaf members are written as text and read back from it.
#include <gtest/gtest.h>
#include <picojson.h>

#include <cfloat>
#include <climits>

#include "ArchiveTestRecord.h"

namespace {

// The text the writer gives one member of a record, found through picojson alone.
std::string WrittenText(const AllKinds& r, const std::string& key)
{
    picojson::value doc;
    const std::string text = WriteAllKinds(r);
    const std::string error = picojson::parse(doc, text);
    EXPECT_TRUE(error.empty()) << error;
    // A key that is absent yields picojson's null value, which the string check below then
    // reports.
    const picojson::value& leaf = doc.get("rec").get(key);
    EXPECT_TRUE(leaf.is<std::string>()) << key << " is not written as a JSON string";
    // The function returns a value, so it cannot use an ASSERT macro to stop; the type is tested
    // again because get would be invalid on anything but a string.
    return leaf.is<std::string>() ? leaf.get<std::string>() : std::string();
}

// For numbers in text, leading white space and a plus sign are accepted and conversion ends at the
// first character that does not fit, so " \t-7xyz" gives -7. Text with no number, such as "abc" or
// "-", leaves the member as it was.
struct ReadCase {
    std::string key;
    std::string json;      // the JSON value under the key, as it appears in the document
    std::string expected;  // the member afterwards, as the writer writes it
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.key << " <- " << c.json; }

// Integers are converted in 32 bits first: "2147483648" leaves i at 12, and "3000000000" leaves l
// at 14 even where long is wider. Narrower members then keep the low bits: "70000" becomes 70000 -
// 65536 = 4464 in an unsigned short, and "200" becomes 200 - 256 = -56 in a char. An unsigned int
// takes "-1" as 4294967295.
class LeafRead : public ::testing::TestWithParam<ReadCase> {};

// A bool turns false for "0" and "false" and true for other text, the empty string included, while
// a bare null leaves an int alone. Text too long for the buffer is cut to leave room for the zero,
// so "abcdefgh" becomes "abcde".
TEST_P(LeafRead, TakesTheTextOrKeepsTheMember)
{
    const ReadCase& c = GetParam();
    AllKinds r;
    // The load has to succeed even when the value cannot be used; an unusable leaf is skipped and
    // is no error of the document.
    ASSERT_TRUE(ReadAllKinds("{\"rec\": {\"" + c.key + "\": " + c.json + "}}", r));
    // Compares the writer's text, not the member, so one string type serves every kind; a false
    // bool is expected as "0".
    EXPECT_EQ(WrittenText(r, c.key), c.expected);
}

// Initial members: s "keep", buffer "keep", d 1.5, f 2.5, u 11, i 12, ul 13, l 14, us 15, sh 16,
// uc 17, c 18, sc 19, b false.
INSTANTIATE_TEST_SUITE_P(Archive, LeafRead, ::testing::Values(
    ReadCase{"i", "\"42\"", "42"},
    ReadCase{"i", "\" \\t-7xyz\"", "-7"},
    ReadCase{"i", "\"+5\"", "5"},
    ReadCase{"i", "\"abc\"", "12"},
    ReadCase{"i", "\"\"", "12"},
    ReadCase{"i", "\"-\"", "12"},
    ReadCase{"i", "\"2147483648\"", "12"},
    ReadCase{"i", "\"-2147483648\"", "-2147483648"},
    ReadCase{"i", "\"99999999999999999999\"", "12"},
    ReadCase{"i", "1.5", "1"},
    ReadCase{"i", "true", "12"},
    ReadCase{"i", "null", "12"},
    ReadCase{"i", "1e20", "1"},  // JSON text "1e+20": the number ends at the "e"
    ReadCase{"l", "\"-5\"", "-5"},
    ReadCase{"l", "\"3000000000\"", "14"},
    ReadCase{"u", "\"4294967295\"", "4294967295"},
    ReadCase{"u", "\"4294967296\"", "11"},
    ReadCase{"u", "\"-1\"", "4294967295"},
    ReadCase{"u", "\"12ab\"", "12"},
    ReadCase{"u", "250", "250"},
    ReadCase{"ul", "\"4294967296\"", "13"},
    ReadCase{"us", "\"70000\"", "4464"},
    ReadCase{"us", "\"-1\"", "65535"},
    ReadCase{"sh", "\"40000\"", "-25536"},
    ReadCase{"uc", "\"200\"", "200"},
    ReadCase{"uc", "\"300\"", "44"},
    ReadCase{"c", "\"-1\"", "-1"},
    ReadCase{"c", "\"200\"", "-56"},
    ReadCase{"sc", "\"-128\"", "-128"},
    ReadCase{"b", "\"0\"", "0"},
    ReadCase{"b", "\"false\"", "0"},
    ReadCase{"b", "false", "0"},
    ReadCase{"b", "\"true\"", "1"},
    ReadCase{"b", "\"1\"", "1"},
    ReadCase{"b", "\"no\"", "1"},
    ReadCase{"b", "\"\"", "1"},
    ReadCase{"d", "\"2.25\"", "2.25"},
    ReadCase{"d", "\"  -1e3x\"", "-1000"},
    ReadCase{"d", "\"+0.5\"", "0.5"},
    ReadCase{"d", "\"x1\"", "1.5"},
    ReadCase{"d", "\"1e999\"", "1.5"},
    ReadCase{"f", "\"0.25\"", "0.25"},
    ReadCase{"f", "\"1e39\"", "2.5"},
    ReadCase{"s", "\"a/b \\\"q\\\" \\u4e2d\"", "a/b \"q\" \xe4\xb8\xad"},
    ReadCase{"s", "17", "17"},
    ReadCase{"buffer", "\"abcdefgh\"", "abcde"},
    ReadCase{"buffer", "\"ab\"", "ab"}));

struct WriteCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*set)(AllKinds&);
    std::string key;
    std::string expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class LeafWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(LeafWrite, WritesDecimalText)
{
    const WriteCase& c = GetParam();
    AllKinds r;
    c.set(r);
    EXPECT_EQ(WrittenText(r, c.key), c.expected);
}

// Doubles are written with six significant digits, so 1234567.0 comes out as 1.23457e+06 and loses
// its last digit. A buffer is written up to its first zero or, if it has none, up to its size:
// "abcdef" fills all six bytes and is written whole.
INSTANTIATE_TEST_SUITE_P(Archive, LeafWrite, ::testing::Values(
    WriteCase{"unsigned char is a number", [](AllKinds& r) { r.uc = 200; }, "uc", "200"},
    WriteCase{"char is signed", [](AllKinds& r) { r.c = -3; }, "c", "-3"},
    WriteCase{"signed char", [](AllKinds& r) { r.sc = -128; }, "sc", "-128"},
    WriteCase{"bool true", [](AllKinds& r) { r.b = true; }, "b", "1"},
    WriteCase{"bool false", [](AllKinds& r) { r.b = false; }, "b", "0"},
    WriteCase{"unsigned max", [](AllKinds& r) { r.u = UINT_MAX; }, "u", "4294967295"},
    WriteCase{"int min", [](AllKinds& r) { r.i = INT_MIN; }, "i", "-2147483648"},
    WriteCase{"short negative", [](AllKinds& r) { r.sh = -5; }, "sh", "-5"},
    WriteCase{"double six digits", [](AllKinds& r) { r.d = 1234567.0; }, "d", "1.23457e+06"},
    WriteCase{"double fraction", [](AllKinds& r) { r.d = 0.1; }, "d", "0.1"},
    WriteCase{"float widened", [](AllKinds& r) { r.f = 0.5f; }, "f", "0.5"},
    WriteCase{"buffer up to its zero", [](AllKinds& r) { std::memcpy(r.buffer, "ab\0cd", 6); }, "buffer", "ab"},
    WriteCase{"buffer without zero", [](AllKinds& r) { std::memcpy(r.buffer, "abcdef", 6); }, "buffer", "abcdef"},
    WriteCase{"string bytes as they stand", [](AllKinds& r) { r.s = "\xe4\xb8\xad/\\"; }, "s", "\xe4\xb8\xad/\\"}));

TEST(Archive, RoundTripGivesBackEveryMember)
{
    AllKinds in;
    in.s = "text \"with\" \\ / \n\t\x01 \xe4\xb8\xad";
    // Five letters and the zero fill the buffer exactly, so nothing is cut on reading.
    std::memcpy(in.buffer, "hello", 6);
    // This value and the float below need few digits, so the six that are written bring them back
    // exactly.
    in.d = -0.125;
    in.f = 3.75f;
    in.u = 4000000000u;
    in.i = -2000000000;
    // Above the signed 32-bit range but within the unsigned one; a value past 32 bits would not be
    // read back.
    in.ul = 4000000001ul;
    in.l = -2000000001l;
    in.us = 65535;
    in.sh = -32768;
    in.uc = 255;
    in.c = -128;
    in.sc = 127;
    in.b = true;

    AllKinds out;
    out.s.clear();
    ASSERT_TRUE(ReadAllKinds(WriteAllKinds(in), out));
    EXPECT_EQ(out.s, in.s);
    EXPECT_STREQ(out.buffer, in.buffer);
    EXPECT_EQ(out.d, in.d);
    EXPECT_EQ(out.f, in.f);
    EXPECT_EQ(out.u, in.u);
    EXPECT_EQ(out.i, in.i);
    EXPECT_EQ(out.ul, in.ul);
    EXPECT_EQ(out.l, in.l);
    EXPECT_EQ(out.us, in.us);
    EXPECT_EQ(out.sh, in.sh);
    EXPECT_EQ(out.uc, in.uc);
    EXPECT_EQ(out.c, in.c);
    EXPECT_EQ(out.sc, in.sc);
    EXPECT_EQ(out.b, in.b);
}

// Reading a leaf does not use it up, unlike entering an object, which moves on to the next one.
TEST(Archive, ReadingTheSameNameTwiceGivesTheSameText)
{
    int first = 0;
    int second = 0;
    Daziv::JsonReader reader;
    ASSERT_TRUE(reader.Load(R"({"rec": {"n": "7"}})", [&](Daziv::Archive& ar) {
        ar.BeginObject("rec", false);
        ar.Value("n", first);
        ar.Value("n", second);
        ar.EndObject();
    }));
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 7);
}

}  // namespace
