/*
 * Turns numbers and times into text and back for the capture formats. Most Append functions fill a
 * small stack buffer through the matching Put function and append it in one go; AppendHexShort
 * only picks a width and passes on to AppendHex. The parsers set their result only on success, so
 * a caller's value survives a refused text. Both seconds parsers reduce their text to a digit
 * string and the position of its decimal point, and DigitsToMicros scales and rounds that in
 * integers, without floating point.
 */
#include "capture/CaptureText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace capture_text {

namespace {
    constexpr char kHexUpper[] = "0123456789ABCDEF";

    // Decimal digits two at a time: the writers below make every line of a running capture.
    constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
        std::array<uint64_t, 20> powers {};
        uint64_t p = 1;
        for (uint64_t& power : powers) {
            power = p;
            // After 10^19, the last entry, this product wraps around; that is defined for unsigned
            // values and the result is never stored.
            p *= 10;
        }
        return powers;
    }();
    // The two digits of v sit at index 2 * v: 42 is found at 84 and 85.
    constexpr std::array<char, 200> kDecimalPairs = [] {
        std::array<char, 200> pairs {};
        for (int v = 0; v < 100; ++v) {
            pairs[size_t(2 * v)] = char('0' + v / 10);
            pairs[size_t(2 * v + 1)] = char('0' + v % 10);
        }
        return pairs;
    }();
}

// Writes at most 24 characters whatever minDigits asks for, which keeps within kMaxPutBytes; the
// largest 64-bit value needs 20.
char* PutDecimal(char* p, uint64_t value, int minDigits)
{
    // The width first (from the number's bit width: 1233 / 4096 is a little above log10(2)),
    // then the digits from the end backwards, two at a time.
    const uint64_t nonZero = value | 1;
    const int floorLog = (std::bit_width(nonZero) * 1233) >> 12;
    // The estimate can be one too high, and the table corrects it: 999 has 10 bits, so floorLog is
    // 3, but 999 is below 1000 and gets 3 digits; 1000 gets 4.
    const int digits = floorLog + (nonZero < kPowersOfTen[size_t(floorLog)] ? 0 : 1);
    char* const end = p + std::max(digits, std::min(minDigits, 24));
    char* q = end;
    while (value >= 100) {
        q -= 2;
        std::memcpy(q, &kDecimalPairs[size_t(value % 100) * 2], 2);
        value /= 100;
    }
    // One or two digits are left here. 12345 has put down 45 and 23 and leaves a single 1; a pair
    // would write a zero in front of it, outside the computed width.
    if (value >= 10) {
        q -= 2;
        std::memcpy(q, &kDecimalPairs[size_t(value) * 2], 2);
    } else {
        *--q = char('0' + value);
    }
    // Whatever minDigits added in front of the number is still unwritten and becomes zeros.
    while (q > p)
        *--q = '0';
    return end;
}

void AppendDecimal(std::string& out, uint64_t value, int minDigits)
{
    char text[kMaxPutBytes];
    out.append(text, PutDecimal(text, value, minDigits));
}

char* PutTime(char* p, int64_t timeUs)
{
    const uint64_t us = timeUs < 0 ? 0 : uint64_t(timeUs);
    p = PutDecimal(p, us / 1000000);
    *p++ = '.';
    // Always six decimals: three pairs.
    const uint32_t fraction = uint32_t(us % 1000000);
    std::memcpy(p, &kDecimalPairs[size_t(fraction / 10000) * 2], 2);
    std::memcpy(p + 2, &kDecimalPairs[size_t(fraction / 100 % 100) * 2], 2);
    std::memcpy(p + 4, &kDecimalPairs[size_t(fraction % 100) * 2], 2);
    return p + 6;
}

void AppendTime(std::string& out, int64_t timeUs)
{
    char text[kMaxPutBytes];
    out.append(text, PutTime(text, timeUs));
}

// digits must not exceed 8, or the shifts would reach past the 32 bits of value.
char* PutHex(char* p, uint32_t value, int digits)
{
    // An odd count writes its top nibble alone so that the rest goes in whole bytes: 0x123 in 3
    // digits is '1', then the byte 0x23.
    if (digits % 2 != 0) {
        *p++ = kHexUpper[(value >> (4 * (digits - 1))) & 0xF];
        --digits;
    }
    for (int shift = 4 * (digits - 2); shift >= 0; shift -= 8) {
        p = PutHexByte(p, uint8_t(value >> shift));
    }
    return p;
}

void AppendHex(std::string& out, uint32_t value, int digits)
{
    char text[kMaxPutBytes];
    out.append(text, PutHex(text, value, digits));
}

