#pragma once
// Checks the 32-bit sequence numbers of one stream of generated frames, which start at 0 and rise
// by one per frame. A number above the next expected one opens a gap (counted lost); a number that
// fills a gap later was reordered, not lost; a number seen before is a duplicate. The 32-bit
// numbers are widened to 64 bits relative to the highest one seen, so a wrap is followed.
#include <cstdint>
#include <map>
#include <optional>

class SequenceTracker {
public:
    void Add(uint32_t sequence);

    uint64_t Received() const { return m_received; }
    uint64_t Lost() const { return m_missingTotal; }  // numbers skipped and not (yet) seen
    uint64_t Reordered() const { return m_reordered; }
    uint64_t Duplicated() const { return m_duplicated; }  // also numbers that precede the stream

    // Gaps are kept to tell a late frame from a duplicate; beyond this many the oldest gap is
    // forgotten (its frames stay counted lost, and a late one then counts as a duplicate).
    static constexpr size_t kMaxGaps = 100000;

private:
    std::optional<uint64_t> Widen(uint32_t sequence) const;

    uint64_t m_next = 0;  // one past the highest number seen (widened)
    uint64_t m_received = 0;
    uint64_t m_missingTotal = 0;
    uint64_t m_reordered = 0;
    uint64_t m_duplicated = 0;
    std::map<uint64_t, uint64_t> m_gaps;  // first missing number -> one past the last
};
