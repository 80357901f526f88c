/*
 * Turns the filter bar's texts into criteria and tests frames against them. ParseIdentifierList
 * splits its text with Tokenise and then reads the tokens, while ParseDataBytes scans its text
 * directly; both take their numbers from ReadNumber. Failure travels as a non-empty error string,
 * and these two parsers then return no partial result. BuildFilter runs them and
 * ParseMessageFilter, and stores what was read in a FrameFilter, whose Matches tests one frame.
 */
#include "trace/FrameFilter.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Returns -1 for anything but ASCII hexadecimal digits; callers use the sign as their digit test.
// A full-width digit is refused too.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool IsSeparator(QChar c)
{
    // Full-width punctuation too: a Chinese input method types "，" and "；".
    return c == u',' || c == u';' || c == u'，' || c == u'；';
}

// `at` counts from 0 and must lie inside the text; the message counts from 1, so the G of "12G" is
// character 3.
QString BadCharacter(const QString& text, qsizetype at)
{
    return QCoreApplication::translate("FrameFilter", "第%1个字符“%2”不是十六进制数字").arg(at + 1).arg(text.at(at));
}

// A run of hexadecimal digits, optionally after 0x. `spelled` is the text as typed.
struct Number {
    // Keeps the 0x prefix, so messages quote what was typed; only `digits` goes into the value.
    QString spelled;
    QString digits;
};

// Reads a number at text[at]. On success moves `at` past it; on failure returns the reason.
QString ReadNumber(const QString& text, qsizetype& at, Number& out)
{
    const qsizetype start = at;
    // The size test comes before the look at the next character, so a lone "0" at the end of the
    // text is read as a number.
    if (text.at(at) == u'0' && at + 1 < text.size() && (text.at(at + 1) == u'x' || text.at(at + 1) == u'X'))
        at += 2;
    const qsizetype digitsStart = at;
    while (at < text.size() && HexValue(text.at(at)) >= 0)
        ++at;
    out.spelled = text.mid(start, at - start);
    out.digits = text.mid(digitsStart, at - digitsStart);
    // Callers start at a digit, so this happens only after a prefix: "0xG" blames the G, a bare
    // "0x" reports missing digits.
    if (out.digits.isEmpty())
        return at < text.size() && !text.at(at).isSpace() ? BadCharacter(text, at)
                                                          : QCoreApplication::translate("FrameFilter", "“%1”后缺少数字").arg(out.spelled);
    return {};
}

// Identifier value of a number; false when it has more than eight significant digits.
bool IdentifierValue(const Number& n, uint32_t& value)
{
    qsizetype first = 0;
    // Stops before the last digit, so "000" keeps one zero, and "0000000001FF" has three
    // significant digits and is accepted.
    while (first + 1 < n.digits.size() && n.digits.at(first) == u'0')
        ++first;
    if (n.digits.size() - first > 8)
        return false;
    value = 0;
    // Each digit adds four bits, so the limit of eight exactly fills the 32: 1FF grows as 1, 1F,
    // 1FF.
    for (qsizetype i = first; i < n.digits.size(); ++i)
        value = (value << 4) | uint32_t(HexValue(n.digits.at(i)));
    return true;
}

struct Token {
    enum Kind { kNumber, kRange, kMask, kSeparator } kind;
    Number number; // kNumber
};

// Returns the reason for the first character that fits no token, or an empty string. Blanks give
// no token, so "100 - 1FF" and "100-1FF" both become number, range, number. After an error,
// `tokens` may hold what came before it.
QString Tokenise(const QString& text, std::vector<Token>& tokens)
{
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c.isSpace()) {
            ++at;
        } else if (IsSeparator(c)) {
            tokens.push_back({ Token::kSeparator, {} });
            ++at;
        } else if (c == u'-') {
            tokens.push_back({ Token::kRange, {} });
            ++at;
        } else if (c == u'/') {
            tokens.push_back({ Token::kMask, {} });
            ++at;
        } else if (HexValue(c) >= 0) {
            Token t { Token::kNumber, {} };
            const QString error = ReadNumber(text, at, t.number);
            if (!error.isEmpty())
                return error;
            // "12G" is one bad word, not the number 12 followed by a stray letter.
            if (at < text.size() && !text.at(at).isSpace() && !IsSeparator(text.at(at)) && text.at(at) != u'-'
                && text.at(at) != u'/')
                return BadCharacter(text, at);
            tokens.push_back(t);
        } else {
            return BadCharacter(text, at);
        }
    }
    return {};
}

