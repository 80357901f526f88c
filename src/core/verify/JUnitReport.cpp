/*
 * Turns a list of step results into a JUnit XML document. JUnitXml() goes through the cases twice:
 * first to add up counts and time, because these are attributes of the suite element and must be
 * written before its children, then to write the test cases. Names and messages pass through
 * XmlText() on the way to the writer.
 */
#include "verify/JUnitReport.h"

#include <QXmlStreamWriter>

namespace {

// XML 1.0 cannot hold control characters other than tab, LF and CR, U+FFFE, U+FFFF or a surrogate
// without its pair, all of which a step name from a plan (JSON "\ud800", "\u0001") can carry; the
// writer would leave the document malformed. Each becomes U+FFFD.
QString XmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is copied whole and i moves past its second half, which would otherwise be
        // replaced as a lone surrogate. The size check comes first so that text[i + 1] exists.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed = u == u'\t' || u == u'\n' || u == u'\r'
            || (u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF);
        out += allowed ? c : QChar(QChar::ReplacementCharacter);
    }
    return out;
}

} // namespace

QByteArray JUnitXml(const QString& suiteName, const std::vector<JUnitCase>& cases)
{
    int failures = 0, skipped = 0;
    double total = 0;
    for (const JUnitCase& c : cases) {
        // skipped wins over passed, so a skipped case is not a failure even with passed false. The
        // choice of child element below follows the same order, which keeps counts and elements in
        // agreement.
        failures += (!c.passed && !c.skipped) ? 1 : 0;
        skipped += c.skipped ? 1 : 0;
        total += c.seconds;
    }
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), XmlText(suiteName));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(cases.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("skipped"), QString::number(skipped));
    // The sum is rounded only here, so it can differ from the sum of the times shown: two cases of
    // 0.0004 s each show 0.000, the total 0.001.
    xml.writeAttribute(QStringLiteral("time"), QString::number(total, 'f', 3));
    for (const JUnitCase& c : cases) {
        xml.writeStartElement(QStringLiteral("testcase"));
        const QString message = XmlText(c.message);
        xml.writeAttribute(QStringLiteral("name"), XmlText(c.name));
        xml.writeAttribute(QStringLiteral("classname"), XmlText(c.className));
        xml.writeAttribute(QStringLiteral("time"), QString::number(c.seconds, 'f', 3));
        if (c.skipped) {
            xml.writeStartElement(QStringLiteral("skipped"));
            xml.writeAttribute(QStringLiteral("message"), message);
            xml.writeEndElement();
        } else if (!c.passed) {
            xml.writeStartElement(QStringLiteral("failure"));
            // The attribute takes just the first reason, as a short headline; the element's text
            // carries them all.
            xml.writeAttribute(QStringLiteral("message"), message.section(QLatin1Char('\n'), 0, 0));
            xml.writeCharacters(message);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}
