#include "sendlist/SendListRow.h"

#include <QCoreApplication>

#include "channel/CanCodec.h"
#include "channel/HexEditRule.h"
#include "persist/SaveData.h"

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("SendList", text);
}

QString BadCharacter(const QString& text)
{
    const QChar c = FirstNonHexEditCharacter(text);
    if (c.isNull())
        return QString();
    return Tr("含有非十六进制字符“%1”").arg(c);
}

} // namespace

QString SendListRowCheck::Summary() const
{
    QStringList parts;
    if (!id.isEmpty())
        parts << Tr("帧ID：%1").arg(id);
    if (!data.isEmpty())
        parts << Tr("数据：%1").arg(data);
    if (!period.isEmpty())
        parts << Tr("周期：%1").arg(period);
    if (!count.isEmpty())
        parts << Tr("次数：%1").arg(count);
    return parts.join(QStringLiteral("；"));
}

SendListRowCheck CheckSendListRow(const SendListRow& row)
{
    SendListRowCheck check;
    check.id = BadCharacter(row.idText);
    if (check.id.isEmpty() && row.idText.size() > SendListRow::kIdTextMax)
        check.id = Tr("最多 %1 个字符").arg(SendListRow::kIdTextMax);
    check.data = BadCharacter(row.dataText);
    if (check.data.isEmpty() && row.dataText.size() > SendListRow::kDataTextMax)
        check.data = Tr("最多 %1 个字符").arg(SendListRow::kDataTextMax);
    if (check.data.isEmpty() && ParseHexText(row.dataText).empty())
        check.data = Tr("没有数据，不会发送任何帧");
    if (row.periodMs < 0 || row.periodMs > SendListRow::kPeriodMax)
        check.period = Tr("请输入一个介于 0 和 %1 之间的整数").arg(SendListRow::kPeriodMax);
    if (row.count < 0)
        check.count = Tr("不能为负数");
    return check;
}

std::vector<CanFrame> SendListRowFrames(const SendListRow& row)
{
    std::vector<CanFrame> frames;
    if (!CheckSendListRow(row).Ok())
        return frames;
    // The window's own path from texts to records: commit the texts, then encode them.
    FrameCtrlData fields {};
    fields.FrameType = row.extended ? 1 : 0;
    fields.FrameGeshi = row.remote ? 1 : 0;
    CommitSendFieldsTo(fields, row.idText, row.dataText, true);
    std::vector<uint8_t> records;
    EncodeSendFields(fields, false, records, [&frames](const CanFrame& f) {
        CanFrame frame = f;
        frame.bSend = 1;
        frames.push_back(frame);
    });
    return frames;
}
