// The send-list schedule on a time line of its own: which rows are due when, in what order, how
// many times, and what happens when the caller comes late or pauses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sendlist/SendListSchedule.h"

namespace {

using Mode = SendListSchedule::Mode;

// One schedule and the sends it must produce. The values in a row are enabled, period in
// microseconds, and count, where 0 means no limit.
struct ScheduleCase {
    std::string name;
    std::vector<ScheduledRow> rows;
    Mode mode;
    uint64_t loops;
    int64_t stepUs;      // the caller looks this often
    int64_t untilUs;     // and this long
    std::string expected;  // rows sent, as letters (row 0 = a), in order
    int64_t finishedBy;  // NextDueUs is -1 after this time (-1: never finishes)
};

// Plays the caller: looks at 0, stepUs, 2 * stepUs and so on up to and including untilUs, and
// writes down the rows in the order they were handed out.
std::string Drive(SendListSchedule& s, int64_t stepUs, int64_t untilUs)
{
    std::string order;
    std::vector<size_t> due;
    for (int64_t t = 0; t <= untilUs; t += stepUs) {
        // TakeDue appends to the vector, so without the clear each look would count the earlier
        // rows again.
        due.clear();
        s.TakeDue(t, due, 1000);
        for (size_t r : due)
            order += char('a' + r);
    }
    return order;
}

void PrintTo(const ScheduleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScheduleTable : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTable, SendsInOrderAndCount)
{
    const ScheduleCase& c = GetParam();
    SendListSchedule s(c.rows, c.mode, c.loops, 0);
    EXPECT_EQ(Drive(s, c.stepUs, c.untilUs), c.expected);
    // A negative finishedBy means that the schedule must still be running after the last look; any
    // other value means that it must have finished.
    if (c.finishedBy < 0)
        EXPECT_FALSE(s.Finished());
    else
        EXPECT_TRUE(s.Finished());
    EXPECT_EQ(s.Skipped(), 0u) << "the caller was never late";
}

// CyclicTwoPeriods sends both rows at 0, a at 10 and 20, b at 25, a at 30 and 40, and both again
// at 50. SequenceOnce sends a at 0 and 10 and b at 20, 25 and 30, and ends at 35, because the gap
// after the last send counts too.
const ScheduleCase kCases[] = {
    // Rows due together go top to bottom; each keeps its own cycle.
    {"CyclicTwoPeriods", {{true, 10, 0}, {true, 25, 0}}, Mode::Cyclic, 1, 5, 50,
     "ab" "a" "a" "b" "a" "a" "ab", -1},
    {"CyclicCountsEndTheList", {{true, 10, 3}, {true, 10, 1}}, Mode::Cyclic, 1, 10, 100, "abaa", 20},
    {"CyclicSkipsDisabledAndManualRows", {{false, 10, 0}, {true, 0, 0}, {true, 20, 2}}, Mode::Cyclic, 1, 10, 100,
     "cc", 20},
    {"CyclicNothingToRun", {{true, 0, 0}, {false, 5, 0}}, Mode::Cyclic, 1, 10, 100, "", 0},
    // Each row `count` times with its period as the gap, then the next.
    {"SequenceOnce", {{true, 10, 2}, {true, 5, 3}}, Mode::Sequence, 1, 5, 100, "aabbb", 35},
    {"SequenceLoopsSkippingDisabled", {{true, 10, 1}, {false, 10, 5}, {true, 10, 2}}, Mode::Sequence, 3, 10, 200,
     "accaccacc", 90},
    {"SequenceZeroGapSendsAtOnce", {{true, 0, 3}, {true, 0, 1}}, Mode::Sequence, 2, 1, 3, "aaabaaab", 0},
    {"SequenceUnlimitedRowHoldsTheSequence", {{true, 10, 1}, {true, 10, 0}, {true, 10, 1}}, Mode::Sequence, 0, 10,
     50, "abbbbb", -1},
    {"SequenceForever", {{true, 10, 1}, {true, 10, 1}}, Mode::Sequence, 0, 10, 50, "ababab", -1},
    {"SequencePassesManualRowsBy", {{true, 10, 1}, {true, 0, 0}, {true, 10, 1}}, Mode::Sequence, 2, 10, 100,
     "acac", 30},
    {"SequenceOfManualRowsOnlyHasNothingToRun", {{true, 0, 0}, {true, 0, 0}}, Mode::Sequence, 0, 10, 50, "", 0},
};

INSTANTIATE_TEST_SUITE_P(Lists, ScheduleTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(SendListSchedule, NextDeadlineFollowsThePreviousDeadlineNotTheLateSend)
{
    SendListSchedule s({{true, 10000, 0}}, Mode::Cyclic, 1, 0);
    std::vector<size_t> due;
    s.TakeDue(0, due, 10);
    // The send due at 10000 goes out at 10700, yet the next one is due at 10000 + 10000, not at
    // 20700.
    s.TakeDue(10700, due, 10);  // 0.7 ms late
    EXPECT_EQ(s.NextDueUs(), 20000) << "lateness does not add up into drift";
    s.TakeDue(20100, due, 10);
    EXPECT_EQ(s.NextDueUs(), 30000);
    EXPECT_EQ(due.size(), 3u);
}

TEST(SendListSchedule, AFastRowALittleLateCatchesUp)
{
    SendListSchedule s({{true, 1000, 0}}, Mode::Cyclic, 1, 0);
    std::vector<size_t> due;
    s.TakeDue(0, due, 100);
    // Three cycles have passed since the send at 0, which makes four sends in all; the next
    // deadline stays on the grid at 4000.
    s.TakeDue(3500, due, 100);
    EXPECT_EQ(due.size(), 4u) << "the cycles due at 1, 2 and 3 ms go out late rather than never";
    EXPECT_EQ(s.Skipped(), 0u);
    EXPECT_EQ(s.NextDueUs(), 4000);
}

TEST(SendListSchedule, ARowSomePeriodsLateSendsWhatItMissed)
{
    SendListSchedule s({{true, 10000, 0}}, Mode::Cyclic, 1, 0);
    std::vector<size_t> due;
    s.TakeDue(0, due, 100);
    s.TakeDue(40500, due, 100);  // the event loop was held up for 40 ms
    EXPECT_EQ(due.size(), 5u) << "the cycles due at 10, 20, 30 and 40 ms go out late: no drift";
    EXPECT_EQ(s.Skipped(), 0u);
    EXPECT_EQ(s.NextDueUs(), 50000);
}

TEST(SendListSchedule, FarBehindSkipsMissedCyclesAndCountsThem)
{
    SendListSchedule s({{true, 1000, 0}, {true, 10000, 0}}, Mode::Cyclic, 1, 0);
    std::vector<size_t> due;
    s.TakeDue(0, due, 100);
    ASSERT_EQ(due.size(), 2u);
    // Cleared so that the comparison below sees only what the late call hands out.
    due.clear();
    // Too far behind to catch up, unlike the 40 ms in the test above. Row a was due 250 times and
    // row b 25 times; each sends once and counts the others as skipped, 249 + 24 = 273.
    s.TakeDue(250500, due, 1000);  // the caller stalled 250.5 ms
    EXPECT_EQ(due, (std::vector<size_t> {0, 1})) << "one send per row, no burst";
    EXPECT_EQ(s.Skipped(), 249u + 24u);  // row a missed 249 of 250 cycles, row b 24 of 25
    EXPECT_EQ(s.NextDueUs(), 251000) << "row a keeps its phase";
}

TEST(SendListSchedule, LateSequenceStepRestartsTheTimeLineButKeepsTheCount)
{
    SendListSchedule s({{true, 1000, 4}, {true, 1000, 1}}, Mode::Sequence, 1, 0);
    std::vector<size_t> due;
    s.TakeDue(0, due, 100);
    // The second send was due at 1000. It goes out now, and the next is due one period after this
    // moment, at 51000, instead of in a burst.
    s.TakeDue(50000, due, 100);  // stalled
    EXPECT_EQ(due.size(), 2u);
    EXPECT_EQ(s.NextDueUs(), 51000);
    EXPECT_EQ(s.LateRestarts(), 1u);
    // Two sends of row 0 are left, at 51000 and 52000, then row 1 at 53000. The stall cost time
    // but no frames.
    for (int64_t t = 51000; t <= 60000; t += 1000)
        s.TakeDue(t, due, 100);
    EXPECT_EQ(due, (std::vector<size_t> {0, 0, 0, 0, 1}));
    EXPECT_TRUE(s.Finished());
}

TEST(SendListSchedule, PauseHoldsEverythingAndResumeKeepsThePhase)
{
    SendListSchedule s({{true, 10000, 0}, {true, 4000, 0}}, Mode::Cyclic, 1, 0);
    std::vector<size_t> due;
    s.TakeDue(0, due, 10);
    s.Pause(2000);
    EXPECT_EQ(s.TakeDue(100000, due, 10), 0u);
    // The pause lasted 98000 us and moves each deadline by that much: row b from 4000 to 102000,
    // row a from 10000 to 108000. Nothing is counted as skipped.
    s.Resume(100000);
    EXPECT_EQ(s.NextDueUs(), 102000) << "row b was due 2 ms after the pause began";
    due.clear();
    s.TakeDue(102000, due, 10);
    s.TakeDue(106000, due, 10);
    s.TakeDue(108000, due, 10);
    EXPECT_EQ(due, (std::vector<size_t> {1, 1, 0}));
    EXPECT_EQ(s.Skipped(), 0u);
}

TEST(SendListSchedule, RunningRowFollowsTheSequence)
{
    SendListSchedule s({{false, 10, 1}, {true, 10, 2}, {true, 10, 1}}, Mode::Sequence, 1, 0);
    std::vector<size_t> due;
    // Row 0 is disabled, so the sequence stands on row 1 before anything has been sent.
    EXPECT_EQ(s.RunningRow(), 1);
    s.TakeDue(10, due, 10);
    // Row 1 sends twice with a gap of 10 after each, so it stays the running row until 20, and row
    // 2 follows until 30.
    EXPECT_EQ(s.RunningRow(), 1);
    s.TakeDue(20, due, 10);
    EXPECT_EQ(s.RunningRow(), 2);
    s.TakeDue(30, due, 10);
    EXPECT_EQ(s.RunningRow(), -1);
}

} // namespace
