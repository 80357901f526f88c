/*
 * Runs the two texts through the send path's own conversion into a scratch buffer and describes
 * the resulting records. The encoder's callback supplies the identifier and record lengths, from
 * which the summary is built; the raw texts are then examined again for input that the conversion
 * altered or dropped. Warnings are only gathered and never stop the preview, so one text can earn
 * several. Nothing is kept between calls.
 */
#include "channel/SendPreview.h"

#include <QCoreApplication>

#include "channel/CanCodec.h"
#include "persist/SaveData.h"

namespace {

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// The characters the codec reads as digits: all but blanks.
QString DigitsOf(const QString& text)
{
    // Only U+0020 is dropped. A tab or line break stays, so it counts towards the odd-digit check
    // and is reported by FirstNonHex.
    QString digits;
    for (QChar c : text) {
        if (c != u' ')
            digits += c;
    }
    return digits;
}

// An empty result means every character is a hexadecimal digit. Line breaks are named by a word,
// since the raw character would split the one-line warning. A full stop is reported too, although
// IsHexEditCharacter accepts it.
QString FirstNonHex(const QString& digits)
{
    for (QChar c : digits) {
        if (!IsHexDigit(c))
            return c == u'\r' || c == u'\n' ? QCoreApplication::translate("SendPreview", "换行") : QString(c);
    }
    return {};
}

QString BytesText(const std::vector<uint8_t>& bytes)
{
    QStringList parts;
    for (uint8_t b : bytes)
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u' ');
}

// Up to four records are listed one by one, as in 8+8+3; longer runs are shortened. Five records
// of 8, 8, 8, 8 and 3 bytes give full = 5 - 1 = 4 and the text 8×4+3, while five full ones give
// 8×5. An empty list returns from the first branch, so back() is never called on it.
QString LengthsText(const std::vector<int>& lengths)
{
    constexpr size_t kListedMax = 4;
    QStringList parts;
    if (lengths.size() <= kListedMax) {
        for (int n : lengths)
            parts << QString::number(n);
        return parts.join(u'+');
    }
    // Every record but the last is full.
    const int full = int(lengths.size()) - (lengths.back() < 8 ? 1 : 0);
    QString text = QStringLiteral("8×%1").arg(full);
    if (lengths.back() < 8)
        text += QStringLiteral("+%1").arg(lengths.back());
    return text;
}

} // namespace

QString SendPreview::Line() const
{
    if (warnings.isEmpty())
        return summary;
    return summary + QCoreApplication::translate("SendPreview", "  注意：") + warnings.join(QCoreApplication::translate("SendPreview", "；"));
}

SendPreview PreviewSend(
    const QString& idText, const QString& dataText, bool hexSend, bool extended, bool remote)
{
    SendPreview preview;
    FrameCtrlData fields;
    fields.FrameType = extended ? 1 : 0;
    fields.FrameGeshi = remote ? 1 : 0;
    CommitSendFieldsTo(fields, idText, dataText, hexSend);

    std::vector<uint8_t> buffer;
    // The identifier is taken from the first record only, the lengths from each one.
    EncodeSendFields(fields, false, buffer, [&preview](const CanFrame& frame) {
        if (preview.lengths.empty())
            preview.identifier = IdentifierOf(frame);
        preview.lengths.push_back(frame.nLen);
    });
    if (preview.lengths.empty()) {
        // No data, no record: the identifier is still the one a send with data would carry.
        FrameCtrlData probe = fields;
        // One byte of data makes the encoder produce a record to read the identifier from. The
        // probe's callback leaves lengths alone, so the record count below stays 0.
        probe.nFrameDataLen = 1;
        EncodeSendFields(probe, false, buffer,
            [&preview](const CanFrame& frame) { preview.identifier = IdentifierOf(frame); });
    }

    const QString id = QStringLiteral("%1").arg(preview.identifier, 8, 16, QLatin1Char('0')).toUpper();
    const int records = int(preview.lengths.size());
    preview.summary = records == 0
        ? QCoreApplication::translate("SendPreview", "→ ID %1 · 0 帧").arg(id)
        : QCoreApplication::translate("SendPreview", "→ ID %1 · %2 字节 · %3 帧").arg(id, LengthsText(preview.lengths)).arg(records);

    QStringList& w = preview.warnings;
    const QString idDigits = DigitsOf(idText);
    const std::vector<uint8_t> idBytes = ParseHexText(idText);
    if (const QString bad = FirstNonHex(idDigits); !bad.isEmpty())
        w << QCoreApplication::translate("SendPreview", "帧ID含非十六进制字符“%1”").arg(bad);
    // Too many digits takes precedence over an odd count: nine digits give only the first warning.
    // With three digits, 7FF becomes the bytes 7F F0, and the warning shows both forms.
    if (idBytes.size() > 4)
        w << QCoreApplication::translate("SendPreview", "帧ID超过8位，只用前8位");
    else if (idDigits.size() % 2 != 0)
        w << QCoreApplication::translate("SendPreview", "帧ID位数为奇数，末尾补0：%1 → %2").arg(idDigits, BytesText(idBytes));
    // The limits (11 bits standard, 29 bits extended) are tested against the encoded identifier,
    // not the typed one. A standard 7FF therefore draws this warning as well, because padding made
    // it 7FF0.
    if (!extended && preview.identifier > 0x7FFu)
        w << QCoreApplication::translate("SendPreview", "标准帧ID大于7FF");
    if (extended && preview.identifier > 0x1FFFFFFFu)
        w << QCoreApplication::translate("SendPreview", "扩展帧ID大于1FFFFFFF");

    if (hexSend) {
        const QString dataDigits = DigitsOf(dataText);
        if (const QString bad = FirstNonHex(dataDigits); !bad.isEmpty())
            w << QCoreApplication::translate("SendPreview", "数据含非十六进制字符“%1”").arg(bad);
        if (dataDigits.size() % 2 != 0)
            w << QCoreApplication::translate("SendPreview", "数据位数为奇数，末位补0");
        // The committed length is what will be sent, so a longer parse result means bytes were cut
        // off.
        if (ParseHexText(dataText).size() > size_t(fields.nFrameDataLen))
            w << QCoreApplication::translate("SendPreview", "数据超过%1字节，多出的不发送").arg(sizeof fields.byFrameData);
    } else {
        // Only the first such character is named. U+4E2D, for example, would go out as its low
        // byte 2D.
        for (QChar c : dataText) {
            if (c.unicode() > 0xFF) {
                w << QCoreApplication::translate("SendPreview", "字符“%1”超出一个字节，只取低8位").arg(c);
                break;
            }
        }
        if (dataText.size() > qsizetype(fields.nFrameDataLen))
            w << QCoreApplication::translate("SendPreview", "数据超过%1字节，多出的不发送").arg(sizeof fields.byFrameData);
    }
    if (records == 0)
        w << QCoreApplication::translate("SendPreview", "数据为空，不发送任何帧");
    else if (records > 1)
        w << QCoreApplication::translate("SendPreview", "数据超过8字节，分为%1帧").arg(records);
    return preview;
}
