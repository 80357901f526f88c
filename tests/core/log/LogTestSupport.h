#pragma once
// Helpers shared by the logger tests: a clock the test moves by hand, a fresh folder per test, and
// reading the files the logger wrote.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WaitFor.h"
#include "log/CLoggerEntity.h"
#include "log/LogFile.h"

namespace logtest {

inline std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// A clock shared by the test and the logger's two threads.
class ManualClock {
public:
    explicit ManualClock(std::time_t start)
        : m_now(std::make_shared<std::atomic<std::time_t>>(start))
    {
    }
    void Set(std::time_t t) { m_now->store(t); }
    std::function<std::time_t()> Function() const
    {
        auto now = m_now;
        return [now] { return now->load(); };
    }

private:
    std::shared_ptr<std::atomic<std::time_t>> m_now;
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Lines of a log file without their CR LF ends. A line feed without a carriage return before it
// ends up inside a line, so tests that compare lines catch it.
inline std::vector<std::string> ReadLines(const std::string& path)
{
    const std::string bytes = ReadAll(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
            break;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    if (start != bytes.size())
        lines.push_back(bytes.substr(start)); // a last line without CR LF shows up as a mismatch
    return lines;
}

inline bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

inline std::uintmax_t FileSize(const std::string& path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// A file of exactly `size` bytes of text lines, as an earlier run would have left it.
inline void WriteFileOfSize(const std::string& path, std::uintmax_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string line(62, 'x');
    std::uintmax_t written = 0;
    while (written + 64 <= size) {
        out << line << "\r\n";
        written += 64;
    }
    out << std::string(static_cast<std::size_t>(size - written), 'y');
}

// A logger test gets its own empty folder and a clock standing at 4 March 2021, 09:05:07.
class LoggerTest : public ::testing::Test {
protected:
    LoggerTest()
        : clock(LocalTime(2021, 3, 4, 9, 5, 7))
    {
    }

    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    std::string Base() const { return tmp.path().toStdString() + "/logs"; }
    std::string Day(std::time_t when) const { return LogDayFolder(Base(), when); }
    std::string DayOfMarch4() const { return Base() + "/2021-3-4"; }

    // Starts `logger` on the test folder with the test clock, and waits for its first pass, which
    // leaves the (possibly empty) file in place.
    void StartAndWait(CLoggerEntity& logger, const char* name, const std::string& expectedFile)
    {
        logger.SetClock(clock.Function());
        logger.Start(nullptr, 0, name, Base().c_str());
        ASSERT_TRUE(WaitFor([&] { return FileExists(expectedFile); }, 20000)) << expectedFile;
    }

    // Starts `logger` as "Win1" where a plain file stands in place of the log folder, so nothing
    // can be written and lines stay queued until the file is removed; passes every 200 ms.
    void StartBlocked(CLoggerEntity& logger)
    {
        {
            std::ofstream blocker(Base());
        }
        logger.SetClock(clock.Function());
        logger.SetPassInterval(std::chrono::milliseconds(200));
        logger.Start(nullptr, 0, "Win1", Base().c_str());
    }

    // The shared file number goes back to 1 only when a day folder is created: a throw-away logger
    // on the still missing day folder brings it there, whatever earlier tests left behind.
    void ResetFileNumber()
    {
        CLoggerEntity seed;
        StartAndWait(seed, "seed", DayOfMarch4() + "/seed_1.txt");
        seed.Stop();
    }

    QTemporaryDir tmp;
    ManualClock clock;
};

} // namespace logtest
