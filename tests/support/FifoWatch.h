#pragma once
// A FIFO under a document's name, with a watchdog: should the code under test open it for reading
// and wait for a writer, the watchdog opens it for writing after a grace period, so the test fails
// (HadToRelease) instead of hanging.
#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FifoWatch {
public:
    // Makes the FIFO at path; Made() tells whether that worked.
    explicit FifoWatch(const QString& path, std::chrono::milliseconds grace = std::chrono::seconds(5))
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (!m_made)
            return;
        m_thread = std::thread([this, grace] {
            std::unique_lock lock(m_mutex);
            if (m_cv.wait_for(lock, grace, [this] { return m_stop; }))
                return;
            // Succeeds only while a reader waits in open().
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
        });
    }
    ~FifoWatch() { Stop(); }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool Made() const { return m_made; }
    // Ends the watch; true when a reader had been left waiting on the FIFO.
    bool HadToRelease()
    {
        Stop();
        return m_released;
    }

private:
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    QByteArray m_path;
    bool m_made = false;
    bool m_stop = false;
    bool m_released = false;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
};
