#pragma once
// Checks the sequence numbers of one stream of numbered frames, which start at 0 and rise by one
// per frame. A number above the next expected one opens a gap (counted lost); a number that fills a
// gap later was reordered, not lost; a number seen before is a duplicate.
//
// Numbers are `bits` wide (32 by default; short frames carry 7, 12 or 16 bits, see FramePattern.h)
// and wrap to 0 after the highest value. They are widened to 64 bits relative to the highest one
// seen: a number up to half the range ahead goes forward, one up to half the range behind is old.
// So a wrap is followed as long as no run of more than half the range (63 frames at 7 bits, 2047
// at 12, 32767 at 16) is lost or delayed at once; a longer run is miscounted.
#include <cstdint>
#include <map>
#include <optional>

class SequenceTracker {
public:
    explicit SequenceTracker(int bits = 32);

    // Returns the widened number, or nothing for a number that would precede the stream's start.
    std::optional<uint64_t> Add(uint32_t sequence);

    uint64_t Received() const { return m_received; }
    uint64_t Lost() const { return m_missingTotal; } // numbers skipped and not (yet) seen
    uint64_t Reordered() const { return m_reordered; }
    uint64_t Duplicated() const { return m_duplicated; } // also numbers that precede the stream
    // One past the highest widened number seen (0 before the first).
    uint64_t Next() const { return m_next; }
    int Bits() const { return m_bits; }

    // Gaps are kept to tell a late frame from a duplicate; beyond this many the oldest gap is
    // forgotten (its frames stay counted lost, and a late one then counts as a duplicate).
    static constexpr size_t kMaxGaps = 100000;

private:
    std::optional<uint64_t> Widen(uint32_t sequence) const;

    int m_bits = 32;
    uint64_t m_mask = 0xFFFFFFFFu;
    uint64_t m_next = 0; // one past the highest number seen (widened)
    uint64_t m_received = 0;
    uint64_t m_missingTotal = 0;
    uint64_t m_reordered = 0;
    uint64_t m_duplicated = 0;
    std::map<uint64_t, uint64_t> m_gaps; // first missing number -> one past the last
};
