#include "SequenceTracker.h"

std::optional<uint64_t> SequenceTracker::Widen(uint32_t sequence) const
{
    if (m_next == 0)
        return sequence;
    // Place the number within 2^31 of the highest one seen, so a wrap past FFFFFFFF goes forward
    // and an old number stays behind.
    const uint64_t highest = m_next - 1;
    const int64_t delta = static_cast<int32_t>(sequence - static_cast<uint32_t>(highest));
    if (delta < 0 && static_cast<uint64_t>(-delta) > highest)
        return std::nullopt;  // would lie before the stream's first number
    return static_cast<uint64_t>(static_cast<int64_t>(highest) + delta);
}

void SequenceTracker::Add(uint32_t sequence)
{
    ++m_received;
    const std::optional<uint64_t> widened = Widen(sequence);
    if (!widened) {
        // Not a member of this stream (it would precede number 0): it cannot fill a gap.
        ++m_duplicated;
        return;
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
        return;
    }
    // Behind the highest: either it fills a gap (late) or it was seen already.
    auto it = m_gaps.upper_bound(n);
    if (it == m_gaps.begin()) {
        ++m_duplicated;
        return;
    }
    --it;
    const uint64_t first = it->first;
    const uint64_t end = it->second;
    if (n >= end) {
        ++m_duplicated;
        return;
    }
    m_gaps.erase(it);
    if (first < n)
        m_gaps.emplace(first, n);
    if (n + 1 < end)
        m_gaps.emplace(n + 1, end);
    --m_missingTotal;
    ++m_reordered;
}
