#include "signals/DbcReader.h"

#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

#include "persist/RegularFile.h"
#include "persist/archive/TextEncoding.h"
#include "signals/DbcBuilder.h"
#include "signals/DbcCursor.h"

namespace {

enum class Keyword : uint8_t {
    kNone, // not a keyword of the format
    kMessage, // BO_
    kSignal, // SG_
    kNamespace, // NS_: a block of keyword names, one a line
    kComment, // CM_
    kAttributeDefinition, // BA_DEF_
    kAttributeDefault, // BA_DEF_DEF_
    kAttribute, // BA_
    kValues, // VAL_
    kValueTable, // VAL_TABLE_
    kSignalValueType, // SIG_VALTYPE_
    kMultiplexValues, // SG_MUL_VAL_
    kOther, // a section of the format the database does not use
};

struct KeywordName {
    std::string_view name;
    Keyword keyword;
};

// The most frequent first: a file is mostly SG_, BO_, BA_, VAL_ and CM_.
constexpr KeywordName kKeywords[] = {
    { "SG_", Keyword::kSignal },
    { "BO_", Keyword::kMessage },
    { "BA_", Keyword::kAttribute },
    { "VAL_", Keyword::kValues },
    { "CM_", Keyword::kComment },
    { "BA_DEF_", Keyword::kAttributeDefinition },
    { "BA_DEF_DEF_", Keyword::kAttributeDefault },
    { "VAL_TABLE_", Keyword::kValueTable },
    { "SIG_VALTYPE_", Keyword::kSignalValueType },
    { "SG_MUL_VAL_", Keyword::kMultiplexValues },
    { "NS_", Keyword::kNamespace },
    { "VERSION", Keyword::kOther },
    { "BS_", Keyword::kOther },
    { "BU_", Keyword::kOther },
    { "EV_", Keyword::kOther },
    { "ENVVAR_DATA_", Keyword::kOther },
    { "SGTYPE_", Keyword::kOther },
    { "SGTYPE_VAL_", Keyword::kOther },
    { "SIG_TYPE_REF_", Keyword::kOther },
    { "SIG_GROUP_", Keyword::kOther },
    { "SIGTYPE_VALTYPE_", Keyword::kOther },
    { "BO_TX_BU_", Keyword::kOther },
    { "BA_DEF_SGTYPE_", Keyword::kOther },
    { "BA_SGTYPE_", Keyword::kOther },
    { "BA_DEF_REL_", Keyword::kOther },
    { "BA_REL_", Keyword::kOther },
    { "BA_DEF_DEF_REL_", Keyword::kOther },
    { "BU_SG_REL_", Keyword::kOther },
    { "BU_EV_REL_", Keyword::kOther },
    { "BU_BO_REL_", Keyword::kOther },
    { "CAT_DEF_", Keyword::kOther },
    { "CAT_", Keyword::kOther },
    { "FILTER", Keyword::kOther },
    { "EV_DATA_", Keyword::kOther },
    { "NS_DESC_", Keyword::kOther },
};

Keyword KeywordOf(std::string_view token)
{
    for (const KeywordName& k : kKeywords) {
        if (k.name == token)
            return k.keyword;
    }
    // Newer tools add sections; they are written like the others, in capitals ending in "_".
    const bool capitals = !token.empty() && token.back() == '_' && token.front() >= 'A'
        && token.front() <= 'Z' && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
           });
    return capitals ? Keyword::kOther : Keyword::kNone;
}

size_t NameEnd(std::string_view text, size_t from)
{
    while (from < text.size() && DbcCursor::IsNameChar(text[from]))
        ++from;
    return from;
}

// Whether the line starting at `from` begins with a keyword of the format (a statement whose
// closing ";" is missing ends before it). Looks at that line only, so a run of blank lines
// costs each line one look.
bool LineStartsStatement(std::string_view text, size_t from)
{
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t' || text[from] == '\r'))
        ++from;
    const size_t end = NameEnd(text, from);
    return end > from && KeywordOf(text.substr(from, end - from)) != Keyword::kNone;
}

