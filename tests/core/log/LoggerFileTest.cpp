// Where lines land: folders, file names, roll-over, the shared file number and the day change.
#include <gtest/gtest.h>

#include <QDir>

#include <string>
#include <vector>

#include "LogTestSupport.h"

using logtest::FileExists;
using logtest::FileSize;
using logtest::LocalTime;
using logtest::LoggerTest;
using logtest::ReadAll;
using logtest::ReadLines;

namespace {

// Runs the test body with the current directory in a given folder, and restores it.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const QString& path)
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~CurrentDirectory() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

struct PathCase {
    const char* label;
    int unnamed;
    const char* name; // nullptr: no name given
    const char* folder; // "logs": the test's folder; nullptr: none given; "": an empty folder text
    int year, month, day;
    const char* expected; // relative to the test folder ("logs" is the folder given)
};

const PathCase kPathCases[] = {
    { "NamedWindow", 0, "Win1.show", "logs", 2021, 3, 4, "logs/2021-3-4/Win1.show_1.txt" },
    { "NoLeadingZeros", 0, "Win1", "logs", 2021, 12, 25, "logs/2021-12-25/Win1_1.txt" },
    { "UnnamedFlagWins", 1, "Win1", "logs", 2022, 1, 9, "logs/2022-1-9/log_unknow_1.txt" },
    { "NoNameGivesEmptyPrefix", 0, nullptr, "logs", 2021, 3, 4, "logs/2021-3-4/_1.txt" },
    { "NoFolderGivesDefault", 0, "Win1", nullptr, 2021, 3, 4, "Tarquil_log/2021-3-4/Win1_1.txt" },
    // An empty folder text must not put the day folder at the root of the file system.
    { "EmptyFolderStaysRelative", 0, "Win1", "", 2021, 3, 4, "2021-3-4/Win1_1.txt" },
};

class LoggerPath : public LoggerTest, public ::testing::WithParamInterface<PathCase> { };

TEST_P(LoggerPath, FolderAndEmptyFileAppearAtStartAndTakeTheLines)
{
    const PathCase& c = GetParam();
    CurrentDirectory cwd(tmp.path());
    clock.Set(LocalTime(c.year, c.month, c.day, 10, 0, 0));
    const std::string file = tmp.path().toStdString() + "/" + c.expected;

    CLoggerEntity logger;
    logger.SetClock(clock.Function());
    const std::string folder = c.folder && std::string(c.folder) == "logs" ? Base() : std::string(c.folder ? c.folder : "");
    logger.Start(nullptr, c.unnamed, c.name, c.folder ? folder.c_str() : nullptr);
    ASSERT_TRUE(WaitFor([&] { return FileExists(file); }, 20000)) << file;
    EXPECT_EQ(FileSize(file), 0u); // created before anything was logged
    logger.Log(2, 4, "frame");
    logger.Stop();
    EXPECT_EQ(ReadLines(file).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggerPath, ::testing::ValuesIn(kPathCases),
    [](const auto& info) { return std::string(info.param.label); });

struct RollOverCase {
    const char* label;
    std::uintmax_t existingSize; // of Win1_1.txt left by an earlier run the same day
    int expectedNumber;
};

// A file of exactly the limit still takes lines; one byte more and the next number is used.
const RollOverCase kRollOverCases[] = {
    { "SmallFileIsAppended", 100, 1 },
    { "FileAtTheLimitIsAppended", kLogFileRollOverBytes, 1 },
    { "FileOverTheLimitMovesOn", kLogFileRollOverBytes + 1, 2 },
};

class LoggerRollOver : public LoggerTest, public ::testing::WithParamInterface<RollOverCase> { };

TEST_P(LoggerRollOver, FileSizeDecidesTheNumber)
{
    const RollOverCase& c = GetParam();
    ResetFileNumber();
    const std::string first = DayOfMarch4() + "/Win1_1.txt";
    logtest::WriteFileOfSize(first, c.existingSize);

    CLoggerEntity logger;
    const std::string used = DayOfMarch4() + "/Win1_" + std::to_string(c.expectedNumber) + ".txt";
    StartAndWait(logger, "Win1", used);
    logger.Log(2, 4, "new line");
    logger.Stop();

    const std::string expectedTail = "2021-03-04 09:05:07 详细 业务 new line\r\n";
    const std::string written = ReadAll(used);
    ASSERT_GE(written.size(), expectedTail.size());
    EXPECT_EQ(written.substr(written.size() - expectedTail.size()), expectedTail);
    if (c.expectedNumber != 1) {
        EXPECT_EQ(FileSize(first), c.existingSize); // the full file is left alone
    }
    EXPECT_FALSE(FileExists(DayOfMarch4() + "/Win1_" + std::to_string(c.expectedNumber + 1) + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggerRollOver, ::testing::ValuesIn(kRollOverCases),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoggerTest, EveryLoggerFollowsTheSharedNumber)
{
    ResetFileNumber();
    CLoggerEntity a;
    CLoggerEntity b;
    StartAndWait(a, "A", DayOfMarch4() + "/A_1.txt");
    StartAndWait(b, "B", DayOfMarch4() + "/B_1.txt");

    // A's file grows past the limit between passes (it is never held open).
    {
        std::ofstream grow(DayOfMarch4() + "/A_1.txt", std::ios::binary | std::ios::app);
        grow << std::string(kLogFileRollOverBytes + 1, 'x');
    }
    a.Log(2, 4, "a");
    a.Stop();
    b.Log(2, 4, "b"); // B's own file is small, yet B moves on with the shared number
    b.Stop();

    EXPECT_EQ(ReadLines(DayOfMarch4() + "/A_2.txt"),
        std::vector<std::string> { "2021-03-04 09:05:07 详细 业务 a" });
    EXPECT_EQ(ReadLines(DayOfMarch4() + "/B_2.txt"),
        std::vector<std::string> { "2021-03-04 09:05:07 详细 业务 b" });
    EXPECT_EQ(FileSize(DayOfMarch4() + "/B_1.txt"), 0u);

    // A logger started later the same day joins at the shared number as well.
    CLoggerEntity c;
    StartAndWait(c, "C", DayOfMarch4() + "/C_2.txt");
    c.Stop();
    EXPECT_FALSE(FileExists(DayOfMarch4() + "/C_1.txt"));
}

TEST_F(LoggerTest, NewDayGetsItsFolderAndStartsAtNumberOne)
{
    clock.Set(LocalTime(2021, 3, 4, 23, 59, 59));
    ResetFileNumber();
    logtest::WriteFileOfSize(DayOfMarch4() + "/Win1_1.txt", kLogFileRollOverBytes + 1);

    CLoggerEntity logger;
    logger.SetPassInterval(std::chrono::hours(1)); // only Stop writes, after the clock moved on
    StartAndWait(logger, "Win1", DayOfMarch4() + "/Win1_2.txt");
    logger.Log(2, 4, "late");
    clock.Set(LocalTime(2021, 3, 5, 0, 0, 0));
    logger.Log(2, 4, "early");
    logger.Stop();

    // Queued before midnight, written after it: old time, new day's file, number back to 1.
    EXPECT_EQ(ReadLines(Base() + "/2021-3-5/Win1_1.txt"),
        (std::vector<std::string> {
            "2021-03-04 23:59:59 详细 业务 late", "2021-03-05 00:00:00 详细 业务 early" }));
    EXPECT_EQ(FileSize(DayOfMarch4() + "/Win1_2.txt"), 0u);
}

} // namespace
