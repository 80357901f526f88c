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

}  // namespace

std::size_t Utf8CutLength(const char* text, std::size_t size, std::size_t limit)
{
    if (size <= limit)
        return size;
    // The cut falls inside a sequence only when the byte right after it is a continuation byte.
    if (!IsContinuation(static_cast<unsigned char>(text[limit])))
        return limit;
    // Walk back to the lead byte (a sequence has at most three continuation bytes).
    std::size_t lead = limit;
    for (int steps = 0; steps < 3 && lead > 0; ++steps) {
        --lead;
        const auto byte = static_cast<unsigned char>(text[lead]);
        if (!IsContinuation(byte)) {
            const std::size_t length = SequenceLength(byte);
            // A valid lead byte whose sequence reaches past the cut: drop the whole sequence.
            return (length > 1 && lead + length > limit) ? lead : limit;
        }
    }
    return limit;  // stray continuation bytes: nothing to keep whole
}
