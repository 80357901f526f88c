// What a message becomes: which messages pass the masks, and the exact bytes of the line written.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include <ostream>
#include <string>
#include <vector>

#include "LogTestSupport.h"

using logtest::LoggerTest;
using logtest::ReadAll;
using logtest::ReadLines;

namespace {

struct FilterCase {
    const char* label;
    int categoryMask;
    int levelMask;
    int category;
    int level;
    bool written;
};

// Default masks are 3 and 7. The masks are bit subsets of the indices, so a level of 5 fits the
// default level mask and a mask of all bits fits every index: both must still be dropped.
const FilterCase kFilterCases[] = {
    { "DefaultsPassFirstCategoryAndLevel", 3, 7, 0, 0, true },
    { "DefaultsPassLastCategoryAndLevel", 3, 7, 3, 4, true },
    { "LevelFiveDroppedThoughMaskFits", 3, 7, 2, 5, false },
    { "LevelSevenDroppedThoughMaskFits", 3, 7, 2, 7, false },
    { "LevelFiveDroppedWithAllBitMask", 3, 0xFF, 1, 5, false },
    { "CategoryMaskOnePassesZero", 1, 7, 0, 3, true },
    { "CategoryMaskOnePassesOne", 1, 7, 1, 3, true },
    { "CategoryMaskOneDropsTwo", 1, 7, 2, 3, false },
    { "CategoryMaskOneDropsThree", 1, 7, 3, 3, false },
    { "LevelMaskThreeDropsFour", 3, 3, 2, 4, false },
    { "LevelMaskThreePassesThree", 3, 3, 2, 3, true },
    { "DefaultMaskDropsCategoryFour", 3, 7, 4, 1, false },
    { "AllBitMaskDropsCategoryFour", -1, -1, 4, 1, false },
    { "AllBitMaskDropsNegativeCategory", -1, -1, -1, 1, false },
    { "AllBitMaskDropsNegativeLevel", -1, -1, 1, -1, false },
    { "AllBitMaskDropsLevelEight", -1, -1, 1, 8, false },
};

class LoggerFilter : public LoggerTest, public ::testing::WithParamInterface<FilterCase> { };

TEST_P(LoggerFilter, MasksAndRangesDecideWhatIsWritten)
{
    const FilterCase& c = GetParam();
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    logger.SetFilter(c.categoryMask, c.levelMask);
    StartAndWait(logger, "Win1", file);
    // A made text takes the same way through the masks as a formatted one.
    logger.Log(c.category, c.level, "%s", "probe");
    logger.LogText(c.category, c.level, "text");
    logger.Log(0, 0, "%s", "marker"); // index 0 fits every mask
    logger.Stop();

    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), c.written ? 3u : 1u) << ReadAll(file);
    EXPECT_NE(lines.back().find("marker"), std::string::npos);
    if (c.written) {
        EXPECT_NE(lines[0].find("probe"), std::string::npos);
        EXPECT_NE(lines[1].find("text"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggerFilter, ::testing::ValuesIn(kFilterCases),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoggerTest, MessagesWhileStoppedAreDiscarded)
{
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    logger.SetClock(clock.Function());
    logger.Log(2, 4, "before start");
    StartAndWait(logger, "Win1", file);
    logger.Log(2, 4, "running");
    logger.Stop();
    logger.Log(2, 4, "after stop");
    logger.Stop();

    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u) << ReadAll(file);
    EXPECT_EQ(lines[0], "2021-03-04 09:05:07 详细 业务 running");
}

struct LineCase {
    const char* label;
    int category;
    int level;
    const char* text;
    const char* expected;
};

// Time, level name, category name and text, separated by single blanks, ending in CR LF. Level 0
// has an empty name, which leaves two blanks in a row.
const LineCase kLineCases[] = {
    { "ReceivedFrame", 2, 4, "0x00000123 数据帧 标准帧 01 02 03",
        "2021-03-04 09:05:07 详细 业务 0x00000123 数据帧 标准帧 01 02 03\r\n" },
    { "LevelZeroLeavesTwoBlanks", 0, 0, "x", "2021-03-04 09:05:07  PDU x\r\n" },
    { "WarningDev", 1, 1, "w", "2021-03-04 09:05:07 警告 DEV w\r\n" },
    { "ErrorBasic", 3, 2, "e", "2021-03-04 09:05:07 错误 基本 e\r\n" },
    { "InformationBusiness", 2, 3, "i", "2021-03-04 09:05:07 信息 业务 i\r\n" },
    { "EmptyText", 3, 4, "", "2021-03-04 09:05:07 详细 基本 \r\n" },
    // A line feed inside the text (character data holding the byte 0A) ends its line as every
    // line of the file ends, the carriage return before it included.
    { "LineFeedInTheText", 2, 4, "A\nB", "2021-03-04 09:05:07 详细 业务 A\r\nB\r\n" },
    { "LineFeedsAtBothEnds", 2, 4, "\nA\n", "2021-03-04 09:05:07 详细 业务 \r\nA\r\n\r\n" },
    { "CrLfInTheText", 2, 4, "A\r\nB", "2021-03-04 09:05:07 详细 业务 A\r\r\nB\r\n" },
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class LoggerLine : public LoggerTest, public ::testing::WithParamInterface<LineCase> { };

TEST_P(LoggerLine, FileHoldsTheExactBytes)
{
    const LineCase& c = GetParam();
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    StartAndWait(logger, "Win1", file);
    logger.Log(c.category, c.level, "%s", c.text);
    logger.Stop();
    EXPECT_EQ(ReadAll(file), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggerLine, ::testing::ValuesIn(kLineCases),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoggerTest, ABatchGivesEveryTextItsOwnLine)
{
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    StartAndWait(logger, "Win1", file);
    // Texts one after another, each ending where its end says: an empty one, line feeds, and
    // several characters of more than one byte.
    const std::string texts = std::string("first") + "" + "A\nB" + "中文" + "\n";
    const std::uint32_t ends[] = { 5, 5, 8, 14, 15 };
    logger.LogTexts(2, 4, texts, ends);
    logger.LogTexts(2, 4, texts, {}); // nothing
    logger.Stop();
    EXPECT_EQ(ReadAll(file),
        "2021-03-04 09:05:07 详细 业务 first\r\n"
        "2021-03-04 09:05:07 详细 业务 \r\n"
        "2021-03-04 09:05:07 详细 业务 A\r\nB\r\n"
        "2021-03-04 09:05:07 详细 业务 中文\r\n"
        "2021-03-04 09:05:07 详细 业务 \r\n\r\n");
}

TEST_F(LoggerTest, FormatsArgumentsAndStampsTheQueueingTime)
{
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    StartAndWait(logger, "Win1", file);
    logger.Log(2, 4, "%s|%d|%02X", "abc", -5, 10);
    clock.Set(logtest::LocalTime(2021, 3, 4, 12, 0, 1)); // the time of queueing, not of writing
    logger.Log(2, 4, "%u", 7u);
    logger.Stop();
    EXPECT_EQ(ReadAll(file),
        "2021-03-04 09:05:07 详细 业务 abc|-5|0A\r\n"
        "2021-03-04 12:00:01 详细 业务 7\r\n");
}

struct CutCase {
    const char* label;
    std::size_t asciiPrefix; // bytes of 'a' before the tail
    const char* tail;
    std::size_t keptBytes; // of the whole message
};

// A message is cut to 1023 bytes, and a character that would be split by the cut is left out
// whole, so the file never holds half a UTF-8 sequence.
const CutCase kCutCases[] = {
    { "AsciiCutAt1023", 2000, "", 1023 },
    { "ExactlyFitsIsKept", 1023, "", 1023 },
    { "OneOverIsCut", 1024, "", 1023 },
    { "ThreeByteCharEndingAtLimitKept", 1020, "中", 1023 },
    { "ThreeByteCharOverLimitDropped", 1021, "中", 1021 },
    { "ThreeByteCharOneByteInDropped", 1022, "中", 1022 },
    { "TwoByteCharEndingAtLimitKept", 1021, "é", 1023 },
    { "TwoByteCharOverLimitDropped", 1022, "é", 1022 },
    { "FourByteCharOverLimitDropped", 1020, "😀", 1020 },
    { "FourByteCharEndingAtLimitKept", 1019, "😀", 1023 },
};

class LoggerCut : public LoggerTest, public ::testing::WithParamInterface<CutCase> { };

TEST_P(LoggerCut, LongMessagesAreCutOnACharacterBoundary)
{
    const CutCase& c = GetParam();
    const std::string message = std::string(c.asciiPrefix, 'a') + c.tail;
    const std::string file = DayOfMarch4() + "/Win1_1.txt";
    CLoggerEntity logger;
    StartAndWait(logger, "Win1", file);
    logger.Log(2, 4, "%s", message.c_str());
    logger.LogText(2, 4, message); // a made text is cut the same way
    const std::uint32_t end = std::uint32_t(message.size());
    logger.LogTexts(2, 4, message, std::span(&end, 1)); // and one of a batch
    logger.Stop();

    const std::vector<std::string> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 3u);
    const std::string prefix = "2021-03-04 09:05:07 详细 业务 ";
    for (const std::string& line : lines) {
        ASSERT_EQ(line.substr(0, prefix.size()), prefix);
        EXPECT_EQ(line.substr(prefix.size()), message.substr(0, c.keptBytes));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggerCut, ::testing::ValuesIn(kCutCases),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