void AppendHexShort(std::string& out, uint32_t value, int minDigits)
{
    int digits = minDigits < 1 ? 1 : minDigits;
    // The test against 8 comes first because a shift by 32 would be undefined.
    while (digits < 8 && (value >> (4 * digits)) != 0)
        ++digits;
    AppendHex(out, value, digits);
}

bool ParseHex(std::string_view text, uint32_t& value, size_t maxDigits)
{
    // A maxDigits above 8 refuses every text, so the shifts below cannot push a digit out of v.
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
    // Eighteen digits always fit in 64 bits, so the loop needs no overflow check.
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

namespace {

    bool IsDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    size_t DigitRun(std::string_view text, size_t from)
    {
        size_t end = from;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        return end - from;
    }

    // Seconds written as the decimal digits `digits` with the decimal point after `point` of them
    // (point may be negative or past the end), rounded to the nearest microsecond.
    bool DigitsToMicros(std::string digits, int64_t point, int64_t& timeUs)
    {
        size_t zeros = 0;
        while (zeros < digits.size() && digits[zeros] == '0')
            ++zeros;
        // Leading zeros go first, so that the limit of 18 below counts only digits that carry
        // value. For "0.0000005" this leaves "5" with point at -6 and whole at 0.
        digits.erase(0, zeros);
        point -= int64_t(zeros);
        const int64_t whole = point + 6; // digits worth a microsecond or more
        // A negative whole means less than a tenth of a microsecond, which rounds to 0. An
        // all-zero text ends here too, however large its exponent.
        if (digits.empty() || whole < 0) {
            timeUs = 0;
            return true;
        }
        if (whole > 18)
            return false; // 10^18 µs or more
        uint64_t us = 0;
        // Missing digits count as zeros: "17e8" arrives as "17" with point 10, so 14 zeros follow
        // to make 1700000000 seconds in microseconds.
        for (int64_t i = 0; i < whole; ++i)
            us = us * 10 + (size_t(i) < digits.size() ? uint64_t(digits[size_t(i)] - '0') : 0);
        // The first digit cut off decides, and a half rounds up: the "5" of 0.0000005 s gives 1
        // µs.
        if (size_t(whole) < digits.size() && digits[size_t(whole)] >= '5')
            ++us;
        // Rounding up can carry 18 nines to 10^18, one past the limit.
        if (us > uint64_t(kMaxTimeUs))
            return false;
        timeUs = int64_t(us);
        return true;
    }

} // namespace

bool ParseSeconds(std::string_view text, int64_t& timeUs)
{
    const size_t whole = DigitRun(text, 0);
    if (whole < 1 || whole > 12)
        return false;
    size_t decimals = 0;
    if (whole < text.size()) {
        if (text[whole] != '.')
            return false;
        decimals = DigitRun(text, whole + 1);
        if (whole + 1 + decimals != text.size() || decimals > 9)
            return false;
    }
    std::string digits(text.substr(0, whole));
    // The decimals are taken from the end of the text; with none, as in "12" or "12.", this
    // appends nothing.
    digits.append(text.substr(text.size() - decimals));
    return DigitsToMicros(std::move(digits), int64_t(whole), timeUs);
}

bool ParseDecimalSeconds(std::string_view text, int64_t& timeUs)
{
    if (text.size() > 64) // far more than any program prints for a double
        return false;
    const size_t whole = DigitRun(text, 0);
    size_t at = whole;
    size_t decimals = 0;
    if (at < text.size() && text[at] == '.') {
        decimals = DigitRun(text, at + 1);
        at += 1 + decimals;
    }
    // Refuses a lone "." and also any sign in front, since no digit run starts there.
    if (whole + decimals == 0)
        return false;
    int64_t exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        const size_t length = DigitRun(text, at);
        // Four digits keep the exponent small enough for plain arithmetic; DigitsToMicros then
        // judges the size of the result.
        if (length < 1 || length > 4)
            return false;
        for (size_t i = 0; i < length; ++i)
            exponent = exponent * 10 + (text[at + i] - '0');
        if (negative)
            exponent = -exponent;
        at += length;
    }
    if (at != text.size())
        return false;
    std::string digits(text.substr(0, whole));
    if (decimals != 0)
        digits.append(text.substr(whole + 1, decimals));
    // The exponent only moves the decimal point: "1.7e+09" becomes the digits "17" with the point
    // after 10 of them.
    return DigitsToMicros(std::move(digits), int64_t(whole) + exponent, timeUs);
}

std::string_view NextToken(std::string_view& text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    // The token is a view into the caller's text, not a copy, so it lives only as long as that
    // text.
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
