#include "sendlist/DeadlineTimer.h"

#include <QSocketNotifier>
#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

int64_t MonotonicNowUs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

DeadlineTimer::DeadlineTimer(QObject* parent) : QObject(parent)
{
    m_fallback.setSingleShot(true);
    m_fallback.setTimerType(Qt::PreciseTimer);
    connect(&m_fallback, &QTimer::timeout, this, [this] {
        m_armed = false;
        Q_EMIT timeout();
    });
}

bool DeadlineTimer::EnsureFd()
{
    // Made on first use and watched from the first deadline until Cancel: a window whose list
    // does not run adds nothing to what the event loop polls.
    if (m_fd >= 0 || m_noFd)
        return m_fd >= 0;
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        m_noFd = true;
        return false;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeadlineTimer::OnReadable);
    return true;
}

DeadlineTimer::~DeadlineTimer()
{
    delete m_notifier;
    if (m_fd >= 0)
        close(m_fd);
}

void DeadlineTimer::ArmAt(int64_t deadlineUs)
{
    m_armed = true;
    if (!EnsureFd()) {
        const int64_t waitUs = deadlineUs - MonotonicNowUs();
        m_fallback.start(waitUs <= 0 ? 0 : int((waitUs + 999) / 1000));
        return;
    }
    // An absolute time of 0 would disarm the timer; a past deadline expires at once.
    const int64_t at = deadlineUs > 0 ? deadlineUs : 1;
    itimerspec expiry {};
    expiry.it_value.tv_sec = time_t(at / 1000000);
    expiry.it_value.tv_nsec = long(at % 1000000) * 1000;
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &expiry, nullptr);
    m_notifier->setEnabled(true);
}

void DeadlineTimer::Cancel()
{
    m_armed = false;
    m_fallback.stop();
    if (m_fd >= 0) {
        m_notifier->setEnabled(false);
        const itimerspec off {};
        timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &off, nullptr);
        uint64_t expirations = 0;
        while (read(m_fd, &expirations, sizeof expirations) < 0 && errno == EINTR) {
        }
    }
}

void DeadlineTimer::OnReadable()
{
    uint64_t expirations = 0;
    if (read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
        return;  // re-armed or cancelled since it became readable
    if (!m_armed)
        return;
    m_armed = false;
    Q_EMIT timeout();
}
