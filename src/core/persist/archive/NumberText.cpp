/*
 * Converts number texts to values and back. The two 32-bit integer parsers share one decimal
 * scanner and differ in range check and sign handling, while doubles and hexadecimal addresses go
 * through from_chars and to_chars. Each parser reports failure as an empty optional, so a caller
 * can tell it from a parsed zero.
 */
#include "persist/archive/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Daziv {
namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The sign stays apart from the digits because each caller applies its own range: 2147483648 is
// too big for a signed result, but with a minus sign it fits.
struct SignedMagnitude {
    bool negative = false;
    uint64_t magnitude = 0;
};

// Digits after optional white space and sign. The magnitude saturates just above the 32-bit
// range, which is all the callers need to tell "too big" apart.
std::optional<SignedMagnitude> ParseDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    SignedMagnitude result;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        result.negative = text[i] == '-';
        ++i;
    }
    const std::size_t firstDigit = i;
    constexpr uint64_t kSaturated = uint64_t{1} << 33;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Capping at 2^33 keeps the next multiplication by ten well inside 64 bits however many
        // digits follow, and the cap still exceeds UINT32_MAX, so both callers refuse it.
        result.magnitude = std::min<uint64_t>(result.magnitude * 10 + uint64_t(text[i] - '0'), kSaturated);
        ++i;
    }
    if (i == firstDigit)
        return std::nullopt;
    return result;
}

}  // namespace

std::optional<int32_t> ParseSigned32(std::string_view text)
{
    const auto parsed = ParseDecimal(text);
    if (!parsed)
        return std::nullopt;
    const int64_t value = parsed->negative ? -int64_t(parsed->magnitude) : int64_t(parsed->magnitude);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}

std::optional<uint32_t> ParseUnsigned32(std::string_view text)
{
    const auto parsed = ParseDecimal(text);
    if (!parsed || parsed->magnitude > UINT32_MAX)
        return std::nullopt;
    const uint32_t magnitude = uint32_t(parsed->magnitude);
    return parsed->negative ? uint32_t(0u - magnitude) : magnitude;
}

std::optional<double> ParseDouble(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    // from_chars takes a minus sign but not a plus sign.
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-')
        ++i;
    double value = 0;
    // Parsing stops at the first character that does not fit; a number outside the double range,
    // such as "1e999", is an error and gives no value.
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::optional<uint64_t> ParseAddress(std::string_view text)
{
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text has to be used up: "1f" gives 31, but "0x1f" stops at the x and is refused,
    // as is an empty text.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string FormatDouble(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string FormatAddress(const void* address)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, reinterpret_cast<uintptr_t>(address), 16);
    return std::string(buffer, error == std::errc() ? end : buffer);
}

}  // namespace Daziv
