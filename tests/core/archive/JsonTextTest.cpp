// The JSON text itself: the exact pretty layout, and documents that must be refused.
#include <gtest/gtest.h>

#include <random>

#include "ArchiveTestRecord.h"

namespace {

using Daziv::Archive;

// Pins the layout byte for byte: CRLF line ends, two spaces per level, numbers as JSON strings,
// and empty objects and lists closed on the line that opens them.
TEST(JsonWriter, PrettyLayoutIsExact)
{
    Daziv::JsonWriter writer;
    writer.m_bPretty = true;
    const std::string text = writer.Store([](Archive& ar) {
        ar.BeginObject("doc", false);
        std::string escaped = "q\"\\/\b\f\n\r\t\x01\x7f \xe4\xb8\xad";
        ar.Value("b", escaped);
        ar.BeginObject("list", true);
        for (unsigned char v : {1, 2}) {
            // The name "item" does not show up in the expected text, because list elements are
            // written without names.
            ar.BeginObject("item", false);
            ar.Value("value", v);
            ar.EndObject();
        }
        ar.EndObject();
        ar.BeginObject("none", false);
        ar.EndObject();
        ar.BeginObject("nothing", true);
        ar.EndObject();
        ar.EndObject();
    });
    const std::string expected =
        "{\r\n"
        "  \"doc\": {\r\n"
        "    \"b\": \"q\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0001\\u007f \xe4\xb8\xad\",\r\n"
        "    \"list\": [\r\n"
        "      {\r\n"
        "        \"value\": \"1\"\r\n"
        "      },\r\n"
        "      {\r\n"
        "        \"value\": \"2\"\r\n"
        "      }\r\n"
        "    ],\r\n"
        "    \"none\": {},\r\n"
        "    \"nothing\": []\r\n"
        "  }\r\n"
        "}\r\n";
    EXPECT_EQ(text, expected);
}

TEST(JsonWriter, CompactOutputHasNoLineBreaks)
{
    AllKinds r;
    const std::string text = WriteAllKinds(r, false);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    AllKinds back;
    // A fresh record already holds 12 in i, so without this the last check would pass even if
    // nothing had been read.
    back.i = 0;
    ASSERT_TRUE(ReadAllKinds(text, back));
    EXPECT_EQ(back.i, 12);
}

// Needs a depth of at least 1; with 0 the count of closing braces would wrap round to a huge size.
std::string Nested(int depth)
{
    // depth levels of objects in all: {"a":{"a":...{}...}}
    std::string text;
    for (int k = 1; k < depth; ++k)
        text += "{\"a\":";
    text += "{}";
    // The innermost "{}" closes itself, so one brace fewer is needed: depth 3 gives {"a":{"a":{}}}
    // with two braces added here.
    text += std::string(std::size_t(depth - 1), '}');
    return text;
}

// The outermost object counts as a level. The documents have no "rec" at all, which is no reason
// for a load to fail, so the nesting alone decides the result.
TEST(JsonReader, NestingUpToTheLimitIsRead)
{
    AllKinds r;
    EXPECT_TRUE(ReadAllKinds(Nested(Daziv::JsonReader::kMaxNesting), r));
    EXPECT_FALSE(ReadAllKinds(Nested(Daziv::JsonReader::kMaxNesting + 1), r));
}

// Reading ends at the brace that closes the top-level object, so the broken JSON after it neither
// fails the load nor changes the record.
TEST(JsonReader, TextAfterTheDocumentIsNotLookedAt)
{
    AllKinds r;
    ASSERT_TRUE(ReadAllKinds("{\"rec\": {\"i\": \"5\"}} trailing [[[[ garbage", r));
    EXPECT_EQ(r.i, 5);
}

TEST(JsonReader, LineFeedAndCrLfDocumentsReadAlike)
{
    AllKinds in;
    in.s = "line";
    in.u = 77;
    std::string crlf = WriteAllKinds(in);
    std::string lf;
    for (char c : crlf) {
        // The record's own strings contain no carriage return, so dropping them changes the layout
        // only.
        if (c != '\r')
            lf += c;
    }
    for (const std::string& text : {crlf, lf}) {
        AllKinds out;
        ASSERT_TRUE(ReadAllKinds(text, out));
        EXPECT_EQ(out.s, "line");
        EXPECT_EQ(out.u, 77u);
    }
}

struct BadCase {
    const char* what;
    std::string text;
};

// Found by GoogleTest through the argument's namespace; prints the short label instead of a text
// that may be megabytes long.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class JsonRefused : public ::testing::TestWithParam<BadCase> {};

// Several cases put a valid "i": "5" before the fault. A reader that filled members while still
// parsing would turn i from 12 into 5, and the comparison of the written texts, which covers every
// member at once, would show it.
TEST_P(JsonRefused, LoadFailsAndTheRecordIsUntouched)
{
    AllKinds r;
    const std::string before = WriteAllKinds(r);
    EXPECT_FALSE(ReadAllKinds(GetParam().text, r));
    EXPECT_EQ(WriteAllKinds(r), before);
}

// mt19937 gives the same sequence for a seed on every platform, so a failure can be repeated.
std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(generator() & 0xff);
    return bytes;
}

// Besides broken JSON there are well-formed documents the archive has no place for, such as a
// top-level array or a list element that is a number. Numbers like 1e999 follow the grammar but
// overflow a double, and they fail the whole load.
INSTANTIATE_TEST_SUITE_P(Archive, JsonRefused, ::testing::Values(
    BadCase{"empty", ""},
    BadCase{"white space", " \r\n\t "},
    BadCase{"unterminated", "{\"rec\": {\"i\": \"5\""},
    BadCase{"syntax error", "{\"rec\" {}}"},
    BadCase{"top-level array", "[{\"rec\": {\"i\": \"5\"}}]"},
    BadCase{"top-level number", "5"},
    BadCase{"top-level string", "\"rec\""},
    BadCase{"top-level null", "null"},
    BadCase{"array element that is a number", "{\"rec\": {\"i\": \"5\", \"list\": [{}, 1]}}"},
    BadCase{"array element that is an array", "{\"rec\": {\"i\": \"5\", \"list\": [[]]}}"},
    BadCase{"raw control character in a string", "{\"rec\": {\"s\": \"a\nb\"}}"},
    BadCase{"nesting one past the limit", Nested(Daziv::JsonReader::kMaxNesting + 1)},
    BadCase{"deep arrays", std::string(100000, '[') + std::string(100000, ']')},
    BadCase{"deep nesting inside a string-free prefix", "{\"rec\": " + std::string(5000, '[')},
    BadCase{"megabytes of random bytes", RandomBytes(4 * 1024 * 1024, 1)},
    BadCase{"megabytes of an open object", "{" + std::string(3 * 1024 * 1024, ' ')},
    BadCase{"number beyond the double range", "{\"rec\": {\"d\": 1e999}}"},
    BadCase{"negative number beyond the double range", "{\"rec\": {\"i\": -1e99999}}"},
    BadCase{"byte order mark", "\xef\xbb\xbf{\"rec\": {}}"}));

}  // namespace
