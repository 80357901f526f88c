#include "persist/archive/TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace Daziv {
namespace {

constexpr const char* kGb18030 = "GB18030";
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";        // U+FFFD
constexpr std::string_view kGb18030Replacement = "\x84\x31\xA4\x37";  // U+FFFD

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// iconv from one encoding to another. A sequence the source encoding does not allow is replaced
// by `replacement` (already in the target encoding) and skipped one byte at a time. So is a
// sequence cut off at the end: its lead byte is replaced and what follows it is read again, since
// those bytes may be characters of their own ("\xB2" before "12" leaves "12").
std::string IconvConvert(const char* to, const char* from, std::string_view in, std::string_view replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char chunk[1024];
    while (srcLeft > 0) {
        char* dst = chunk;
        std::size_t dstLeft = sizeof chunk;
        const std::size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const int error = errno;
        out.append(chunk, sizeof chunk - dstLeft);
        if (result != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;  // done, or the chunk was full
        // EILSEQ: not a sequence of the encoding; EINVAL: the input ends inside one.
        out.append(replacement);
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Text is mostly ASCII: eight bytes at a time while none has its top bit set.
        while (n - i >= 8) {
            uint64_t eight;
            std::memcpy(&eight, p + i, 8);
            if (eight & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;  // allowed range of the second byte, which rules out overlong
        unsigned char high = 0xBF;  // forms, surrogates and code points past U+10FFFF
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (!IsContinuation(p[i + k]))
                return false;
        }
        i += length;
    }
    return true;
}

TextEncoding DetectTextEncoding(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Gb18030;
}

bool QtKnowsGb18030()
{
    // Qt's own converters cover only the UTF and Latin-1 encodings; other names reach ICU when Qt
    // was built with it. Asked once: the answer cannot change while the program runs.
    static const bool knows = QStringDecoder(kGb18030).isValid() && QStringEncoder(kGb18030).isValid();
    return knows;
}

std::string Gb18030ToUtf8(std::string_view bytes, Gb18030Converter converter)
{
    if (converter == Gb18030Converter::Iconv)
        return IconvConvert("UTF-8", kGb18030, bytes, kUtf8Replacement);
    // The decoder keeps a sequence cut off at the end, waiting for more bytes, and has no call that
    // ends the input. A NUL byte ends it: it cannot continue any sequence, so a pending one comes
    // out as U+FFFD, and the NUL itself is then dropped.
    QByteArray terminated(bytes.data(), qsizetype(bytes.size()));
    terminated.append('\0');
    QStringDecoder decoder(kGb18030);
    QString text = decoder(terminated);
    text.chop(1);
    return text.toStdString();
}

std::string Utf8ToGb18030(std::string_view utf8, Gb18030Converter converter)
{
    if (converter == Gb18030Converter::Iconv)
        return IconvConvert(kGb18030, "UTF-8", utf8, kGb18030Replacement);
    QStringEncoder encoder(kGb18030, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return bytes.toStdString();
}

std::string Gb18030ToUtf8(std::string_view bytes)
{
    return Gb18030ToUtf8(bytes, QtKnowsGb18030() ? Gb18030Converter::Qt : Gb18030Converter::Iconv);
}

std::string Utf8ToGb18030(std::string_view utf8)
{
    return Utf8ToGb18030(utf8, QtKnowsGb18030() ? Gb18030Converter::Qt : Gb18030Converter::Iconv);
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    // 0x80..0x9F; the rest of the code page is Latin-1, whose bytes are their code points.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
        0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
        0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        const char32_t c = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string DecodeText(std::string_view stored, TextEncoding encoding)
{
    return encoding == TextEncoding::Gb18030 ? Gb18030ToUtf8(stored) : std::string(stored);
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding)
{
    return encoding == TextEncoding::Gb18030 ? Utf8ToGb18030(utf8) : std::string(utf8);
}

}  // namespace Daziv
