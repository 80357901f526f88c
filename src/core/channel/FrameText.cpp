#include "channel/FrameText.h"

#include <QtGlobal>  // QT_TRANSLATE_NOOP: these texts are translated where they are shown
#include <array>
#include <cstring>

#include "channel/HexPairs.h"

namespace {

// The log line writes its data bytes in lower case.
constexpr const std::array<char, 512>& kHexPairs = kHexPairTable<false>;

inline int Put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return int(text.size());
}

inline int PutHexByte(char* out, uint8_t b)
{
    std::memcpy(out, &kHexPairs[size_t(b) * 2], 2);
    return 2;
}

std::string_view FrameTypeText(const CanFrame& frame)
{
    return frame.bExtended ? std::string_view(QT_TRANSLATE_NOOP("FrameText", "扩展帧"))
                           : std::string_view(QT_TRANSLATE_NOOP("FrameText", "标准帧"));
}

std::string_view FrameFormatText(const CanFrame& frame)
{
    return frame.bRemote ? std::string_view(QT_TRANSLATE_NOOP("FrameText", "远程帧"))
                         : std::string_view(QT_TRANSLATE_NOOP("FrameText", "数据帧"));
}

inline int PutIdentifier(const CanFrame& frame, char* out)
{
    for (int i = 0; i < 4; ++i)
        PutHexByte(out + 2 * i, frame.byId[i]);
    return 8;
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
        if (len == 0)
            return 0;
        // "xx " per byte; the blank after the last one is not part of the text.
        for (int i = 0; i < len; ++i) {
            PutHexByte(out + 3 * i, frame.byData[i]);
            out[3 * i + 2] = ' ';
        }
        return 3 * len - 1;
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
        return Put(out, FrameTypeText(frame));
    case kColFrameFormat:
        return Put(out, FrameFormatText(frame));
    case kColIdentifier:
        return PutIdentifier(frame, out);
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
    // The cells one after another, each written straight in (a line per received frame).
    int n = PutIdentifier(frame, out);
    out[n++] = ' ';
    n += Put(out + n, FrameTypeText(frame));
    out[n++] = ' ';
    n += Put(out + n, FrameFormatText(frame));
    out[n++] = ' ';
    n += PutData(frame, hexMode, out + n);
    return n;
}
