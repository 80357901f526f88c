#include "verify/SequenceTracker.h"

#include <algorithm>

SequenceTracker::SequenceTracker(int bits)
    : m_bits(std::clamp(bits, 1, 32)), m_mask((uint64_t(1) << m_bits) - 1)
{
}

std::optional<uint64_t> SequenceTracker::Widen(uint32_t sequence) const
{
    const uint64_t value = sequence & m_mask;
    if (m_next == 0)
        return value;
    // Place the number within half the range of the highest one seen, so a wrap past the highest
    // value goes forward and an old number stays behind.
    const uint64_t highest = m_next - 1;
    const uint64_t half = (m_mask + 1) / 2;
    const uint64_t ahead = (value - highest) & m_mask;
    const int64_t delta = ahead >= half ? int64_t(ahead) - int64_t(m_mask + 1) : int64_t(ahead);
    if (delta < 0 && static_cast<uint64_t>(-delta) > highest)
        return std::nullopt;  // would lie before the stream's first number
    return static_cast<uint64_t>(static_cast<int64_t>(highest) + delta);
}

std::optional<uint64_t> SequenceTracker::Add(uint32_t sequence)
{
    ++m_received;
    const std::optional<uint64_t> widened = Widen(sequence);
    if (!widened) {
        // Not a member of this stream (it would precede number 0): it cannot fill a gap.
        ++m_duplicated;
        return std::nullopt;
    }
    const uint64_t n = *widened;
    if (n >= m_next) {
        if (n > m_next) {
            m_gaps.emplace(m_next, n);
            m_missingTotal += n - m_next;
            if (m_gaps.size() > kMaxGaps)
                m_gaps.erase(m_gaps.begin());
        }
        m_next = n + 1;
        return n;
    }
    // Behind the highest: either it fills a gap (late) or it was seen already.
    auto it = m_gaps.upper_bound(n);
    if (it == m_gaps.begin()) {
        ++m_duplicated;
        return n;
    }
    --it;
    const uint64_t first = it->first;
    const uint64_t end = it->second;
    if (n >= end) {
        ++m_duplicated;
        return n;
    }
    m_gaps.erase(it);
    if (first < n)
        m_gaps.emplace(first, n);
    if (n + 1 < end)
        m_gaps.emplace(n + 1, end);
    --m_missingTotal;
    ++m_reordered;
    return n;
}
