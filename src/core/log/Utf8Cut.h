#pragma once
// Cutting UTF-8 text to a byte limit without leaving half a character at the end.
#include <cstddef>

// The largest length not above `limit` at which text[0, length) does not end inside a multi-byte
// UTF-8 sequence. `size` is the number of bytes available in `text`. Bytes that are not valid
// UTF-8 are kept as they are: only a sequence that the cut would split is dropped.
std::size_t Utf8CutLength(const char* text, std::size_t size, std::size_t limit);
