#pragma once
// Drives a ReplaySchedule with a timer on the caller's thread and hands each batch of due frames to
// a send function (for a window: CConnection::SendFrames). The timer sleeps until the next frame is
// due, to the millisecond; frames due together go in one batch.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

#include "capture/ReplaySchedule.h"

class ReplayPlayer : public QObject {
    Q_OBJECT
public:
    // Sends the frames; false when they cannot be sent (the link is down), which ends the replay.
    using SendFunction = std::function<bool(const std::vector<CanFrame>&)>;
    static constexpr size_t kMaxBatch = 250; // frames per send, at most
    static constexpr int kProgressIntervalMs = 100;

    explicit ReplayPlayer(QObject* parent = nullptr);

    // Starts at once (the first frame is due now). A running replay is stopped first.
    void Start(ReplaySchedule schedule, SendFunction send);
    // Ends the replay early; finished(false, "") follows.
    void Stop();
    bool IsRunning() const { return m_running; }
    const ReplaySchedule& Schedule() const { return m_schedule; }

Q_SIGNALS:
    // How far the replay is: frames handed out in all, frames of one pass, passes completed. At most
    // every kProgressIntervalMs, and once at the end.
    void progress(quint64 sent, quint64 perPass, quint64 passes);
    // The replay ended: completed when every frame was sent (a replay that loops only ends by
    // Stop or a failed send); message says why it ended early, empty when stopped.
    void finished(bool completed, const QString& message);

private:
    void OnTick();
    void End(bool completed, const QString& message);
    void ReportProgress();

    ReplaySchedule m_schedule;
    SendFunction m_send;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceProgress;
    std::vector<CanFrame> m_batch;
    bool m_running = false;
};
