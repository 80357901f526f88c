#pragma once
// Small text helpers the text formats share: numbers and hexadecimal written without printf (the
// capture worker formats hundreds of thousands of frames a second), and strict parsers that never
// read past the text they are given.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "channel/HexPairs.h"

namespace capture_text {

// The writers below also come as Put*, which write at p (room for kMaxPutBytes) and return the
// end of what they wrote: a line is made in a buffer of the caller's and appended at once.
constexpr int kMaxPutBytes = 28;

// "1700000000.123456": seconds and six decimals; a negative time is written as 0.
void AppendTime(std::string& out, int64_t timeUs);
char* PutTime(char* p, int64_t timeUs);
// Unsigned decimal, at least minDigits digits (zero-padded).
void AppendDecimal(std::string& out, uint64_t value, int minDigits = 1);
char* PutDecimal(char* p, uint64_t value, int minDigits = 1);
// Upper-case hexadecimal of the low `digits` nibbles (zero-padded).
void AppendHex(std::string& out, uint32_t value, int digits);
char* PutHex(char* p, uint32_t value, int digits);

// The two upper-case hexadecimal digits of every byte value.
inline constexpr const std::array<char, 512>& kHexPairs = kHexPairTable<true>;

inline char* PutHexByte(char* p, uint8_t b)
{
    std::memcpy(p, &kHexPairs[size_t(b) * 2], 2);
    return p + 2;
}
// Upper-case hexadecimal without leading zeros ("0" for 0), or zero-padded to minDigits.
void AppendHexShort(std::string& out, uint32_t value, int minDigits = 1);

// 0-15 for a hexadecimal digit, -1 otherwise.
inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// All of text as hexadecimal, 1 to maxDigits digits (at most 8).
bool ParseHex(std::string_view text, uint32_t& value, size_t maxDigits = 8);
// All of text as an unsigned decimal of 1 to maxDigits digits (at most 18).
bool ParseDecimal(std::string_view text, uint64_t& value, size_t maxDigits = 18);
// The latest time a reader gives: what twelve integer digits of seconds hold. Every writer writes
// it back in a form its reader takes.
constexpr int64_t kMaxTimeUs = 999999999999999999;

// All of text as non-negative decimal seconds, "12", "12." or "12.345678" (up to 12 integer
// digits, up to 9 decimals), into microseconds, rounded to the nearest one.
bool ParseSeconds(std::string_view text, int64_t& timeUs);
// Seconds as a program prints a floating-point number: also "1.7e+09", "1E-05" or ".5", any
// number of digits. The decimal text is taken exactly, so one number written two ways reads the
// same: rounded to the nearest microsecond, up to kMaxTimeUs.
bool ParseDecimalSeconds(std::string_view text, int64_t& timeUs);

// The next run of characters that are not blanks; text is advanced past it. Empty at the end.
std::string_view NextToken(std::string_view& text);
std::string_view TrimBlanks(std::string_view text);

// Calls onLine(number, line) for each line: lines end at "\n", a "\r" before it is dropped, the last
// line needs no end. Numbers start at 1. onLine returns false to stop.
template <typename OnLine> void ForEachLine(std::string_view text, OnLine&& onLine)
{
    uint64_t number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!onLine(++number, line))
            return;
        pos = next;
    }
}

} // namespace capture_text
