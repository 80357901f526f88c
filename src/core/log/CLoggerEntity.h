#pragma once
// The log writer: Log formats a message on the caller's thread and appends it to a bounded queue
// under a short lock; a worker thread of its own writes the queue to the current log file every few
// seconds, or sooner when the queue fills up, and Stop writes what is left.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log/ILogger.h"

class CLoggerEntity : public ILogger {
public:
    // One queued message. The text is UTF-8 and at most kMaxTextBytes long.
    struct tagLOG_ITEM {
        int nCategory = 0;
        int nLevel = 0;
        char szTime[20] = {}; // local time when queued, "%Y-%m-%d %H:%M:%S"
        std::string szText;
    };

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
    bool Accepts(int category, int level) const; // running, and the filter lets it through
    void Queue(int category, int level, std::string_view text);
    std::time_t Now() const { return m_clock ? m_clock() : std::time(nullptr); }
    void WorkerLoop();
    // Opens the current file and writes every queued item to it. False when the file could not be
    // opened; the items then stay queued.
    bool WriteQueued();
    void AppendLine(const tagLOG_ITEM& item, std::string& out) const;
    // Gives the texts of the batch just written back for new messages to reuse, and empties it.
    void RecycleWrittenTexts();
    void ShowItem(const tagLOG_ITEM& item) const;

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
    std::vector<tagLOG_ITEM> m_listItems; // oldest first
    // Texts of written lines, their storage kept for the next messages (at most a pass's worth).
    static constexpr std::size_t kMaxSpareTexts = 2 * kWakeItems;
    static constexpr std::size_t kMaxSpareTextBytes = 256;
    std::vector<std::string> m_spareTexts;
    // Used only by the worker, and by Stop once the worker has ended: the batch being written and
    // its text.
    std::vector<tagLOG_ITEM> m_writing;
    std::vector<std::string> m_returningTexts; // written texts on their way to m_spareTexts
    std::string m_out;
    std::vector<std::size_t> m_lineEnds;  // where each line of m_out ends
    // The time text changes once a second, so it is rendered once a second.
    bool m_bTimeCached = false;
    std::time_t m_cachedSecond = 0;
    char m_szCachedTime[20] = {};
};
