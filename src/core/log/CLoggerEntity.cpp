#include "log/CLoggerEntity.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "log/BackgroundThread.h"
#include "log/LogFile.h"
#include "log/Utf8Cut.h"

CLoggerEntity::~CLoggerEntity()
{
    // A joinable std::thread must not be destroyed, and the worker must not outlive this object.
    Stop();
}

void CLoggerEntity::Start(ILogDisplay* list, int unnamed, const char* name, const char* folder)
{
    Stop(); // a running logger is stopped first, which also writes what it still holds

    m_pList = list;
    if (m_pList)
        m_pList->Prepare();
    m_bUnnamed = unnamed;
    m_strName = unnamed ? "log_unknow" : (name ? name : "");
    m_strFolder = folder ? folder : "./Tarquil_log";

    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop.store(false);
    }
    try {
        m_pThread = std::thread(&CLoggerEntity::WorkerLoop, this);
    } catch (const std::system_error&) {
        m_bStop.store(true); // no thread: stay stopped, Log keeps discarding
    }
}

void CLoggerEntity::Stop()
{
    if (!m_pThread.joinable())
        return;
    {
        // Set under the lock so the worker cannot miss the wake-up between its check and its wait.
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop.store(true);
    }
    m_bDisplay.store(false);
    m_wake.notify_all();
    m_pThread.join();

    if (QueuedCount() != 0)
        WriteQueued();
}

void CLoggerEntity::SetFilter(int categoryMask, int levelMask)
{
    m_nCategoryMask.store(categoryMask, std::memory_order_relaxed);
    m_nLevelMask.store(levelMask, std::memory_order_relaxed);
}

void CLoggerEntity::SetClock(std::function<std::time_t()> clock)
{
    m_clock = std::move(clock);
}

std::size_t CLoggerEntity::QueuedCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_listItems.size();
}

bool CLoggerEntity::Accepts(int category, int level) const
{
    if (m_bStop.load(std::memory_order_relaxed))
        return false;
    if ((category & m_nCategoryMask.load(std::memory_order_relaxed)) != category
        || (level & m_nLevelMask.load(std::memory_order_relaxed)) != level)
        return false;
    // The masks are bit subsets, so a mask with more bits could let through an index that has no
    // name; those are dropped here.
    return category >= 0 && category < static_cast<int>(m_strCategory.size()) && level >= 0
        && level < static_cast<int>(m_strLevel.size());
}

void CLoggerEntity::Log(int category, int level, const char* format, ...)
{
    if (!Accepts(category, level))
        return;
    char buffer[kMaxTextBytes + 1];
    va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::size_t length = 0;
    if (formatted > 0) {
        length = static_cast<std::size_t>(formatted);
        if (length > kMaxTextBytes) // vsnprintf kept the first kMaxTextBytes bytes
            length = Utf8CompleteLength(buffer, kMaxTextBytes);
    }
    Queue(category, level, std::string_view(buffer, length));
}

void CLoggerEntity::LogText(int category, int level, std::string_view text)
{
    if (!Accepts(category, level))
        return;
    if (text.size() > kMaxTextBytes)
        text = text.substr(0, Utf8CompleteLength(text.data(), kMaxTextBytes));
    Queue(category, level, text);
}

void CLoggerEntity::Queue(int category, int level, std::string_view text)
{
    tagLOG_ITEM item;
    item.nCategory = category;
    item.nLevel = level;
    const std::time_t now = Now();

    bool wakeWorker = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_listItems.size() >= kMaxQueuedItems)
            return; // the disk does not keep up: drop the newest
        // The text goes into the storage of a line already written, as a rule: a copy, no
        // allocation, and no freeing on the worker of memory this thread allocated.
        if (!m_spareTexts.empty()) {
            item.szText = std::move(m_spareTexts.back());
            m_spareTexts.pop_back();
        }
        item.szText.assign(text.data(), text.size());
        if (m_listItems.capacity() < kMaxQueuedItems) {
            // The queue takes its whole bound once: growing it step by step would move every
            // waiting item and map fresh memory each time, on the thread that logs.
            m_listItems.reserve(kMaxQueuedItems);
        }
        if (!m_bTimeCached || now != m_cachedSecond) {
            std::tm local {};
            localtime_r(&now, &local);
            if (std::strftime(m_szCachedTime, sizeof m_szCachedTime, "%Y-%m-%d %H:%M:%S", &local) == 0)
                m_szCachedTime[0] = '\0'; // a year past 9999 does not fit
            m_cachedSecond = now;
            m_bTimeCached = true;
        }
        std::copy(std::begin(m_szCachedTime), std::end(m_szCachedTime), item.szTime);
        m_listItems.push_back(std::move(item));
        wakeWorker = m_listItems.size() == kWakeItems;
    }
    if (wakeWorker)
        m_wake.notify_one();
}