struct StatementEnd {
    size_t bodyEnd = 0; // the statement's text ends here (before its ";")
    size_t next = 0; // reading goes on here
    bool openQuote = false; // a quoted text runs to the end of the file
};

// The end of a statement closed by ";", outside quoted texts (a comment may hold ";" and line
// breaks). A line that starts with a keyword ends a statement whose ";" is missing.
// singleLineQuotes: a quoted text that reaches a line break is taken as not closed. Once a quoted
// text has run to the end of the file, every later one is read so: otherwise each statement after
// it could run to the end again, and a file of many such lines would take hours to read.
StatementEnd FindStatementEnd(std::string_view text, size_t from, bool singleLineQuotes)
{
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\')
                ++i; // \" and \\ stand for one character
            else if (c == '"')
                quoted = false;
            else if (c == '\n' && singleLineQuotes)
                return { i, i, true };
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            return { i, i + 1, false };
        } else if (c == '\n' && LineStartsStatement(text, i + 1)) {
            return { i, i, false };
        }
    }
    return { text.size(), text.size(), quoted };
}

// The start of the first line from `from` on (a line break) that begins with a keyword, or the end.
size_t NextStatementLine(std::string_view text, size_t from)
{
    for (size_t i = text.find('\n', from); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        if (LineStartsStatement(text, i + 1))
            return i + 1;
    }
    return text.size();
}

// How many lines from the line break at `from` on begin with "SG_", one after the other.
size_t SignalLinesAfter(std::string_view text, size_t from)
{
    size_t count = 0;
    while (from < text.size()) {
        size_t at = from + 1;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (text.substr(at, 4) != "SG_ ")
            break;
        ++count;
        from = text.find('\n', at);
    }
    return count;
}

// True when the rest of the line after `from` is blank.
bool RestIsBlank(std::string_view text, size_t from, size_t lineEnd)
{
    for (size_t i = from; i < lineEnd; ++i) {
        if (!DbcCursor::IsSpace(text[i]))
            return false;
    }
    return true;
}

struct Deferred {
    Keyword keyword;
    std::string_view body;
    uint64_t line;
};