// Anything but kRange gives "/", so pass only kRange or kMask.
QString OperatorText(Token::Kind kind)
{
    return kind == Token::kRange ? QStringLiteral("-") : QStringLiteral("/");
}

} // namespace

// Reads each term as a number, or as number, operator, number. No separator token is needed
// between terms: "100 200" gives two, just as "100,200" does.
IdentifierListResult ParseIdentifierList(const QString& text)
{
    IdentifierListResult result;
    std::vector<Token> tokens;
    result.error = Tokenise(text, tokens);
    if (!result.Ok())
        return result;

    // Drops the terms already read, so "100, 5-" gives an error and no terms, not a list holding
    // only 100.
    auto fail = [&result](const QString& reason) {
        result.terms.clear();
        result.error = reason;
        return result;
    };
    const QString tooLong = QCoreApplication::translate("FrameFilter", "“%1”超过8位十六进制数字");

    size_t i = 0;
    while (i < tokens.size()) {
        // This reference stays valid through the loop because `tokens` no longer changes.
        const Token& t = tokens[i];
        if (t.kind == Token::kSeparator) {
            ++i; // empty items (a comma typed twice, or last) are left out
            continue;
        }
        if (t.kind != Token::kNumber)
            return fail(t.kind == Token::kRange ? QCoreApplication::translate("FrameFilter", "“-”前缺少范围的起点")
                                                : QCoreApplication::translate("FrameFilter", "“/”前缺少帧ID"));
        IdentifierTerm term;
        if (!IdentifierValue(t.number, term.first))
            return fail(tooLong.arg(t.number.spelled));
        // A single value is a range of one: 7E0 gives first and second both 0x7E0.
        term.second = term.first;
        ++i;
        if (i < tokens.size() && (tokens[i].kind == Token::kRange || tokens[i].kind == Token::kMask)) {
            const Token::Kind op = tokens[i].kind;
            ++i;
            // Catches both "100-" at the end of the text and "100-,200", where a separator stands
            // in place of the second number.
            if (i >= tokens.size() || tokens[i].kind != Token::kNumber)
                return fail(op == Token::kRange ? QCoreApplication::translate("FrameFilter", "“%1-”缺少范围的终点").arg(t.number.spelled)
                                                : QCoreApplication::translate("FrameFilter", "“%1/”缺少掩码").arg(t.number.spelled));
            const Number& right = tokens[i].number;
            if (!IdentifierValue(right, term.second))
                return fail(tooLong.arg(right.spelled));
            ++i;
            // Only ranges need ordered ends, and equal ends are allowed; a mask may well be
            // smaller than its value, as in 18FF0000/FF.
            if (op == Token::kRange && term.first > term.second)
                return fail(QCoreApplication::translate("FrameFilter", "范围“%1-%2”的起点大于终点").arg(t.number.spelled, right.spelled));
            term.kind = op == Token::kRange ? IdentifierTerm::kRange : IdentifierTerm::kMask;
            // Refuses chains such as "100-1FF-2FF" here. Left to the next pass, the second
            // operator would be reported as lacking a number before it.
            if (i < tokens.size() && (tokens[i].kind == Token::kRange || tokens[i].kind == Token::kMask))
                return fail(QCoreApplication::translate("FrameFilter", "“%1%2%3”后多了“%4”")
                                .arg(t.number.spelled, OperatorText(op), right.spelled,
                                    OperatorText(tokens[i].kind)));
        }
        result.terms.push_back(term);
    }
    return result;
}

