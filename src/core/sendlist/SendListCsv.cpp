#include "sendlist/SendListCsv.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <string_view>

#include "persist/archive/TextEncoding.h"

namespace {

const QStringList kHeader = {QStringLiteral("enabled"), QStringLiteral("name"),   QStringLiteral("type"),
                             QStringLiteral("format"),  QStringLiteral("id"),     QStringLiteral("data"),
                             QStringLiteral("period_ms"), QStringLiteral("count")};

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

bool ParseFlag(const QString& text, const char* off, const char* on, bool& value)
{
    if (text.compare(QLatin1String(off), Qt::CaseInsensitive) == 0)
        value = false;
    else if (text.compare(QLatin1String(on), Qt::CaseInsensitive) == 0)
        value = true;
    else
        return false;
    return true;
}

// One data line into a row; the reason when it cannot be used.
QString ParseRow(const QStringList& f, SendListRow& row)
{
    if (f.size() != kHeader.size())
        return Tr("应有 %1 个字段，实有 %2 个").arg(kHeader.size()).arg(f.size());
    if (!ParseFlag(f[0], "0", "1", row.enabled))
        return Tr("enabled 应为 1 或 0：“%1”").arg(f[0]);
    row.name = f[1];
    if (!ParseFlag(f[2], "data", "remote", row.remote))
        return Tr("type 应为 data 或 remote：“%1”").arg(f[2]);
    if (!ParseFlag(f[3], "standard", "extended", row.extended))
        return Tr("format 应为 standard 或 extended：“%1”").arg(f[3]);
    row.idText = f[4];
    row.dataText = f[5];
    bool ok = false;
    row.periodMs = f[6].toInt(&ok);
    if (!ok)
        return Tr("period_ms 不是整数：“%1”").arg(f[6]);
    row.count = f[7].toInt(&ok);
    if (!ok)
        return Tr("count 不是整数：“%1”").arg(f[7]);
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
        const QStringList fields = {r.enabled ? QStringLiteral("1") : QStringLiteral("0"),
                                    Quoted(r.name),
                                    r.remote ? QStringLiteral("remote") : QStringLiteral("data"),
                                    r.extended ? QStringLiteral("extended") : QStringLiteral("standard"),
                                    Quoted(r.idText),
                                    Quoted(r.dataText),
                                    QString::number(r.periodMs),
                                    QString::number(r.count)};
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
    QStringList fields;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int number = int(i + 1);
        if (!headerSeen) {
            QStringList names;
            if (!SplitLine(line, names) || names.size() != kHeader.size() ||
                !std::equal(names.begin(), names.end(), kHeader.begin(), [](const QString& a, const QString& b) {
                    return a.compare(b, Qt::CaseInsensitive) == 0;
                })) {
                result.errors.push_back({number, Tr("第一行应为标题行“%1”").arg(kHeader.join(QLatin1Char(',')))});
                return result;
            }
            headerSeen = true;
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        SendListRow row;
        if (!SplitLine(line, fields)) {
            result.errors.push_back({number, Tr("引号不成对")});
            continue;
        }
        const QString reason = ParseRow(fields, row);
        if (!reason.isEmpty()) {
            result.errors.push_back({number, reason});
            continue;
        }
        result.rows.push_back(row);
    }
    return result;
}
