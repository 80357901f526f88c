#pragma once
// Cutting UTF-8 text to a byte limit without leaving half a character at the end.
#include <cstddef>

// The length of text[0, length) without a multi-byte UTF-8 sequence that is left incomplete at
// its end, as when a longer text was cut at `length` bytes. Anything else, valid or not, is kept.
std::size_t Utf8CompleteLength(const char* text, std::size_t length);
