// The queue: its bound while the file cannot be opened, the early wake-up, Stop's final write,
// and starting and stopping.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"

using logtest::FileExists;
using logtest::LoggerTest;
using logtest::ReadLines;

namespace {

std::vector<std::string> Numbered(const char* prefix, std::size_t count)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(std::string("2021-03-04 09:05:07 详细 业务 ") + prefix + std::to_string(i));
    return lines;
}

TEST_F(LoggerTest, QueueHoldsAtMost5120WhileTheFileCannotBeOpenedThenWritesThem)
{
    // A plain file where the folder should be: neither folder nor log file can be created.
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    StartBlocked(logger);
    for (std::size_t i = 0; i <= CLoggerEntity::kMaxQueuedItems; ++i)
        logger.Log(2, 4, "line %zu", i);
    EXPECT_EQ(logger.QueuedCount(), CLoggerEntity::kMaxQueuedItems);

    std::filesystem::remove(Base());
    ASSERT_TRUE(WaitFor([&] { return logger.QueuedCount() == 0; }, 20000));
    logger.Stop();
    // The first 5120 arrive in order; the 5121st was dropped.
    EXPECT_EQ(ReadLines(file), Numbered("line ", CLoggerEntity::kMaxQueuedItems));
}

TEST_F(LoggerTest, ABatchTakesOnlyWhatFitsTheQueueInOrder)
{
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    StartBlocked(logger);
    logger.Log(2, 4, "line %d", 0);
    // One batch of 5200 texts "line 1" … "line 5200" finds room for 5119 of them.
    std::string texts;
    std::vector<std::uint32_t> ends;
    for (std::size_t i = 1; i <= 5200; ++i) {
        texts += "line " + std::to_string(i);
        ends.push_back(std::uint32_t(texts.size()));
    }
    logger.LogTexts(2, 4, texts, ends);
    EXPECT_EQ(logger.QueuedCount(), CLoggerEntity::kMaxQueuedItems);

    std::filesystem::remove(Base());
    ASSERT_TRUE(WaitFor([&] { return logger.QueuedCount() == 0; }, 20000));
    logger.Stop();
    EXPECT_EQ(ReadLines(file), Numbered("line ", CLoggerEntity::kMaxQueuedItems));
}

TEST_F(LoggerTest, StopKeepsTheItemsWhenTheFileCannotBeOpened)
{
    {
        std::ofstream blocker(Base());
    }
    CLoggerEntity logger;
    logger.SetClock(clock.Function());
    logger.Start(nullptr, 0, "Win1", Base().c_str());
    logger.Log(2, 4, "line %d", 0);
    logger.Stop();
    EXPECT_EQ(logger.QueuedCount(), 1u);

    // The next run writes them once the folder can be made.
    std::filesystem::remove(Base());
    logger.Start(nullptr, 0, "Win1", Base().c_str());
    logger.Log(2, 4, "line %d", 1);
    logger.Stop();
    EXPECT_EQ(ReadLines(DayOfMarch4() + "/Win1_1.txt"), Numbered("line ", 2));
}

TEST_F(LoggerTest, WorkerWritesAsSoonAs1024AreQueued)
{
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    logger.SetPassInterval(std::chrono::hours(1)); // only the queue length can wake the worker
    StartAndWait(logger, "Win1", file);
    for (std::size_t i = 0; i < CLoggerEntity::kWakeItems; ++i)
        logger.Log(2, 4, "n%zu", i);
    EXPECT_TRUE(WaitFor([&] { return ReadLines(file).size() == CLoggerEntity::kWakeItems; }, 30000));
    logger.Stop();
    EXPECT_EQ(ReadLines(file), Numbered("n", CLoggerEntity::kWakeItems));
}

