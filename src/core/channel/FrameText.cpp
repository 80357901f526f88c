#include "channel/FrameText.h"

#include <QtGlobal>  // QT_TRANSLATE_NOOP: these texts are translated where they are shown
#include <cstring>

namespace {

constexpr char kHex[] = "0123456789abcdef";

int Put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return int(text.size());
}

int PutHexByte(char* out, uint8_t b)
{
    out[0] = kHex[b >> 4];
    out[1] = kHex[b & 0xF];
    return 2;
}

int PutDecimal(char* out, int64_t value)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    uint64_t v = negative ? uint64_t(-value) : uint64_t(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int len = 0;
    if (negative)
        out[len++] = '-';
    while (n > 0)
        out[len++] = digits[--n];
    return len;
}

int PutData(const CanFrame& frame, bool hexMode, char* out)
{
    if (frame.bRemote)
        return Put(out, "------------------");
    const int len = frame.nLen > 8 ? 8 : frame.nLen;
    int n = 0;
    if (hexMode) {
        for (int i = 0; i < len; ++i) {
            if (i > 0)
                out[n++] = ' ';
            n += PutHexByte(out + n, frame.byData[i]);
        }
        return n;
    }
    // Character mode: the text ends before the first zero byte; bytes from 0x80 are the
    // characters U+0080 to U+00FF, two bytes in UTF-8.
    for (int i = 0; i < len && frame.byData[i] != 0; ++i) {
        const uint8_t b = frame.byData[i];
        if (b < 0x80) {
            out[n++] = char(b);
        } else {
            out[n++] = char(0xC0 | (b >> 6));
            out[n++] = char(0x80 | (b & 0x3F));
        }
    }
    return n;
}

}  // namespace

int FormatCellUtf8(const CanFrame& frame, bool hexMode, int column, char* out)
{
    switch (column) {
    case kColIndex:
        return PutDecimal(out, int64_t(int32_t(uint32_t(frame.nIndex) + 1u)));
    case kColDirection:
        return Put(out, frame.bSend ? QT_TRANSLATE_NOOP("FrameText", "发送") : QT_TRANSLATE_NOOP("FrameText", "接收"));
    case kColFrameType:
        return Put(out, frame.bExtended ? QT_TRANSLATE_NOOP("FrameText", "扩展帧") : QT_TRANSLATE_NOOP("FrameText", "标准帧"));
    case kColFrameFormat:
        return Put(out, frame.bRemote ? QT_TRANSLATE_NOOP("FrameText", "远程帧") : QT_TRANSLATE_NOOP("FrameText", "数据帧"));
    case kColIdentifier: {
        int n = 0;
        for (uint8_t b : frame.byId)
            n += PutHexByte(out + n, b);
        return n;
    }
    case kColLength:
        return PutDecimal(out, frame.nLen);
    case kColData:
        return PutData(frame, hexMode, out);
    default:
        return 0;
    }
}

int FormatLogLineUtf8(const CanFrame& frame, bool hexMode, char* out)
{
    int n = FormatCellUtf8(frame, hexMode, kColIdentifier, out);
    out[n++] = ' ';
    n += FormatCellUtf8(frame, hexMode, kColFrameType, out + n);
    out[n++] = ' ';
    n += FormatCellUtf8(frame, hexMode, kColFrameFormat, out + n);
    out[n++] = ' ';
    n += FormatCellUtf8(frame, hexMode, kColData, out + n);
    return n;
}
