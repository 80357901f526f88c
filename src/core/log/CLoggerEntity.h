#pragma once
// The log writer: Log formats a message on the caller's thread and appends its whole line, as the
// file will hold it, to a bounded queue under a short lock; a worker thread of its own writes the
// queue to the current log file every few seconds, or sooner when the queue fills up, and Stop
// writes what is left.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log/ILogger.h"

class CLoggerEntity : public ILogger {
public:
    static constexpr std::size_t kMaxQueuedItems = 5120; // a stalled disk costs at most this many
    static constexpr std::size_t kWakeItems = 1024; // the worker writes at once from this many
    static constexpr std::size_t kMaxTextBytes = 1023;
    static constexpr std::chrono::milliseconds kDefaultPassInterval { 3000 };

    static constexpr std::array<std::string_view, 4> m_strCategory = { "PDU", "DEV", "业务", "基本" };
    static constexpr std::array<std::string_view, 5> m_strLevel = { "", "警告", "错误", "信息", "详细" };

    CLoggerEntity() = default;
    ~CLoggerEntity() override; // stops a running worker first
    CLoggerEntity(const CLoggerEntity&) = delete;
    CLoggerEntity& operator=(const CLoggerEntity&) = delete;

    void Start(ILogDisplay* list, int unnamed, const char* name, const char* folder) override;
    void Stop() override;
    void EnableDisplay() override { m_bDisplay.store(true, std::memory_order_relaxed); }
    void DisableDisplay() override { m_bDisplay.store(false, std::memory_order_relaxed); }
    void Log(int category, int level, const char* format, ...) override __attribute__((format(printf, 4, 5)));
    // The same for a text that is already made (UTF-8, cut to kMaxTextBytes here): a caller that
    // logs every received frame spares the formatting.
    void LogText(int category, int level, std::string_view text);
    // Many made texts at once, written one after another into `texts`, text i ending at ends[i]:
    // one lock and one time for all of them (a connection logs every frame of a socket read so).
    // As many as the queue has room for are taken, in order; the rest are dropped.
    void LogTexts(int category, int level, std::string_view texts, std::span<const std::uint32_t> ends);
    void SetFilter(int categoryMask, int levelMask) override;
    int IsDisplayEnabled() const override { return m_bDisplay.load(std::memory_order_relaxed); }

    // Seconds since the epoch, local time is derived from it. Called on the caller's thread and on
    // the worker thread, so it must be safe to call from both. Empty means the system clock.
    // Set only while the logger is stopped.
    void SetClock(std::function<std::time_t()> clock);
    // How long the worker sleeps between passes when the queue stays short. Set only while stopped.
    void SetPassInterval(std::chrono::milliseconds interval) { m_passInterval = interval; }
    // Messages waiting to be written.
    std::size_t QueuedCount() const;

private:
    // Where a queued line ends in its buffer (after its CR LF), where its text starts in it, and
    // its level and category: what the display needs besides the line itself.
    struct LineMark {
        std::uint32_t end = 0;
        std::uint16_t textStart = 0; // from the line's start
        std::uint8_t level = 0;
        std::uint8_t category = 0;
    };

    bool Accepts(int category, int level) const; // running, and the filter lets it through
    // "time level category ", the start of a line queued at `now`. Called under m_lock.
    std::string_view Prefix(std::time_t now, int category, int level);
    // Appends one line to the queue; false, with nothing appended, when the queue is full.
    // Called under m_lock.
    bool QueueLine(std::string_view prefix, int category, int level, std::string_view text);
    std::time_t Now() const { return m_clock ? m_clock() : std::time(nullptr); }
    void WorkerLoop();
    // Opens the current file and writes every queued line to it. False when the file could not be
    // opened or did not take every line; the lines not written then stay queued.
    bool WriteQueued();
    void ShowLine(std::string_view line, const LineMark& mark) const;

    static constexpr std::size_t kMaxPrefixBytes = 64;
    // A buffer that grew past this for a burst of long messages is given back after its pass.
    static constexpr std::size_t kKeptBufferBytes = std::size_t(1) << 20;

    std::atomic<bool> m_bStop { true };
    std::atomic<bool> m_bDisplay { false };
    ILogDisplay* m_pList = nullptr; // not owned
    std::atomic<int> m_nCategoryMask { 3 };
    std::atomic<int> m_nLevelMask { 7 };
    int m_bUnnamed = 0;
    std::string m_strName; // UTF-8
    std::string m_strFolder; // UTF-8
    std::thread m_pThread;
    std::function<std::time_t()> m_clock;
    std::chrono::milliseconds m_passInterval = kDefaultPassInterval;

    mutable std::mutex m_lock; // guards the queue, the cached time text and the worker's wake-up
    std::condition_variable m_wake;
    // The queue: the lines exactly as the file takes them, oldest first, and one mark per line.
    std::string m_queued;
    std::vector<LineMark> m_queuedMarks;
    // Used only by the worker, and by Stop once the worker has ended: the batch being written. Its
    // storage goes back to the queue with the next swap, so a steady stream needs no new memory.
    std::string m_writing;
    std::vector<LineMark> m_writingMarks;
    // The start of the lines last queued, kept while the second, level and category stay.
    bool m_bTimeCached = false;
    std::time_t m_cachedSecond = 0;
    char m_szCachedTime[20] = {}; // local time, "%Y-%m-%d %H:%M:%S"
    char m_prefix[kMaxPrefixBytes] = {};
    std::size_t m_prefixLength = 0; // 0: to be made
    int m_prefixCategory = 0;
    int m_prefixLevel = 0;
};
