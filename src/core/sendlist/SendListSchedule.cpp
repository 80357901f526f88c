/*
 * Works out which rows are due at a time given by the caller, without reading a clock. Cyclic mode
 * keeps one queue entry per row that still has sends, earliest first; sequence mode keeps a
 * position in a list of steps and one due time. Taking a send counts it and sets the next due time
 * at once, and pausing later shifts the pending times.
 */
#include "sendlist/SendListSchedule.h"

#include <algorithm>

// m_sent is sized from m_rows, since rows has been moved from by then; this relies on m_rows being
// declared first.
SendListSchedule::SendListSchedule(std::vector<ScheduledRow> rows, Mode mode, uint64_t loops, int64_t startUs)
    : m_rows(std::move(rows)), m_sent(m_rows.size(), 0), m_mode(mode), m_loops(loops)
{
    if (m_mode == Mode::Cyclic) {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].active && m_rows[i].periodUs > 0)
                m_queue.push({startUs, i});
        }
        return;
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // A row without period and count is sent only by hand here too: as a step it would send
        // without a gap and without an end.
        if (m_rows[i].active && (m_rows[i].periodUs > 0 || m_rows[i].count > 0))
            m_order.push_back(i);
    }
    m_stepDueUs = startUs;
    m_sequenceDone = m_order.empty();
}

int64_t SendListSchedule::NextDueUs() const
{
    if (m_mode == Mode::Cyclic)
        return m_queue.empty() ? -1 : m_queue.top().first;
    return m_sequenceDone ? -1 : m_stepDueUs;
}

int SendListSchedule::RunningRow() const
{
    if (m_mode != Mode::Sequence || m_sequenceDone)
        return -1;
    return int(m_order[m_position]);
}

size_t SendListSchedule::TakeDue(int64_t nowUs, std::vector<size_t>& due, size_t maxSends)
{
    if (m_paused)
        return 0;
    return m_mode == Mode::Cyclic ? TakeCyclic(nowUs, due, maxSends) : TakeSequence(nowUs, due, maxSends);
}

size_t SendListSchedule::TakeCyclic(int64_t nowUs, std::vector<size_t>& due, size_t maxSends)
{
    size_t taken = 0;
    while (taken < maxSends && !m_queue.empty() && m_queue.top().first <= nowUs) {
        auto [dueUs, row] = m_queue.top();
        m_queue.pop();
        const ScheduledRow& r = m_rows[row];
        const int64_t late = nowUs - dueUs;
        // With a period of 10 ms, a row 35 ms late goes out 4 times in this loop. With 100 ms, one
        // 250 ms late skips 2 cycles, sends once and is next due 50 ms from now. Skipped cycles
        // don't use up the count.
        if (late >= std::max(r.periodUs, kCatchUpUs)) {
            // Whole periods missed (a stalled event loop, a paused machine): given up and
            // counted, the phase kept.
            const int64_t missed = late / r.periodUs;
            m_skipped += uint64_t(missed);
            dueUs += missed * r.periodUs;
        }
        due.push_back(row);
        ++taken;
        ++m_sent[row];
        if (r.count == 0 || m_sent[row] < r.count)
            m_queue.push({dueUs + r.periodUs, row});
    }
    return taken;
}

size_t SendListSchedule::TakeSequence(int64_t nowUs, std::vector<size_t>& due, size_t maxSends)
{
    size_t taken = 0;
    while (taken < maxSends && !m_sequenceDone && m_stepDueUs <= nowUs) {
        const size_t row = m_order[m_position];
        const int64_t period = m_rows[row].periodUs;
        // With a period of 10 ms, a step 35 ms late goes once and the next is due 10 ms from now;
        // one 4 ms late keeps its time line, so the next follows after 6 ms.
        if (period > 0 && nowUs - m_stepDueUs >= period) {
            // Far behind: this step goes now and the time line restarts here, no burst.
            m_stepDueUs = nowUs;
            ++m_lateRestarts;
        }
        due.push_back(row);
        ++taken;
        ++m_sent[row];
        ++m_sentInStep;
        m_stepDueUs += period;
        // m_sentInStep starts again at each step, while m_sent adds up over all passes and can't
        // serve here.
        if (m_rows[row].count != 0 && m_sentInStep >= m_rows[row].count)
            AdvanceSequence();
    }
    return taken;
}

void SendListSchedule::AdvanceSequence()
{
    m_sentInStep = 0;
    if (++m_position < m_order.size())
        return;
    m_position = 0;
    ++m_pass;
    if (m_loops != 0 && m_pass >= m_loops) {
        m_sequenceDone = true;
        // Keeps the position a valid index after the last pass.
        m_position = m_order.size() - 1;
    }
}

void SendListSchedule::Pause(int64_t nowUs)
{
    if (m_paused)
        return;
    m_paused = true;
    m_pausedAtUs = nowUs;
}

void SendListSchedule::Resume(int64_t nowUs)
{
    if (!m_paused)
        return;
    m_paused = false;
    const int64_t shift = nowUs - m_pausedAtUs;
    if (shift <= 0)
        return;
    // All pending times move by the same amount: after a pause from 1000 to 6000, a send due at
    // 1500 is due at 6500.
    m_stepDueUs += shift;
    std::vector<Entry> entries;
    entries.reserve(m_queue.size());
    while (!m_queue.empty()) {
        entries.push_back(m_queue.top());
        m_queue.pop();
    }
    for (auto& [dueUs, row] : entries)
        m_queue.push({dueUs + shift, row});
}
