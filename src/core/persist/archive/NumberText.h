#pragma once
// Text <-> number conversions of the archive, independent of the process locale.
//
// Reading follows the classic C conversions: leading white space is skipped, a sign is optional,
// the number ends at the first character that cannot continue it (so "12ab" is 12). A text that
// does not begin with a number, or whose number is beyond the 32-bit range of its kind, gives no
// value, and the member keeps what it held.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Daziv {

std::optional<int32_t> ParseSigned32(std::string_view text);
// A minus sign wraps, as the C conversion does: "-1" gives 0xFFFFFFFF.
std::optional<uint32_t> ParseUnsigned32(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
std::optional<uint64_t> ParseAddress(std::string_view text);  // hexadecimal, as FormatAddress writes

// General notation with six significant digits, like a default-formatted stream.
std::string FormatDouble(double value);
std::string FormatAddress(const void* address);

}  // namespace Daziv
