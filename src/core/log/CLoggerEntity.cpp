#include "log/CLoggerEntity.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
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
    return m_queuedMarks.size();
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
    LogText(category, level, std::string_view(buffer, length));
}

void CLoggerEntity::LogText(int category, int level, std::string_view text)
{
    const std::uint32_t end = std::uint32_t(std::min<std::size_t>(text.size(), UINT32_MAX));
    LogTexts(category, level, text, std::span(&end, 1));
}

void CLoggerEntity::LogTexts(
    int category, int level, std::string_view texts, std::span<const std::uint32_t> ends)
{
    if (ends.empty() || !Accepts(category, level))
        return;
    const std::time_t now = Now();
    bool wakeWorker = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::string_view prefix = Prefix(now, category, level);
        const std::size_t before = m_queuedMarks.size();
        std::size_t from = 0;
        for (const std::uint32_t end : ends) {
            if (!QueueLine(prefix, category, level, texts.substr(from, end - from)))
                break; // the disk does not keep up: the newest are dropped
            from = end;
        }
        wakeWorker = before < kWakeItems && m_queuedMarks.size() >= kWakeItems;
    }
    if (wakeWorker)
        m_wake.notify_one();
}

std::string_view CLoggerEntity::Prefix(std::time_t now, int category, int level)
{
    // "time level category ": the file's line format. The time text changes once a second, so
    // it is rendered once a second; the rest with the level and category of the message.
    if (!m_bTimeCached || now != m_cachedSecond) {
        std::tm local {};
        localtime_r(&now, &local);
        if (std::strftime(m_szCachedTime, sizeof m_szCachedTime, "%Y-%m-%d %H:%M:%S", &local) == 0)
            m_szCachedTime[0] = '\0'; // a year past 9999 does not fit
        m_cachedSecond = now;
        m_bTimeCached = true;
        m_prefixLength = 0;
    }
    if (m_prefixLength == 0 || category != m_prefixCategory || level != m_prefixLevel) {
        std::size_t n = 0;
        auto put = [&](std::string_view part) {
            std::memcpy(m_prefix + n, part.data(), part.size());
            n += part.size();
            m_prefix[n++] = ' ';
        };
        put(std::string_view(m_szCachedTime));
        put(m_strLevel[std::size_t(level)]);
        put(m_strCategory[std::size_t(category)]);
        m_prefixLength = n;
        m_prefixCategory = category;
        m_prefixLevel = level;
    }
    return std::string_view(m_prefix, m_prefixLength);
}

