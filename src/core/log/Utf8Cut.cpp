#include "log/Utf8Cut.h"

namespace {

// Number of bytes of the sequence a lead byte starts, or 0 for a continuation or invalid byte.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::size_t Utf8CompleteLength(const char* text, std::size_t length)
{
    // Find the last byte that is not a continuation byte; a sequence is at most four bytes long,
    // so only the last four bytes matter.
    std::size_t lead = length;
    while (lead > 0 && length - lead < 4) {
        --lead;
        const auto byte = static_cast<unsigned char>(text[lead]);
        if (IsContinuation(byte))
            continue;
        const std::size_t needed = SequenceLength(byte);
        // A lead byte whose sequence needs more bytes than are left: drop the sequence whole.
        return (needed > 1 && lead + needed > length) ? lead : length;
    }
    return length; // no lead byte near the end: stray continuation bytes are kept as they are
}