void CLoggerEntity::WorkerLoop()
{
    MarkCallingThreadAsBackground();
    while (!m_bStop.load()) {
        const bool opened = WriteQueued();
        std::unique_lock<std::mutex> lock(m_lock);
        // A full queue wakes the worker early only when the file could be opened: otherwise the
        // worker would spin on a folder that cannot be written.
        m_wake.wait_for(lock, m_passInterval,
            [&] { return m_bStop.load() || (opened && m_listItems.size() >= kWakeItems); });
    }
}

bool CLoggerEntity::WriteQueued()
{
    // The file is opened on every pass, also with nothing queued, so the folders and an empty file
    // appear as soon as the logger starts, and the file is never held open between passes.
    std::FILE* file = OpenCurrentLogFile(m_strFolder, m_strName, Now());
    if (!file)
        return false;

    {
        // Take the whole queue at once; the emptied batch hands its capacity back to the queue,
        // so a steady stream of messages needs no new queue storage.
        std::lock_guard<std::mutex> guard(m_lock);
        m_writing.swap(m_listItems);
    }
    m_out.clear();
    m_lineEnds.clear();
    for (const tagLOG_ITEM& item : m_writing) {
        AppendLine(item, m_out);
        m_lineEnds.push_back(m_out.size());
    }

    // A full disk may take part of a write: the file is cut back to the last whole line it took,
    // and the lines that did not fit go back to the front of the queue for the next pass.
    // Unbuffered, so the write goes straight to the file and nothing is left to flush later.
    std::setvbuf(file, nullptr, _IONBF, 0);
    struct stat before { };
    const bool sized = ::fstat(::fileno(file), &before) == 0;
    const std::size_t took = m_out.empty() ? 0 : std::fwrite(m_out.data(), 1, m_out.size(), file);
    const std::size_t whole
        = std::size_t(std::upper_bound(m_lineEnds.begin(), m_lineEnds.end(), took) - m_lineEnds.begin());
    if (took != m_out.size() && sized) {
        const off_t keep = before.st_size + off_t(whole == 0 ? 0 : m_lineEnds[whole - 1]);
        [[maybe_unused]] const int cut = ::ftruncate(::fileno(file), keep);
    }
    std::fclose(file);
    for (std::size_t i = 0; i < whole; ++i) {
        if (m_writing[i].nLevel <= 3 && m_bDisplay.load(std::memory_order_relaxed))
            ShowItem(m_writing[i]);
    }
    if (whole == m_writing.size()) {
        RecycleWrittenTexts();
        return true;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_writing.erase(m_writing.begin(), m_writing.begin() + std::ptrdiff_t(whole));
    m_writing.insert(m_writing.end(), std::make_move_iterator(m_listItems.begin()),
        std::make_move_iterator(m_listItems.end()));
    if (m_writing.size() > kMaxQueuedItems)
        m_writing.resize(kMaxQueuedItems); // the newest go, as when the queue is full
    m_listItems.swap(m_writing);
    m_writing.clear();
    return false; // the worker waits a pass before it tries again
}

void CLoggerEntity::RecycleWrittenTexts()
{
    for (tagLOG_ITEM& item : m_writing) {
        // A frame's line is short; the storage of a rare long message is not kept.
        if (m_returningTexts.size() < kMaxSpareTexts && item.szText.capacity() <= kMaxSpareTextBytes)
            m_returningTexts.push_back(std::move(item.szText));
    }
    m_writing.clear();
    // Handed over whole with a swap, so the lock is held for no longer than that; while the
    // loggers still have texts from the last pass, these wait for the next one.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_spareTexts.empty())
        m_spareTexts.swap(m_returningTexts);
}

void CLoggerEntity::AppendLine(const tagLOG_ITEM& item, std::string& out) const
{
    // "time level category text", CR LF written explicitly: the file is opened in binary mode.
    out.append(item.szTime);
    out.push_back(' ');
    out.append(m_strLevel[item.nLevel]);
    out.push_back(' ');
    out.append(m_strCategory[item.nCategory]);
    out.push_back(' ');
    // A line feed inside the text ends its line like every other in the file: CR LF (the
    // character data of a received frame may hold the byte 0A).
    std::string_view text = item.szText;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
        out.append(text.substr(0, lf));
        out.append("\r\n");
        text.remove_prefix(lf + 1);
    }
    out.append(text);
    out.append("\r\n");
}

void CLoggerEntity::ShowItem(const tagLOG_ITEM& item) const
{
    const std::string_view levelName = m_strLevel[item.nLevel];
    const std::string_view categoryName = m_strCategory[item.nCategory];
    if (m_pList) {
        m_pList->ShowItem(
            item.szTime, item.nLevel, std::string(levelName), std::string(categoryName), item.szText);
        return;
    }
    std::string line;
    AppendLine(item, line);
    line.resize(line.size() - 2); // standard output takes plain line feeds
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
}
