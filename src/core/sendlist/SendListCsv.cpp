#include "sendlist/SendListCsv.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <string_view>

#include "persist/archive/TextEncoding.h"

#include "trace/FrameFilter.h"

namespace {

const QStringList kHeader = {QStringLiteral("enabled"),   QStringLiteral("name"),  QStringLiteral("type"),
                             QStringLiteral("format"),    QStringLiteral("id"),    QStringLiteral("length"),
                             QStringLiteral("data"),      QStringLiteral("period_ms"), QStringLiteral("count")};
// Files written before rows had a length: no length column; a remote row's data gave its length.
const QStringList kHeaderWithoutLength = {QStringLiteral("enabled"), QStringLiteral("name"),
                                          QStringLiteral("type"),    QStringLiteral("format"),
                                          QStringLiteral("id"),      QStringLiteral("data"),
                                          QStringLiteral("period_ms"), QStringLiteral("count")};

// The texts are marked with QT_TRANSLATE_NOOP where they are written, so lupdate finds them.
QString Tr(const char* text)
{
    return QCoreApplication::translate("SendList", text);
}

QString Quoted(QString field)
{
    // A line break in a name would split the row: it becomes a blank.
    field.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && field.trimmed() == field)
        return field;
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

// Splits one line at commas outside quotes; false for a quote left open or text after a
// closing quote.
bool SplitLine(const QString& line, QStringList& fields)
{
    fields.clear();
    QString field;
    bool quoted = false;  // inside a quoted field
    bool wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char(',')) {
            fields << (wasQuoted ? field : field.trimmed());
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !wasQuoted) {
            field.clear();
            quoted = wasQuoted = true;
        } else if (wasQuoted) {
            if (!c.isSpace())
                return false;
        } else {
            field += c;
        }
    }
    if (quoted)
        return false;
    fields << (wasQuoted ? field : field.trimmed());
    return true;
}

bool Is(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsTypeWord(const QString& text)
{
    return Is(text, "standard") || Is(text, "extended");
}

bool IsFormatWord(const QString& text)
{
    return Is(text, "data") || Is(text, "remote");
}

bool SameNames(const QStringList& names, const QStringList& header)
{
    return names.size() == header.size() &&
           std::equal(names.begin(), names.end(), header.begin(),
                      [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; });
}

// One data line into a row; the reason when it cannot be used. withLength: the file has the
// length column.
QString ParseRow(QStringList f, bool withLength, SendListRow& row)
{
    const qsizetype fields = withLength ? kHeader.size() : kHeaderWithoutLength.size();
    if (f.size() != fields)
        return Tr(QT_TRANSLATE_NOOP("SendList", "应有 %1 个字段，实有 %2 个")).arg(fields).arg(f.size());
    if (!withLength)
        f.insert(5, QString());
    const QString& enabled = f[0];
    if (enabled != QLatin1String("0") && enabled != QLatin1String("1"))
        return Tr(QT_TRANSLATE_NOOP("SendList", "enabled 应为 1 或 0：“%1”")).arg(enabled);
    row.enabled = enabled == QLatin1String("1");
    row.name = f[1];
    // type is 帧类型 (standard / extended) and format 帧格式 (data / remote), as in the window;
    // files that had the two the other way round are told by their words.
    QString type = f[2];
    QString format = f[3];
    if (IsFormatWord(type) && IsTypeWord(format))
        std::swap(type, format);
    if (!IsTypeWord(type))
        return Tr(QT_TRANSLATE_NOOP("SendList", "type 应为 standard 或 extended：“%1”")).arg(f[2]);
    if (!IsFormatWord(format))
        return Tr(QT_TRANSLATE_NOOP("SendList", "format 应为 data 或 remote：“%1”")).arg(f[3]);
    row.extended = Is(type, "extended");
    row.remote = Is(format, "remote");
    row.idText = f[4];
    const QString& length = f[5];
    const QString& data = f[6];
    const DataBytesResult bytes = ParseDataBytes(data);
    if (row.remote) {
        if (!withLength) {
            // The length such a row sent was that of its data.
            if (!bytes.Ok())
                return Tr(QT_TRANSLATE_NOOP("SendList", "data 读不出：%1")).arg(bytes.error);
            row.length = int(bytes.bytes.size());
        } else {
            if (!data.isEmpty())
                return Tr(QT_TRANSLATE_NOOP("SendList", "远程帧没有数据，data 应为空：“%1”")).arg(data);
            bool ok = true;
            row.length = length.isEmpty() ? 0 : length.toInt(&ok);
            if (!ok || row.length < 0 || row.length > SendListRow::kLengthMax)
                return Tr(QT_TRANSLATE_NOOP("SendList", "length 应为 0 到 %1 的整数：“%2”"))
                    .arg(SendListRow::kLengthMax)
                    .arg(length);
        }
    } else {
        row.dataText = data;
        if (!length.isEmpty() && bytes.Ok() && length != QString::number(bytes.bytes.size()))
            return Tr(QT_TRANSLATE_NOOP("SendList", "length 与 data 的字节数不符：%1 与 %2"))
                .arg(length)
                .arg(bytes.bytes.size());
    }
    row.periodText = f[7];
    row.countText = f[8];
    const SendListRowCheck check = CheckSendListRow(row);
    if (!check.Ok())
        return check.Summary();
    return QString();
}

} // namespace

