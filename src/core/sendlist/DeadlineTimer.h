#pragma once
// A one-shot timer on an absolute deadline of the monotonic clock, to the microsecond: a Linux
// timerfd watched by the event loop of the thread that owns it. A QTimer only takes whole
// milliseconds relative to now, so each re-arm would round and the rounding would show as jitter
// in every period. Where no timerfd can be made, a precise QTimer stands in.
#include <QObject>
#include <QTimer>
#include <cstdint>

class QSocketNotifier;

// Microseconds of CLOCK_MONOTONIC (the clock QElapsedTimer and std::chrono::steady_clock read).
int64_t MonotonicNowUs();

class DeadlineTimer : public QObject {
    Q_OBJECT
public:
    explicit DeadlineTimer(QObject* parent = nullptr);
    ~DeadlineTimer() override;

    // Fires timeout() once at deadlineUs of MonotonicNowUs(); a deadline already past fires as soon
    // as the event loop runs. Replaces a pending deadline.
    void ArmAt(int64_t deadlineUs);
    void Cancel();
    bool IsArmed() const { return m_armed; }

Q_SIGNALS:
    void timeout();

private:
    void OnReadable();
    bool EnsureFd();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_fallback;
    bool m_armed = false;
    bool m_noFd = false;  // no timerfd could be made: the QTimer stands in
};
