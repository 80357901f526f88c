/*
 * Drives a send schedule from a timer and puts the due frames on one connection. Start builds the
 * schedule and a parallel list of frame makers, both indexed by row; each tick then takes the due
 * rows, sends them as one batch, counts what went out and arms the timer again. A tick that finds
 * the link down pauses the schedule and leaves the timer unarmed, until a status report with the
 * link up resumes both. Sends by hand bypass the schedule but share the sent counts.
 */
#include "sendlist/SendListRunner.h"

#include <algorithm>

#include "channel/CConnection.h"

SendListRunner::SendListRunner(CConnection& connection, QObject* parent) : QObject(parent), m_c(connection)
{
    connect(&m_timer, &DeadlineTimer::timeout, this, &SendListRunner::OnTick);
    // Status reports come with every link change (and every read or send that counted frames); a
    // waiting list only checks a flag there.
    connect(&m_c, &CConnection::statusReported, this, &SendListRunner::OnStatus, Qt::DirectConnection);
}

SendListRunner::~SendListRunner() = default;

bool SendListRunner::Start(const SendList& list)
{
    Stop();
    std::vector<ScheduledRow> rows;
    m_rowSends.clear();
    const std::shared_ptr<const SignalDatabases>& databases = m_c.Signals().Databases();
    for (const SendListRow& r : list.rows) {
        const SendListRowCheck check = CheckSendListRow(r, databases.get());
        // Disabled and bad rows get an entry too, so a row index from the schedule fits m_rowSends
        // and m_sent directly.
        m_rowSends.push_back(MakeRowSends(r, check, databases));
        ScheduledRow s;
        s.active = r.enabled && check.Ok();
        s.periodUs = int64_t(check.periodMs) * 1000;
        s.count = uint64_t(check.sendCount);
        rows.push_back(s);
    }
    const auto mode = list.sequence ? SendListSchedule::Mode::Sequence : SendListSchedule::Mode::Cyclic;
    const int64_t now = MonotonicNowUs();
    m_schedule = SendListSchedule(std::move(rows), mode, uint64_t(std::max(list.loops, 0)), now);
    m_sent.assign(list.rows.size(), 0);
    if (m_schedule.Finished()) {
        Q_EMIT progress();
        return false;
    }
    m_running = true;
    m_lastProgressUs = now;
    // Without a link the schedule pauses at its own start time, so Resume moves the first sends to
    // the moment the link is seen up.
    if (m_c.LinkUp() == 0)
        m_schedule.Pause(now);
    else
        Arm();
    Q_EMIT runningChanged(true);
    Q_EMIT progress();
    SetRunningRow(m_schedule.RunningRow());
    return true;
}

// When nothing runs, only the timer is cancelled and no signal goes out. m_running is cleared
// before the signals, so a slot that asks IsRunning gets false; the forced progress reports counts
// the interval held back.
void SendListRunner::Stop()
{
    m_timer.Cancel();
    if (!m_running)
        return;
    m_running = false;
    SetRunningRow(-1);
    NoteProgress(true);
    Q_EMIT runningChanged(false);
}

uint64_t SendListRunner::FramesSent() const
{
    uint64_t frames = 0;
    for (uint64_t sent : m_sent)
        frames += sent;
    return frames;
}

void SendListRunner::ResizeCounts(size_t rows)
{
    m_sent.resize(rows, 0);
}

void SendListRunner::ResetCounts()
{
    std::fill(m_sent.begin(), m_sent.end(), 0);
    Q_EMIT progress();
}

bool SendListRunner::SendRowOnce(const SendList& list, size_t row)
{
    if (row >= list.rows.size() || m_c.LinkUp() == 0)
        return false;
    const SendListRow& r = list.rows[row];
    const std::shared_ptr<const SignalDatabases>& databases = m_c.Signals().Databases();
    const SendListRowCheck check = CheckSendListRow(r, databases.get());
    if (!check.Ok())
        return false;
    if (m_handSends.size() < list.rows.size())
        m_handSends.resize(list.rows.size());
    HandSends& hand = m_handSends[row];
    // Any edit to the row or a change of databases makes new sends, so a counter starts afresh.
    // The stored shared_ptr keeps the old databases alive, so new ones can't have the same address
    // and pass for them.
    if (!(hand.row == r) || hand.databases != databases) {
        hand = { r, databases, MakeRowSends(r, check, databases) };
    }
    const int64_t before = m_c.SendCount();
    if (!m_c.SendFrames({hand.sends.Next()}))
        return false;
    if (m_sent.size() < list.rows.size())
        m_sent.resize(list.rows.size(), 0);
    // Counted only when the connection's own send count moved, as in OnTick.
    if (m_c.SendCount() != before)
        ++m_sent[row];
    Q_EMIT progress();
    return true;
}

// With nothing left to send the timer stays unarmed. After a tick cut short by kMaxSendsPerTick,
// the due time passed on is already in the past.
void SendListRunner::Arm()
{
    const int64_t next = m_schedule.NextDueUs();
    if (next >= 0)
        m_timer.ArmAt(next);
}

void SendListRunner::OnTick()
{
    if (!m_running)
        return;
    const int64_t now = MonotonicNowUs();
    // Checked before TakeDue, because the schedule counts a row as sent once it is taken.
    if (m_c.LinkUp() == 0) {
        // The link dropped (a client that left a server says so only here): wait for it.
        m_schedule.Pause(now);
        return;
    }
    m_due.clear();
    m_schedule.TakeDue(now, m_due, kMaxSendsPerTick);
    if (!m_due.empty()) {
        m_batch.clear();
        for (size_t row : m_due)
            m_batch.push_back(m_rowSends[row].Next());
        // The connection lists only the records that went out (a full TCP send queue drops the
        // rest), in order: one record per due row.
        const int64_t before = m_c.SendCount();
        m_c.SendFrames(m_batch);
        // If 5 rows were due and the count rose by 3, the first 3 entries of m_due are credited. A
        // row that caught up on several cycles stands in m_due several times and is credited for
        // each.
        const size_t out = size_t(m_c.SendCount() - before);
        for (size_t i = 0; i < m_due.size() && i < out; ++i)
            ++m_sent[m_due[i]];
        NoteProgress(false);
    }
    SetRunningRow(m_schedule.RunningRow());
    if (m_schedule.Finished()) {
        Stop();
        return;
    }
    Arm();
}

void SendListRunner::OnStatus(const ConnectionStatus& status)
{
    if (!m_running)
        return;
    if (status.strState == "连接关闭") {
        // The user stopped the link: the list stops with it, as periodic sending does.
        Stop();
        return;
    }
    // Resume has to come before Arm, which reads the due time that Resume has just moved.
    if (m_schedule.Paused() && m_c.LinkUp() != 0) {
        m_schedule.Resume(MonotonicNowUs());
        Arm();
    }
}

void SendListRunner::SetRunningRow(int row)
{
    if (row == m_runningRow)
        return;
    m_runningRow = row;
    Q_EMIT runningRowChanged(row);
}

void SendListRunner::NoteProgress(bool now)
{
    const int64_t t = MonotonicNowUs();
    if (now || t - m_lastProgressUs >= int64_t(kProgressIntervalMs) * 1000) {
        m_lastProgressUs = t;
        Q_EMIT progress();
    }
}