QByteArray SendListToCsv(const std::vector<SendListRow>& rows)
{
    QString out = kHeader.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const SendListRow& r : rows) {
        // A data frame's length is that of its data; a row whose data cannot be read leaves it
        // empty, and its text goes out as typed.
        QString length;
        if (r.remote) {
            length = QString::number(r.length);
        } else if (const DataBytesResult bytes = ParseDataBytes(r.dataText); bytes.Ok()) {
            length = QString::number(bytes.bytes.size());
        }
        const QStringList fields = {r.enabled ? QStringLiteral("1") : QStringLiteral("0"),
                                    Quoted(r.name),
                                    r.extended ? QStringLiteral("extended") : QStringLiteral("standard"),
                                    r.remote ? QStringLiteral("remote") : QStringLiteral("data"),
                                    Quoted(r.idText),
                                    length,
                                    r.remote ? QString() : Quoted(r.dataText),
                                    Quoted(r.periodText),
                                    Quoted(r.countText)};
        out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

SendListCsvResult SendListFromCsv(const QByteArray& text)
{
    SendListCsvResult result;
    // A spreadsheet on Chinese Windows saves GBK: such a file reads as GB18030, as documents do.
    const std::string_view bytes(text.constData(), size_t(text.size()));
    QString all = QString::fromStdString(Daziv::DecodeText(bytes, Daziv::DetectTextEncoding(bytes)));
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);  // a spreadsheet's byte order mark
    const QStringList lines = all.split(QLatin1Char('\n'));
    bool headerSeen = false;
    bool withLength = true;
    QStringList fields;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int number = int(i + 1);
        if (!headerSeen) {
            QStringList names;
            const bool split = SplitLine(line, names);
            withLength = split && SameNames(names, kHeader);
            if (!withLength && !(split && SameNames(names, kHeaderWithoutLength))) {
                const QString header = kHeader.join(QLatin1Char(','));
                result.errors.push_back({number, Tr(QT_TRANSLATE_NOOP("SendList", "第一行应为标题行“%1”")).arg(header)});
                return result;
            }
            headerSeen = true;
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        SendListRow row;
        if (!SplitLine(line, fields)) {
            result.errors.push_back({number, Tr(QT_TRANSLATE_NOOP("SendList", "引号不成对"))});
            continue;
        }
        const QString reason = ParseRow(fields, withLength, row);
        if (!reason.isEmpty()) {
            result.errors.push_back({number, reason});
            continue;
        }
        result.rows.push_back(row);
    }
    return result;
}
