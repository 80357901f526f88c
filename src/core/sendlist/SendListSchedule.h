#pragma once
// When each row of a send list is due. A pure calculator on one time line (microseconds of any
// monotonic clock): the caller says what time it is and takes the rows due by then, so a timer
// (SendListRunner), a headless runner or a test can drive it.
//
// Cyclic: every row with a period runs on its own cycle from the start, until its count. Each
// next send is due one period after the previous one was due (not after it went out), so lateness
// never adds up into drift. A row late by less than kCatchUpUs (an event loop held up for a
// moment) sends the cycles it missed at once, so its count keeps up with the time; a row later
// than that and than its own period skips them (they are counted) instead of sending a burst of
// any length.
// Sequence: the rows run top to bottom, each `count` times with its period as the gap (the gap
// after its last send too), then the next row; the list is passed `loops` times, or forever. A
// row without a count limit holds the sequence at that row; a row with neither period nor count is
// only sent by hand, in both modes, and the sequence passes it by. A step more than a period late is
// taken at once and the time line restarts there, so every row still sends exactly its count.
#include <cstddef>
#include <cstdint>
#include <queue>
#include <vector>

struct ScheduledRow {
    bool active = true;    // enabled, and its cells give frames
    int64_t periodUs = 0;  // 0 (with count 0 in a sequence): the row is only sent by hand
    uint64_t count = 0;    // 0: no limit
};

class SendListSchedule {
public:
    enum class Mode { Cyclic, Sequence };
    // How late a row may be and still send every cycle it missed: a stall of the event loop of a
    // few tens of milliseconds costs no cycles.
    static constexpr int64_t kCatchUpUs = 100000;

    SendListSchedule() = default;
    // loops: passes of a sequence, 0 for no end (unused in cyclic mode). The first sends are due
    // at startUs.
    SendListSchedule(std::vector<ScheduledRow> rows, Mode mode, uint64_t loops, int64_t startUs);

    // Appends to `due` the index of every row send due by nowUs, in time order (rows due at the
    // same moment top to bottom), at most maxSends; returns how many were appended.
    size_t TakeDue(int64_t nowUs, std::vector<size_t>& due, size_t maxSends);
    // When the next send is due; -1 once nothing more will be sent.
    int64_t NextDueUs() const;
    bool Finished() const { return NextDueUs() < 0; }

    // While paused nothing becomes due; Resume moves every pending send later by the time the
    // pause lasted, so the rows keep their phase to one another.
    void Pause(int64_t nowUs);
    void Resume(int64_t nowUs);
    bool Paused() const { return m_paused; }

    uint64_t SentOf(size_t row) const { return row < m_sent.size() ? m_sent[row] : 0; }
    uint64_t Skipped() const { return m_skipped; }  // cyclic sends given up because they were late
    uint64_t LateRestarts() const { return m_lateRestarts; }  // sequence steps taken late
    // Sequence: the row sending now (or waiting for its gap); -1 in cyclic mode or when done.
    int RunningRow() const;
    uint64_t PassesDone() const { return m_pass; }
    size_t RowCount() const { return m_rows.size(); }

private:
    using Entry = std::pair<int64_t, size_t>;  // due time, row
    size_t TakeCyclic(int64_t nowUs, std::vector<size_t>& due, size_t maxSends);
    size_t TakeSequence(int64_t nowUs, std::vector<size_t>& due, size_t maxSends);
    void AdvanceSequence();

    std::vector<ScheduledRow> m_rows;
    std::vector<uint64_t> m_sent;
    Mode m_mode = Mode::Cyclic;
    uint64_t m_loops = 1;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> m_queue;
    // Sequence state.
    std::vector<size_t> m_order;  // active rows, top to bottom
    size_t m_position = 0;        // index into m_order
    uint64_t m_sentInStep = 0;
    uint64_t m_pass = 0;
    int64_t m_stepDueUs = 0;
    bool m_sequenceDone = true;

    bool m_paused = false;
    int64_t m_pausedAtUs = 0;
    uint64_t m_skipped = 0;
    uint64_t m_lateRestarts = 0;
};