bool CLoggerEntity::QueueLine(std::string_view prefix, int category, int level, std::string_view text)
{
    if (m_queuedMarks.size() >= kMaxQueuedItems)
        return false;
    if (text.size() > kMaxTextBytes)
        text = text.substr(0, Utf8CompleteLength(text.data(), kMaxTextBytes));
    if (m_queuedMarks.capacity() < kMaxQueuedItems) {
        // The marks take their whole bound once: growing step by step would copy them each time,
        // on the thread that logs.
        m_queuedMarks.reserve(kMaxQueuedItems);
    }
    m_queued.append(prefix);
    // A line feed inside the text ends its line like every other in the file: CR LF (the
    // character data of a received frame may hold the byte 0A). CR LF is written explicitly:
    // the file is opened in binary mode.
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
        m_queued.append(text.data(), lf);
        m_queued.append("\r\n");
        text.remove_prefix(lf + 1);
    }
    m_queued.append(text);
    m_queued.append("\r\n");
    m_queuedMarks.push_back(LineMark { std::uint32_t(m_queued.size()), std::uint16_t(prefix.size()),
        std::uint8_t(level), std::uint8_t(category) });
    return true;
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
            [&] { return m_bStop.load() || (opened && m_queuedMarks.size() >= kWakeItems); });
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
        // Take the whole queue at once; the emptied batch hands its storage back to the queue.
        std::lock_guard<std::mutex> guard(m_lock);
        m_writing.swap(m_queued);
        m_writingMarks.swap(m_queuedMarks);
    }

    // A full disk may take part of a write: the file is cut back to the last whole line it took,
    // and the lines that did not fit go back to the front of the queue for the next pass.
    // Unbuffered, so the write goes straight to the file and nothing is left to flush later.
    std::setvbuf(file, nullptr, _IONBF, 0);
    struct stat before { };
    const bool sized = ::fstat(::fileno(file), &before) == 0;
    const std::size_t took = m_writing.empty() ? 0 : std::fwrite(m_writing.data(), 1, m_writing.size(), file);
    const std::size_t whole = std::size_t(std::upper_bound(m_writingMarks.begin(), m_writingMarks.end(), took,
                                              [](std::size_t at, const LineMark& m) { return at < m.end; })
        - m_writingMarks.begin());
    const std::size_t wholeBytes = whole == 0 ? 0 : m_writingMarks[whole - 1].end;
    if (took != m_writing.size() && sized) {
        [[maybe_unused]] const int cut = ::ftruncate(::fileno(file), before.st_size + off_t(wholeBytes));
    }
    std::fclose(file);
    if (m_bDisplay.load(std::memory_order_relaxed)) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < whole; ++i) {
            const LineMark& mark = m_writingMarks[i];
            if (mark.level <= 3)
                ShowLine(std::string_view(m_writing).substr(start, mark.end - start), mark);
            start = mark.end;
        }
    }
    if (whole == m_writingMarks.size()) {
        m_writingMarks.clear();
        if (m_writing.capacity() > kKeptBufferBytes)
            std::string().swap(m_writing);
        m_writing.clear();
        return true;
    }
    // Lines not written, then the lines queued meanwhile, back into the queue.
    m_writing.erase(0, wholeBytes);
    m_writingMarks.erase(m_writingMarks.begin(), m_writingMarks.begin() + std::ptrdiff_t(whole));
    for (LineMark& mark : m_writingMarks)
        mark.end -= std::uint32_t(wholeBytes);
    std::lock_guard<std::mutex> guard(m_lock);
    const std::uint32_t offset = std::uint32_t(m_writing.size());
    m_writing.append(m_queued);
    for (LineMark mark : m_queuedMarks) {
        mark.end += offset;
        m_writingMarks.push_back(mark);
    }
    if (m_writingMarks.size() > kMaxQueuedItems) {
        // The newest go, as when the queue is full.
        m_writingMarks.resize(kMaxQueuedItems);
        m_writing.resize(m_writingMarks.back().end);
    }
    m_queued.swap(m_writing);
    m_queuedMarks.swap(m_writingMarks);
    m_writing.clear();
    m_writingMarks.clear();
    return false; // the worker waits a pass before it tries again
}

void CLoggerEntity::ShowLine(std::string_view line, const LineMark& mark) const
{
    line.remove_suffix(2); // CR LF
    if (!m_pList) {
        // Standard output takes a plain line feed at the end.
        std::string out(line);
        out.push_back('\n');
        std::fwrite(out.data(), 1, out.size(), stdout);
        return;
    }
    const std::string_view levelName = m_strLevel[mark.level];
    const std::string_view categoryName = m_strCategory[mark.category];
    const std::size_t timeLength = mark.textStart - levelName.size() - categoryName.size() - 3;
    // The text as it was logged: every line feed in it became CR LF in the line.
    std::string text;
    std::string_view rest = line.substr(mark.textStart);
    for (std::size_t lf = rest.find("\r\n"); lf != std::string_view::npos; lf = rest.find("\r\n")) {
        text.append(rest.substr(0, lf));
        text.push_back('\n');
        rest.remove_prefix(lf + 2);
    }
    text.append(rest);
    m_pList->ShowItem(std::string(line.substr(0, timeLength)), mark.level, std::string(levelName),
        std::string(categoryName), text);
}
