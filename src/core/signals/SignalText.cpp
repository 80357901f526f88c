/*
 * Formats numbers and message names through std::to_chars and plain string building, so the
 * program's locale has no influence.
 */
#include "signals/SignalText.h"

#include <charconv>
#include <cmath>

#include "signals/SignalDecoder.h"

namespace {

std::string NumberText(double value, int digits)
{
    if (value == 0)
        return "0"; // also for -0
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buffer[32];
    // The buffer suffices for the 17 digits used at most: sign, point and an exponent such as
    // e-308 bring the text to 24 characters.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits).ptr;
    return std::string(buffer, end);
}

} // namespace

std::string PhysicalValueText(const SignalDef& signal, double physical)
{
    return NumberText(physical, signal.valueType == ValueType::kFloat ? 7 : 15);
}

std::string RawValueText(const SignalDef& signal, uint64_t raw)
{
    switch (signal.valueType) {
    case ValueType::kFloat:
        return NumberText(RawNumber(signal, raw), 7);
    case ValueType::kDouble:
        // 17 significant digits tell any two doubles apart, so the raw text loses nothing.
        return NumberText(RawNumber(signal, raw), 17);
    case ValueType::kInteger:
        break;
    }
    // The cast reads all 64 bits as two's complement: 0xFFFFFFFFFFFFFFFE gives -2 when signed.
    return signal.isSigned ? std::to_string(int64_t(raw)) : std::to_string(raw);
}

std::string MessageNameText(const MessageDef& message, uint32_t identifier)
{
    if (!message.j1939)
        return message.name;
    static constexpr char kHex[] = "0123456789ABCDEF";
    const uint8_t sa = J1939SourceAddress(identifier);
    std::string text = message.name;
    text += " (SA 0x";
    text += kHex[sa >> 4];
    // Both digits are written even for small addresses: 11 becomes 0x0B.
    text += kHex[sa & 15];
    text += ')';
    return text;
}
