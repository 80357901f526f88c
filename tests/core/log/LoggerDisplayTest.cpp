// The optional display of written items: a sink when one is attached, standard output otherwise.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "LogTestSupport.h"

using logtest::LoggerTest;

namespace {

class RecordingDisplay : public ILogDisplay {
public:
    void Prepare() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++prepared;
    }
    void ShowItem(const std::string& time, int level, const std::string& levelName,
        const std::string& categoryName, const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        shown.push_back(
            time + "|" + std::to_string(level) + "|" + levelName + "|" + categoryName + "|" + text);
    }
    std::vector<std::string> Shown()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return shown;
    }
    int prepared = 0;

private:
    std::mutex m_lock;
    std::vector<std::string> shown;
};

TEST_F(LoggerTest, DisplayShowsLevelsUpToInformationOnly)
{
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    RecordingDisplay display;
    CLoggerEntity logger;
    logger.SetClock(clock.Function());
    logger.SetPassInterval(std::chrono::milliseconds(50));
    logger.Start(&display, 0, "Win1", Base().c_str());
    EXPECT_EQ(display.prepared, 1);
    EXPECT_EQ(logger.IsDisplayEnabled(), 0); // Start does not turn the display on
    logger.EnableDisplay();
    EXPECT_NE(logger.IsDisplayEnabled(), 0);
    for (int level = 0; level <= 4; ++level)
        logger.Log(1, level, "level %d", level);
    ASSERT_TRUE(WaitFor([&] { return display.Shown().size() >= 4; }, 20000));

    logger.DisableDisplay();
    logger.Log(1, 1, "hidden");
    logger.Stop();

    const std::vector<std::string> expected = {
        "2021-03-04 09:05:07|0||DEV|level 0",
        "2021-03-04 09:05:07|1|警告|DEV|level 1",
        "2021-03-04 09:05:07|2|错误|DEV|level 2",
        "2021-03-04 09:05:07|3|信息|DEV|level 3",
    };
    EXPECT_EQ(display.Shown(), expected);
    EXPECT_EQ(logtest::ReadLines(file).size(), 6u); // the file takes every level
}

TEST_F(LoggerTest, DisplayShowsTextsWithLineFeedsAsLogged)
{
    // The file ends every line feed of a text with CR LF; the display gets the text itself.
    RecordingDisplay display;
    CLoggerEntity logger;
    logger.SetClock(clock.Function());
    logger.SetPassInterval(std::chrono::milliseconds(50));
    logger.Start(&display, 0, "Win1", Base().c_str());
    logger.EnableDisplay();
    logger.Log(3, 3, "%s", "A\nB\r\nC\n");
    logger.Log(0, 0, "%s", "");
    ASSERT_TRUE(WaitFor([&] { return display.Shown().size() >= 2; }, 20000));
    logger.Stop();
    const std::vector<std::string> expected = {
        "2021-03-04 09:05:07|3|信息|基本|A\nB\r\nC\n",
        "2021-03-04 09:05:07|0||PDU|",
    };
    EXPECT_EQ(display.Shown(), expected);
}

TEST_F(LoggerTest, StopTurnsTheDisplayOff)
{
    RecordingDisplay display;
    CLoggerEntity logger;
    logger.SetClock(clock.Function());
    logger.Start(&display, 0, "Win1", Base().c_str());
    logger.EnableDisplay();
    logger.Log(1, 1, "flushed by stop");
    logger.Stop();
    EXPECT_EQ(logger.IsDisplayEnabled(), 0);
    EXPECT_EQ(logtest::ReadLines(DayOfMarch4() + "/Win1_1.txt").size(), 1u);
}

TEST_F(LoggerTest, DisplayWithoutSinkGoesToStandardOutput)
{
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    logger.SetClock(clock.Function());
    logger.SetPassInterval(std::chrono::hours(1));
    // Nothing may return early while standard output is captured, or the test's own report is lost.
    ::testing::internal::CaptureStdout();
    logger.Start(nullptr, 0, "Win1", Base().c_str());
    const bool started = WaitFor([&] { return logtest::FileExists(file); }, 20000);
    logger.EnableDisplay();
    logger.Log(3, 2, "shown");
    logger.Log(3, 4, "detail is never shown");
    // Enough to wake the worker while the display is still on.
    for (std::size_t i = 2; i < CLoggerEntity::kWakeItems; ++i)
        logger.Log(0, 4, "filler");
    // The worker shows the items before it writes them, so once they are in the file they have been
    // shown.
    const bool written
        = WaitFor([&] { return logtest::ReadLines(file).size() == CLoggerEntity::kWakeItems; }, 30000);
    logger.Stop();
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();

    ASSERT_TRUE(started);
    ASSERT_TRUE(written);
    EXPECT_EQ(out, "2021-03-04 09:05:07 错误 基本 shown\n");
}

} // namespace
