// Texts of documents made on Chinese Windows: telling them from UTF-8, converting them with either
// converter, and reading and writing them through the archive with their bytes intact.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "CodePageSamples.h"
#include "persist/archive/JsonReader.h"
#include "persist/archive/JsonWriter.h"
#include "persist/archive/TextEncoding.h"

namespace {

using Daziv::Gb18030Converter;

// Used in the generated test names, where GoogleTest accepts only letters, digits and underscores.
const char* ConverterName(Gb18030Converter c) { return c == Gb18030Converter::Qt ? "Qt" : "iconv"; }

struct BadBytes {
    const char* name;
    std::string_view bytes;
    std::string_view utf8;
};

void PrintTo(const BadBytes& b, std::ostream* os) { *os << b.name; }

} // namespace

namespace Daziv {
// Has to stand in Daziv, the enum's own namespace, because GoogleTest finds PrintTo by
// argument-dependent lookup.
void PrintTo(Gb18030Converter c, std::ostream* os) { *os << ConverterName(c); }
} // namespace Daziv

namespace {

void SkipUnlessAvailable(Gb18030Converter c)
{
    if (c == Gb18030Converter::Qt && !Daziv::QtKnowsGb18030())
        GTEST_SKIP() << "this Qt build has no GB18030 converter; iconv stands in";
}

class Gb18030Conversion : public ::testing::TestWithParam<std::tuple<CodePageSample, Gb18030Converter>> {};

// Checks both directions from the same pair, so each sample must convert without loss either way.
TEST_P(Gb18030Conversion, BothWays)
{
    const auto& [sample, converter] = GetParam();
    SkipUnlessAvailable(converter);
    EXPECT_EQ(Daziv::Gb18030ToUtf8(sample.gb18030, converter), sample.utf8);
    EXPECT_EQ(Daziv::Utf8ToGb18030(sample.utf8, converter), sample.gb18030);
}

// Pairs each sample with both converters, which are thereby held to the same results.
INSTANTIATE_TEST_SUITE_P(Samples, Gb18030Conversion,
                         ::testing::Combine(::testing::ValuesIn(kCodePageSamples),
                                            ::testing::Values(Gb18030Converter::Qt, Gb18030Converter::Iconv)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                 + ConverterName(std::get<1>(info.param));
                         });

class Gb18030BadBytes : public ::testing::TestWithParam<std::tuple<BadBytes, Gb18030Converter>> {};

// Both converters have to agree on how many bytes one replacement character stands for, not merely
// on reporting the fault.
TEST_P(Gb18030BadBytes, BecomeReplacementCharacters)
{
    const auto& [bad, converter] = GetParam();
    SkipUnlessAvailable(converter);
    EXPECT_EQ(Daziv::Gb18030ToUtf8(bad.bytes, converter), bad.utf8);
}

// EF BF BD is U+FFFD in UTF-8. In the last case 81 30 81 starts a four-byte form but lacks its
// fourth byte, so only the first 81 is replaced, "0" is kept as a character and the final 81 is
// replaced in turn. Literals are split before digits because a hex escape would otherwise swallow
// them.
const BadBytes kBadBytes[] = {
    {"lone_0x80", "\x80", "\xEF\xBF\xBD"},
    {"lone_0xFF", "x\xFFy", "x\xEF\xBF\xBDy"},
    {"cut_off_at_the_end", "a\xB2", "a\xEF\xBF\xBD"},
    // "\xB2\x31" begins a four-byte form; the digits after the cut-off lead byte are characters.
    {"cut_off_before_digits", "ab\xB2" "12", "ab\xEF\xBF\xBD" "12"},
    {"cut_off_twice", "\x81\x30\x81", "\xEF\xBF\xBD" "0" "\xEF\xBF\xBD"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Gb18030BadBytes,
                         ::testing::Combine(::testing::ValuesIn(kBadBytes),
                                            ::testing::Values(Gb18030Converter::Qt, Gb18030Converter::Iconv)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                 + ConverterName(std::get<1>(info.param));
                         });

// GB18030 is the fallback for whatever fails the UTF-8 check, so text that is valid as both, such
// as plain ASCII, counts as UTF-8. The strict cases matter here: C0 AF spells "/" in two bytes, ED
// A0 80 would be U+D800, and F4 90 80 80 would be U+110000.
TEST(TextEncoding, DocumentsThatAreNotUtf8AreGb18030)
{
    struct Case {
        const char* what;
        std::string_view bytes;
        bool utf8;
    };
    const std::vector<Case> cases{
        {"empty", "", true},
        {"ascii", "{\"a\": \"b\"}", true},
        {"utf-8 chinese", "测试 中文", true},
        {"utf-8 outside the BMP", "😀", true},
        {"gbk chinese", kProjectName.gb18030, false},
        {"gbk with a backslash byte", kBackslashTrail.gb18030, false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut-off sequence", "\xE4\xB8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Daziv::IsValidUtf8(c.bytes), c.utf8);
        EXPECT_EQ(Daziv::DetectTextEncoding(c.bytes),
                  c.utf8 ? Daziv::TextEncoding::Utf8 : Daziv::TextEncoding::Gb18030);
    }
}

// A one-member document as the writer lays it out, with the member's text as stored bytes.
std::string Document(std::string_view storedText)
{
    std::string escaped;
    for (const char c : storedText) {
        // The second byte of a GBK character can be 0x5C, the same as a backslash, and it is
        // doubled like any other. Nothing else is escaped here, so the samples must not contain
        // quotes, slashes or control characters, which the writer would escape too.
        if (c == '\\')
            escaped += '\\';  // the writer escapes every backslash byte
        escaped += c;
    }
    return "{\r\n  \"doc\": {\r\n    \"name\": \"" + escaped + "\"\r\n  }\r\n}\r\n";
}

TEST(TextEncoding, ArchiveReadsGbkTextsAsUtf8AndWritesThemBackByteForByte)
{
    for (const CodePageSample& sample : kCodePageSamples) {
        SCOPED_TRACE(sample.name);
        const std::string stored = Document(sample.gb18030);
        std::string name = "unchanged";
        // Serves the reader and both writers through the same variable: Load fills name with
        // UTF-8, and the writers start from that.
        auto persist = [&name](Daziv::Archive& ar) {
            ar.BeginObject("doc", false);
            ar.Value("name", name);
            ar.EndObject();
        };
        Daziv::JsonReader reader;
        ASSERT_TRUE(reader.Load(stored, persist));
        EXPECT_EQ(name, sample.utf8);
        // A sample with the same bytes in both encodings is pure ASCII, which is detected as
        // UTF-8.
        const bool ascii = sample.gb18030 == sample.utf8;
        EXPECT_EQ(reader.Encoding(), ascii ? Daziv::TextEncoding::Utf8 : Daziv::TextEncoding::Gb18030);

        Daziv::JsonWriter writer;
        // The writer does not know what was read. The encoding must be handed over before Store,
        // or the text would come out as UTF-8, as it does from utf8Writer below.
        writer.m_encoding = reader.Encoding();
        EXPECT_EQ(writer.Store(persist), stored);
        Daziv::JsonWriter utf8Writer;
        EXPECT_EQ(utf8Writer.Store(persist), Document(sample.utf8)) << "a UTF-8 document holds UTF-8";
    }
}

} // namespace