// Reads runs of digit pairs: "11 22", "1122" and "0x1122" all give the bytes 0x11 and 0x22.
DataBytesResult ParseDataBytes(const QString& text)
{
    constexpr size_t kMaxBytes = 8; // a frame carries at most eight
    DataBytesResult result;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text.at(at).isSpace() || IsSeparator(text.at(at))) {
            ++at;
            continue;
        }
        if (HexValue(text.at(at)) < 0) {
            result.error = BadCharacter(text, at);
            break;
        }
        Number n;
        result.error = ReadNumber(text, at, n);
        // Unlike in an identifier list, "-" and "/" have no meaning here, so "11-22" is refused at
        // the hyphen.
        if (result.Ok() && at < text.size() && !text.at(at).isSpace() && !IsSeparator(text.at(at)))
            result.error = BadCharacter(text, at);
        if (!result.Ok())
            break;
        // Checked for each run, so "1 2" is refused although it has two digits in all. The pair
        // loop below relies on it to read digit k + 1.
        if (n.digits.size() % 2 != 0) {
            result.error = QCoreApplication::translate("FrameFilter", "“%1”的位数为奇数：每个字节写两位").arg(n.spelled);
            break;
        }
        for (qsizetype k = 0; k < n.digits.size(); k += 2)
            result.bytes.push_back(uint8_t(HexValue(n.digits.at(k)) << 4 | HexValue(n.digits.at(k + 1))));
        // Checked after the whole run is appended, so `bytes` may briefly hold more than eight;
        // the error then empties it.
        if (result.bytes.size() > kMaxBytes) {
            result.error = QCoreApplication::translate("FrameFilter", "数据最多8个字节");
            break;
        }
    }
    if (!result.Ok())
        result.bytes.clear();
    return result;
}

bool FrameFilter::Matches(const CanFrame& frame) const
{
    // Both sides are booleans: for kReceive the right side is false, so a sent frame differs and
    // is rejected.
    if (direction != DirectionChoice::kAny && (frame.bSend != 0) != (direction == DirectionChoice::kSend))
        return false;
    if (type != FrameTypeChoice::kAny && (frame.bExtended != 0) != (type == FrameTypeChoice::kExtended))
        return false;
    // The empty list must be skipped, as none_of over nothing is true and would reject every
    // frame.
    if (!identifiers.empty()) {
        const uint32_t id = IdentifierOf(frame);
        if (std::none_of(identifiers.begin(), identifiers.end(),
                [id](const IdentifierTerm& t) { return t.Matches(id); }))
            return false;
    }
    if (!dataContains.empty()) {
        // A remote frame carries no data on the bus (the list shows hyphens), so it contains none.
        if (frame.bRemote)
            return false;
        const uint8_t* begin = frame.byData;
        // Stops at the frame's length and never past the eighth byte: with data 11 22 33 and
        // length 2, a search for 22 33 fails.
        const uint8_t* end = frame.byData + std::min<int>(frame.nLen, 8);
        if (std::search(begin, end, dataContains.begin(), dataContains.end()) == end)
            return false;
    }
    return messages.Matches(frame);
}

// Each text is parsed on its own, so an error in one leaves only that criterion unset.
FilterBuild BuildFilter(const FilterTexts& texts, std::shared_ptr<const SignalDatabases> databases)
{
    FilterBuild build;
    build.filter.direction = texts.direction;
    build.filter.type = texts.type;
    IdentifierListResult ids = ParseIdentifierList(texts.identifiers);
    if (ids.Ok())
        build.filter.identifiers = std::move(ids.terms);
    else
        build.identifierError = ids.error;
    DataBytesResult data = ParseDataBytes(texts.data);
    if (data.Ok())
        build.filter.dataContains = std::move(data.bytes);
    else
        build.dataError = data.error;
    // The parser gets a plain pointer while `databases` still holds its share; the share is moved
    // into the filter only afterwards.
    MessageFilterResult messages = ParseMessageFilter(texts.messages, databases.get());
    // A filter without message terms takes no share of the databases. Blank text also goes to the
    // else branch, where the copied error is empty.
    if (messages.Ok() && !messages.terms.empty()) {
        build.filter.messages.terms = std::move(messages.terms);
        build.filter.messages.databases = std::move(databases);
    } else {
        build.messageError = messages.error;
    }
    return build;
}
