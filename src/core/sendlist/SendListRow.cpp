#include "sendlist/SendListRow.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

#include "sendlist/MessageRow.h"
#include "trace/FrameFilter.h"

namespace {

// The texts are marked with QT_TRANSLATE_NOOP where they are written, so lupdate finds them.
QString Tr(const char* text)
{
    return QCoreApplication::translate("SendList", text);
}

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// One identifier: a hexadecimal number read as the filter bar reads it, within its frame type's
// range. The reason when it cannot be sent.
QString ReadIdentifier(const QString& text, bool extended, uint32_t& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Tr(QT_TRANSLATE_NOOP("SendList", "请输入帧ID（十六进制数，如 123）"));
    // The filter bar's reader takes lists and ranges; a row has one number, so anything but its
    // digits is named here.
    const qsizetype digits = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? 2 : 0;
    for (qsizetype i = digits; i < t.size(); ++i) {
        if (!IsHexDigit(t.at(i)))
            return Tr(QT_TRANSLATE_NOOP("SendList", "含有非十六进制字符“%1”")).arg(t.at(i));
    }
    const IdentifierListResult read = ParseIdentifierList(t);
    if (!read.Ok())
        return read.error;
    value = read.terms.front().first;
    if (!extended && value > 0x7FFu)
        return Tr(QT_TRANSLATE_NOOP("SendList", "标准帧的ID不能大于 7FF"));
    if (extended && value > 0x1FFFFFFFu)
        return Tr(QT_TRANSLATE_NOOP("SendList", "扩展帧的ID不能大于 1FFFFFFF"));
    return {};
}

// A whole number from low to high; the reason when the text is not one.
QString ReadWhole(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < low || v > high)
        return Tr(QT_TRANSLATE_NOOP("SendList", "请输入一个介于 %1 和 %2 之间的整数")).arg(low).arg(high);
    value = int(v);
    return {};
}

} // namespace

QString SendListRowCheck::Summary() const
{
    QStringList parts;
    if (!id.isEmpty())
        parts << Tr(QT_TRANSLATE_NOOP("SendList", "帧ID：%1")).arg(id);
    if (!data.isEmpty())
        parts << Tr(QT_TRANSLATE_NOOP("SendList", "数据：%1")).arg(data);
    if (!length.isEmpty())
        parts << Tr(QT_TRANSLATE_NOOP("SendList", "长度：%1")).arg(length);
    if (!period.isEmpty())
        parts << Tr(QT_TRANSLATE_NOOP("SendList", "周期：%1")).arg(period);
    if (!count.isEmpty())
        parts << Tr(QT_TRANSLATE_NOOP("SendList", "次数：%1")).arg(count);
    return parts.join(QStringLiteral("；"));
}

SendListRowCheck CheckSendListRow(const SendListRow& row, const SignalDatabases* databases)
{
    SendListRowCheck check;
    if (row.ByValue()) {
        if (const MessageDef* m = FindMessageByName(databases, row.message)) {
            const MessageRowFrame e = EncodeMessageRow(row, *m);
            check.frame = e.frame;
            check.data = e.problem;
            check.period = ReadWhole(row.periodText, 0, SendListRow::kPeriodMax, check.periodMs);
            check.count = ReadWhole(row.countText, 0, 2147483647, check.sendCount);
            return check;
        }
        // The database is missing or no longer has the message: the row sends what it last did.
        check.note = Tr(QT_TRANSLATE_NOOP("SendList", "数据库中没有报文“%1”，发送上次的数据")).arg(row.message);
    }
    CanFrame& f = check.frame;
    f.bSend = 1;
    f.bExtended = row.extended ? 1 : 0;
    f.bRemote = row.remote ? 1 : 0;
    uint32_t id = 0;
    check.id = ReadIdentifier(row.idText, row.extended, id);
    f.byId[0] = uint8_t(id >> 24);
    f.byId[1] = uint8_t(id >> 16);
    f.byId[2] = uint8_t(id >> 8);
    f.byId[3] = uint8_t(id);
    if (row.remote) {
        // A remote frame asks for data: it has a length but carries none.
        if (row.length < 0 || row.length > SendListRow::kLengthMax)
            check.length =
                Tr(QT_TRANSLATE_NOOP("SendList", "请输入一个介于 0 和 %1 之间的整数")).arg(SendListRow::kLengthMax);
        else
            f.nLen = uint8_t(row.length);
    } else {
        const DataBytesResult data = ParseDataBytes(row.dataText);
        check.data = data.error;
        f.nLen = uint8_t(data.bytes.size());
        std::copy(data.bytes.begin(), data.bytes.end(), f.byData);
    }
    check.period = ReadWhole(row.periodText, 0, SendListRow::kPeriodMax, check.periodMs);
    check.count = ReadWhole(row.countText, 0, 2147483647, check.sendCount);
    return check;
}
