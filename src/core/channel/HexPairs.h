#pragma once
// The two hexadecimal digits of every byte value, so a byte becomes text with one two-character
// copy: upper case for the capture formats, lower case for the log line.
#include <array>
#include <cstddef>

template <bool UpperCase>
inline constexpr std::array<char, 512> kHexPairTable = [] {
    constexpr const char* digits = UpperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::array<char, 512> pairs {};
    for (int b = 0; b < 256; ++b) {
        pairs[std::size_t(2 * b)] = digits[b >> 4];
        pairs[std::size_t(2 * b + 1)] = digits[b & 0xF];
    }
    return pairs;
}();
