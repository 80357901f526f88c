/*
 * Builds the text describing one frame, line by line. The frame is first encoded into its record,
 * and the byte dumps and the length are taken from that record, while the flags and the decimal
 * identifier come from the frame itself.
 */
#include "trace/FrameDetails.h"

#include <QCoreApplication>
#include <QStringList>

#include "channel/CanCodec.h"

namespace {

QString HexBytes(const uint8_t* bytes, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u' ');
}

QString Printable(const uint8_t* bytes, int count)
{
    QString text;
    // Bytes outside 0x20 to 0x7E become a dot, so there is one character for each byte of the
    // hexadecimal dump.
    for (int i = 0; i < count; ++i)
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? QChar(char16_t(bytes[i])) : QChar(u'.');
    return text;
}

} // namespace

QString FrameDetailText(const CanFrame& frame)
{
    uint8_t record[kRecordSize];
    EncodeRecord(frame, record);
    // The low four bits of byte 0 are the length; the data slices below start at record + 5 and
    // trust it to be at most 8.
    const int len = record[0] & 0x0F;
    const uint32_t id = IdentifierOf(frame);

    QStringList lines;
    // Index 0 shows as 1. The addition is unsigned because signed overflow would be undefined.
    lines << QCoreApplication::translate("FrameDetails", "序号 %1 · %2 · %3 · %4")
                 .arg(int32_t(uint32_t(frame.nIndex) + 1u))
                 .arg(frame.bSend ? QCoreApplication::translate("FrameDetails", "发送") : QCoreApplication::translate("FrameDetails", "接收"),
                     frame.bExtended ? QCoreApplication::translate("FrameDetails", "扩展帧") : QCoreApplication::translate("FrameDetails", "标准帧"),
                     frame.bRemote ? QCoreApplication::translate("FrameDetails", "远程帧") : QCoreApplication::translate("FrameDetails", "数据帧"));
    lines << QCoreApplication::translate("FrameDetails", "记录 13 字节：%1").arg(HexBytes(record, kRecordSize));
    lines << QCoreApplication::translate("FrameDetails", "字节0：%1 = 扩展 %2，远程 %3，长度 %4")
                 .arg(HexBytes(record, 1))
                 .arg(frame.bExtended ? 1 : 0)
                 .arg(frame.bRemote ? 1 : 0)
                 .arg(len);
    // Without the spaces the four bytes read as one number: 00 00 07 E0 shows as 000007E0, decimal
    // 2016.
    lines << QCoreApplication::translate("FrameDetails", "帧ID：%1（十进制 %2）").arg(HexBytes(record + 1, 4).remove(u' ')).arg(id);
    if (frame.bRemote)
        lines << QCoreApplication::translate("FrameDetails", "数据：无（远程帧请求 %1 字节）").arg(len);
    else
        lines << QCoreApplication::translate("FrameDetails", "数据：%1    字符：%2")
                     .arg(HexBytes(record + 5, len), Printable(record + 5, len));
    return lines.join(u'\n');
}