void Parse(std::string_view text, DbcBuilder& builder)
{
    std::vector<Deferred> deferred;
    size_t pos = 0;
    uint64_t line = 1;
    auto advance = [&](size_t to) {
        // Line breaks found with memchr: a byte-by-byte count was a tenth of the read.
        for (const char *p = text.data() + pos, *end = text.data() + to;
             (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr; ++p)
            ++line;
        pos = to;
    };
    bool inNamespace = false;
    bool quoteRanToEnd = false;
    for (;;) {
        size_t start = pos;
        while (start < text.size() && DbcCursor::IsSpace(text[start]))
            ++start;
        advance(start);
        if (pos >= text.size())
            break;
        size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const size_t tokenEnd = NameEnd(text, pos);
        const std::string_view token = text.substr(pos, tokenEnd - pos);
        if (inNamespace) {
            // "NS_ :" is followed by the names of the keywords the file may use, one a line.
            if (!token.empty() && RestIsBlank(text, tokenEnd, lineEnd)) {
                advance(lineEnd);
                continue;
            }
            inNamespace = false;
        }
        if (token.empty() && text[pos] == ';') { // a stray ";" closes nothing
            advance(pos + 1);
            continue;
        }
        const Keyword keyword = KeywordOf(token);
        if (keyword == Keyword::kNone) {
            builder.Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "无法识别的内容"));
            advance(lineEnd);
            continue;
        }
        switch (keyword) {
        case Keyword::kNamespace:
            inNamespace = true;
            advance(lineEnd);
            continue;
        case Keyword::kMessage:
            builder.Message(text.substr(tokenEnd, lineEnd - tokenEnd), line, SignalLinesAfter(text, lineEnd));
            advance(lineEnd);
            continue;
        case Keyword::kSignal:
            builder.Signal(text.substr(tokenEnd, lineEnd - tokenEnd), line);
            advance(lineEnd);
            continue;
        default:
            break;
        }
        const StatementEnd end = FindStatementEnd(text, tokenEnd, quoteRanToEnd);
        if (end.openQuote) {
            quoteRanToEnd = true;
            // The statement is given up up to the next line that starts one: the rest of the file
            // may still be sound.
            builder.Problem(line, QT_TRANSLATE_NOOP("DbcProblem", "引号未闭合"), token);
            advance(NextStatementLine(text, lineEnd));
            continue;
        }
        const std::string_view body = text.substr(tokenEnd, end.bodyEnd - tokenEnd);
        switch (keyword) {
        case Keyword::kAttributeDefinition:
            builder.AttributeDefinition(body, line);
            break;
        case Keyword::kValueTable:
            builder.ValueTable(body, line);
            break;
        case Keyword::kComment:
        case Keyword::kAttributeDefault:
        case Keyword::kAttribute:
        case Keyword::kValues:
        case Keyword::kSignalValueType:
        case Keyword::kMultiplexValues:
            deferred.push_back({ keyword, body, line });
            break;
        default:
            break; // a section the database does not use
        }
        advance(end.next);
    }

    for (const Deferred& d : deferred) {
        switch (d.keyword) {
        case Keyword::kComment:
            builder.Comment(d.body, d.line);
            break;
        case Keyword::kAttributeDefault:
            builder.AttributeDefault(d.body, d.line);
            break;
        case Keyword::kAttribute:
            builder.Attribute(d.body, d.line);
            break;
        case Keyword::kValues:
            builder.Values(d.body, d.line);
            break;
        case Keyword::kSignalValueType:
            builder.SignalValueType(d.body, d.line);
            break;
        case Keyword::kMultiplexValues:
            builder.MultiplexValues(d.body, d.line);
            break;
        default:
            break;
        }
    }
}

} // namespace

std::string DbcProblemText(const DbcProblem& problem)
{
    return "第 " + std::to_string(problem.line) + " 行: " + problem.text;
}

DbcReadResult ReadDbc(std::string_view bytes, DbcEncoding encoding)
{
    // The texts become UTF-8 once, for the whole file; the parser works on UTF-8 only. Every
    // byte the format itself uses is ASCII, which both code pages keep.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kBom.size()) == kBom)
        bytes.remove_prefix(kBom.size());
    std::string converted;
    std::string_view text = bytes;
    if (encoding == DbcEncoding::kGbk) {
        converted = Daziv::Gb18030ToUtf8(bytes);
        text = converted;
    } else if (!Daziv::IsValidUtf8(bytes)) {
        converted = Daziv::Windows1252ToUtf8(bytes);
        text = converted;
    }
    DbcReadResult result;
    DbcBuilder builder(result);
    Parse(text, builder);
    result.database = builder.Finish();
    std::stable_sort(result.problems.begin(), result.problems.end(),
        [](const DbcProblem& a, const DbcProblem& b) { return a.line < b.line; });
    return result;
}

DbcReadResult ReadDbcFile(const QString& path, DbcEncoding encoding)
{
    DbcReadResult failed;
    auto fail = [&](const std::string& why) {
        failed.error = "无法读取 " + path.toStdString() + ": " + why;
        return failed;
    };
    // Said in the user's words before reading; the read below still guards against a file that
    // changes kind or grows in between.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return fail("不是普通文件");
    if (info.isFile() && info.size() > kMaxDbcBytes)
        return fail("文件大于 64 MiB");
    QString why;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxDbcBytes, &why);
    if (!bytes)
        return fail(why.toStdString());
    return ReadDbc(std::string_view(bytes->constData(), size_t(bytes->size())), encoding);
}
