/*
 * Sends a schedule's frames as they come due, driven by a single-shot timer that each tick arms
 * again. Start sets time zero and queues the first tick; OnTick takes the due frames, sends them
 * and chooses the next delay. Stopping, failure and completion all go through End, which clears
 * m_running before it emits.
 */
#include "capture/ReplayPlayer.h"

#include <algorithm>
#include <climits>

ReplayPlayer::ReplayPlayer(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplayPlayer::OnTick);
}

void ReplayPlayer::Start(ReplaySchedule schedule, SendFunction send)
{
    if (m_running)
        Stop();
    m_schedule = std::move(schedule);
    m_send = std::move(send);
    m_batch.reserve(kMaxBatch);
    m_running = true;
    m_clock.start();
    m_sinceProgress.start();
    m_timer.start(0);
}

void ReplayPlayer::Stop()
{
    if (m_running)
        End(false, QString());
}

void ReplayPlayer::End(bool completed, const QString& message)
{
    m_timer.stop();
    m_running = false;
    ReportProgress();
    Q_EMIT finished(completed, message);
}

void ReplayPlayer::ReportProgress()
{
    m_sinceProgress.restart();
    Q_EMIT progress(m_schedule.FramesHandedOut(), m_schedule.FramesPerPass(), m_schedule.Pass());
}

void ReplayPlayer::OnTick()
{
    if (!m_running)
        return;
    m_batch.clear();
    const size_t taken = m_schedule.TakeDue(m_clock.nsecsElapsed() / 1000, m_batch, kMaxBatch);
    if (taken != 0 && !m_send(m_batch)) {
        // The send may have called Stop itself; finished has then been emitted already and must
        // not follow twice.
        if (m_running)
            End(false, QStringLiteral("链路未连接，回放已停止"));
        return;
    }
    if (!m_running)
        return; // stopped from inside the send
    if (m_schedule.Finished()) {
        End(true, QString());
        return;
    }
    if (m_sinceProgress.elapsed() >= kProgressIntervalMs)
        ReportProgress();
    if (taken == kMaxBatch) {
        m_timer.start(0); // more are due: after the event loop had its turn
        return;
    }
    const int64_t waitUs = m_schedule.NextDueUs() - m_clock.nsecsElapsed() / 1000;
    // Cut to whole milliseconds, so a tick can come early, find nothing due and arm the timer
    // again: 1999 us waits 1 ms.
    m_timer.start(waitUs <= 0 ? 0 : int(std::min<int64_t>(waitUs / 1000, INT_MAX)));
}
