#include "capture/CaptureText.h"

namespace capture_text {

namespace {
    constexpr char kHexUpper[] = "0123456789ABCDEF";
}

void AppendDecimal(std::string& out, uint64_t value, int minDigits)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < minDigits && n < int(sizeof digits))
        digits[n++] = '0';
    while (n > 0)
        out.push_back(digits[--n]);
}

void AppendTime(std::string& out, int64_t timeUs)
{
    const uint64_t us = timeUs < 0 ? 0 : uint64_t(timeUs);
    AppendDecimal(out, us / 1000000);
    out.push_back('.');
    AppendDecimal(out, us % 1000000, 6);
}

void AppendHex(std::string& out, uint32_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out.push_back(kHexUpper[(value >> shift) & 0xF]);
}

void AppendHexShort(std::string& out, uint32_t value)
{
    int digits = 1;
    while (digits < 8 && (value >> (4 * digits)) != 0)
        ++digits;
    AppendHex(out, value, digits);
}

bool ParseHex(std::string_view text, uint32_t& value, size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits || maxDigits > 8)
        return false;
    uint32_t v = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        v = (v << 4) | uint32_t(d);
    }
    value = v;
    return true;
}

bool ParseDecimal(std::string_view text, uint64_t& value, size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits || maxDigits > 18)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
    }
    value = v;
    return true;
}

bool ParseSeconds(std::string_view text, int64_t& timeUs)
{
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    uint64_t seconds = 0;
    if (!ParseDecimal(whole, seconds, 12))
        return false;
    uint64_t micros = 0;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (fraction.size() > 9)
            return false;
        for (size_t i = 0; i < 6; ++i) {
            char c = i < fraction.size() ? fraction[i] : '0';
            if (c < '0' || c > '9')
                return false;
            micros = micros * 10 + uint64_t(c - '0');
        }
        for (size_t i = 6; i < fraction.size(); ++i) {
            if (fraction[i] < '0' || fraction[i] > '9')
                return false;
        }
    }
    timeUs = int64_t(seconds * 1000000 + micros);
    return true;
}

std::string_view NextToken(std::string_view& text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    const std::string_view token = text.substr(start, end - start);
    text.remove_prefix(end);
    return token;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace capture_text