TEST_F(LoggerTest, LinesLoggedIntoWrittenLinesStorageHoldOnlyTheirOwnText)
{
    // The second batch reuses the storage of the first one's texts: longer, shorter and empty
    // texts in turn must come out exactly, with nothing left over from the line before.
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    logger.SetPassInterval(std::chrono::hours(1)); // only the queue length wakes the worker
    StartAndWait(logger, "Win1", file);
    const std::vector<std::string> texts = { std::string(200, 'L'), "s", "", std::string(40, 'm'),
        std::string(300, 'x') /* longer than any kept storage */, "中文" };
    std::vector<std::string> expected;
    for (int batch = 0; batch < 2; ++batch) {
        for (std::size_t i = 0; i < CLoggerEntity::kWakeItems; ++i) {
            const std::string text = std::to_string(batch) + ":" + texts[(i + size_t(batch)) % texts.size()];
            logger.LogText(2, 4, text);
            expected.push_back("2021-03-04 09:05:07 详细 业务 " + text);
        }
        ASSERT_TRUE(WaitFor([&] { return ReadLines(file).size() == expected.size(); }, 30000));
    }
    logger.Stop();
    EXPECT_EQ(ReadLines(file), expected);
}

class LoggerStopFlush : public LoggerTest, public ::testing::WithParamInterface<std::size_t> { };

TEST_P(LoggerStopFlush, EverythingLoggedBeforeStopIsInTheFile)
{
    const std::size_t count = GetParam();
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    logger.SetPassInterval(std::chrono::hours(1));
    StartAndWait(logger, "Win1", file);
    for (std::size_t i = 0; i < count; ++i)
        logger.Log(2, 4, "n%zu", i);
    logger.Stop();
    EXPECT_EQ(logger.QueuedCount(), 0u);
    EXPECT_EQ(ReadLines(file), Numbered("n", count));
}

// Below the wake-up mark everything comes from Stop's own write; above it, the worker and Stop
// share the lines and must keep their order.
INSTANTIATE_TEST_SUITE_P(Counts, LoggerStopFlush, ::testing::Values(1, 500, 1023, 3000, 5120));

TEST(LoggerNeverStarted, StopDoesNothing)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string folder = tmp.path().toStdString() + "/logs";
    {
        CLoggerEntity logger;
        logger.Stop();
        logger.Log(2, 4, "dropped");
        logger.Stop();
        EXPECT_EQ(logger.QueuedCount(), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

TEST_F(LoggerTest, StartOnARunningLoggerStopsItFirst)
{
    CLoggerEntity logger;
    logger.SetPassInterval(std::chrono::hours(1));
    StartAndWait(logger, "First", DayOfMarch4() + "/First_1.txt");
    logger.Log(2, 4, "n%d", 0);
    StartAndWait(logger, "Second", DayOfMarch4() + "/Second_1.txt");
    logger.Log(2, 4, "n%d", 0);
    logger.Stop();
    EXPECT_EQ(ReadLines(DayOfMarch4() + "/First_1.txt"), Numbered("n", 1));
    EXPECT_EQ(ReadLines(DayOfMarch4() + "/Second_1.txt"), Numbered("n", 1));
}

TEST_F(LoggerTest, RepeatedStartAndStopLosesNothing)
{
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    logger.SetClock(clock.Function());
    std::size_t next = 0;
    for (int round = 0; round < 20; ++round) {
        logger.Start(nullptr, 0, "Win1", Base().c_str());
        for (int i = 0; i < 50; ++i)
            logger.Log(2, 4, "n%zu", next++);
        logger.Stop();
    }
    EXPECT_EQ(ReadLines(file), Numbered("n", next));
}

TEST_F(LoggerTest, DestroyingARunningLoggerWritesItsQueue)
{
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    {
        CLoggerEntity logger;
        logger.SetPassInterval(std::chrono::hours(1));
        StartAndWait(logger, "Win1", file);
        logger.Log(2, 4, "n%d", 0);
    }
    EXPECT_EQ(ReadLines(file), Numbered("n", 1));
}

TEST_F(LoggerTest, SeveralThreadsLoggingLoseNothing)
{
    // 4 x 1000 stays below the queue bound, so nothing may be dropped however slow the worker.
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    logger.SetPassInterval(std::chrono::milliseconds(20));
    StartAndWait(logger, "Win1", file);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kPerThread; ++i)
                logger.Log(2, 4, "t%d-%d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    logger.Stop();

    // Each thread's lines arrive complete and in its own order.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : ReadLines(file)) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str() + line.rfind(' ') + 1, "t%d-%d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]) << line;
        next[t] = i + 1;
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

} // namespace
