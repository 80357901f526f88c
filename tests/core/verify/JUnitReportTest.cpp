// The JUnit report stays well-formed XML whatever a plan names its steps or a failure says: text
// XML 1.0 cannot hold becomes U+FFFD, everything else comes back from a parser as written.
#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <ostream>
#include <string_view>

#include "verify/JUnitReport.h"

namespace {

using namespace std::string_view_literals;

// Writes reports with JUnitXml from difficult texts and reads them back with Qt's XML reader, so
// the check is on what a parser sees and not on how the text was escaped. Each table row gives a
// text and the form expected after parsing; the same text serves as suite name, case name, class
// name and message. Parse flattens the report into one ParsedCase per test case, in document
// order, which the test compares by index.
struct HostileCase {
    const char* name;
    QString text;
    QString parsed; // what a parser reads back
};

// GoogleTest picks this up to print the parameter, so a failure shows the case name and not the
// raw text.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// The code units as they are (fromUtf16 would take a leading U+FFFE for a byte order mark).
QString U(std::u16string_view s)
{
    // The length comes from the view, so a NUL inside the text, as in the Nul case, does not end
    // it.
    return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

// What a parser finds in the report: each test case's attributes and its child's message and text.
struct ParsedCase {
    QString name, className, childName, childMessage, childText;
};

std::vector<ParsedCase> Parse(const QByteArray& xml, QString* error)
{
    std::vector<ParsedCase> cases;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("testcase")) {
            cases.push_back({ reader.attributes().value(QLatin1String("name")).toString(),
                reader.attributes().value(QLatin1String("classname")).toString(), {}, {}, {} });
        } else if (!cases.empty() && reader.name() != QLatin1String("testcase")) {
            cases.back().childName = reader.name().toString();
            cases.back().childMessage = reader.attributes().value(QLatin1String("message")).toString();
            // Must come after the name and message are taken, since readElementText moves the
            // reader on to the child's end tag.
            cases.back().childText = reader.readElementText();
        }
    }
    // A parse error also ends the loop, because atEnd is then true, so it has to be asked for
    // here. Without an error the caller's string stays as it was.
    if (reader.hasError())
        *error = QStringLiteral("%1 at line %2").arg(reader.errorString()).arg(reader.lineNumber());
    return cases;
}

class JUnitHostileText : public ::testing::TestWithParam<HostileCase> { };

TEST_P(JUnitHostileText, ReportParsesWithEveryNameAndMessage)
{
    const HostileCase& c = GetParam();
    // One passed, one failed and one skipped case, in the order the checks by index below rely on.
    const std::vector<JUnitCase> cases = {
        { c.text, c.text, 0.5, true, false, QString() },
        { c.text, c.text, 0.5, false, false, c.text },
        { c.text, c.text, 0, false, true, c.text },
    };
    QString error;
    const QByteArray xml = JUnitXml(c.text, cases);
    const std::vector<ParsedCase> parsed = Parse(xml, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString() << "\n" << xml.toStdString();
    // Stops the test here if the number is wrong, since elements 0 to 2 are read below.
    ASSERT_EQ(parsed.size(), cases.size()) << xml.toStdString();
    for (const ParsedCase& p : parsed) {
        EXPECT_EQ(p.name, c.parsed);
        EXPECT_EQ(p.className, c.parsed);
    }
    EXPECT_TRUE(parsed[0].childName.isEmpty());
    EXPECT_EQ(parsed[1].childName, QStringLiteral("failure"));
    EXPECT_EQ(parsed[1].childText, c.parsed);
    // The attribute holds just the first line of a failure and the element text holds all of it:
    // "a\tb\nc" gives the message "a\tb".
    EXPECT_EQ(parsed[1].childMessage, c.parsed.section(QLatin1Char('\n'), 0, 0));
    EXPECT_EQ(parsed[2].childName, QStringLiteral("skipped"));
    // Here the whole text is in the attribute. A parser turns a raw tab or line break there into a
    // blank, so they come back only if written as character references.
    EXPECT_EQ(parsed[2].childMessage, c.parsed);
}

INSTANTIATE_TEST_SUITE_P(Table, JUnitHostileText,
    ::testing::Values(HostileCase { "LoneHighSurrogate", U(u"a\xD800z"sv), U(u"a\xFFFDz"sv) },
        HostileCase { "LoneLowSurrogate", U(u"a\xDC00z"sv), U(u"a\xFFFDz"sv) },
        HostileCase { "HighSurrogateLast", U(u"step \xDBFF"sv), U(u"step \xFFFD"sv) },
        HostileCase { "PairInWrongOrder", U(u"\xDC00\xD800"sv), U(u"\xFFFD\xFFFD"sv) },
        HostileCase { "Nul", U(u"a\0z"sv), U(u"a\xFFFDz"sv) },
        HostileCase { "ControlCharacters", U(u"\x01\x1b[31mred\x7f"sv), U(u"\xFFFD\xFFFD[31mred\x7f"sv) },
        HostileCase { "NonCharacters", U(u"\xFFFE-\xFFFF"sv), U(u"\xFFFD-\xFFFD"sv) },
        HostileCase { "PairOutsideTheBasicPlane", U(u"go \xD83D\xDE00"sv), U(u"go \xD83D\xDE00"sv) },
        HostileCase { "Markup", U(u"<a href=\"x\"> & 'y' ]]>"sv), U(u"<a href=\"x\"> & 'y' ]]>"sv) },
        HostileCase { "TabAndLineEnds", U(u"a\tb\nc"sv), U(u"a\tb\nc"sv) },
        HostileCase { "Empty", QString(), QString() }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
