// Arbitrary UTF-16 text into the hexadecimal parser and the send-field commit and encoder.
// The input is read as UTF-16 code units; the first byte picks the modes.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "channel/CanCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t modes = data[0];
    ++data;
    --size;

    std::vector<char16_t> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    const QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));

    // Two digits per byte, the spaces gone, an odd count rounded up.
    const std::vector<uint8_t> bytes = ParseHexText(text);
    const size_t nonSpace = size_t(text.size() - text.count(QLatin1Char(' ')));
    if (bytes.size() != (nonSpace + 1) / 2)
        std::abort();

    // The same text as identifier and data; half of it as the other when asked.
    const QString other = (modes & 4) ? text.left(text.size() / 2) : text;
    FrameCtrlData fields;
    fields.FrameType = modes & 1;
    fields.FrameGeshi = (modes >> 1) & 1;
    CommitSendFieldsTo(fields, other, text, (modes & 8) != 0);
    if (fields.nFrameIdLen > 4 || fields.nFrameDataLen > 2000)
        std::abort();

    std::vector<uint8_t> buffer;
    size_t frames = 0;
    size_t dataBytes = 0;
    EncodeSendFields(fields, (modes & 16) != 0, buffer, [&](const CanFrame& f) {
        if (f.nLen < 1 || f.nLen > 8)
            std::abort();
        ++frames;
        dataBytes += f.nLen;
    });
    if (buffer.size() != frames * kRecordSize || dataBytes != fields.nFrameDataLen)
        std::abort();
    return 0;
}
