#include <gtest/gtest.h>

#include <vector>

#include "../../../tools/brelvo-sim/SequenceTracker.h"

namespace {

struct TrackerCase {
    const char* name;
    std::vector<uint32_t> sequence;
    uint64_t lost;
    uint64_t reordered;
    uint64_t duplicated;
};

class SequenceTrackerTable : public ::testing::TestWithParam<TrackerCase> {};

TEST_P(SequenceTrackerTable, CountsLossReorderingAndDuplicates)
{
    SequenceTracker tracker;
    for (uint32_t n : GetParam().sequence)
        tracker.Add(n);
    EXPECT_EQ(tracker.Received(), GetParam().sequence.size());
    EXPECT_EQ(tracker.Lost(), GetParam().lost);
    EXPECT_EQ(tracker.Reordered(), GetParam().reordered);
    EXPECT_EQ(tracker.Duplicated(), GetParam().duplicated);
}

constexpr uint32_t kQuarter = 0x40000000;

const TrackerCase kCases[] = {
    {"InOrder", {0, 1, 2, 3, 4}, 0, 0, 0},
    {"Empty", {}, 0, 0, 0},
    {"OneMissing", {0, 1, 3, 4}, 1, 0, 0},
    {"RunMissing", {0, 5}, 4, 0, 0},
    {"StreamStartsLate", {3, 4}, 3, 0, 0},
    {"SwappedPair", {0, 2, 1, 3}, 0, 1, 0},
    {"LateFillsMiddleOfGap", {0, 4, 2}, 2, 1, 0},
    {"LateFillsWholeGapPieceByPiece", {0, 4, 2, 1, 3}, 0, 3, 0},
    {"RepeatOfLatest", {0, 1, 1, 2}, 0, 0, 1},
    {"RepeatOfOld", {0, 1, 2, 0}, 0, 0, 1},
    {"LateThenRepeatedLate", {0, 2, 1, 1}, 0, 1, 1},
    {"RepeatAfterGapIsNotReordered", {0, 3, 3}, 2, 0, 1},
    // Numbers are followed across the 32-bit wrap: after FFFFFFFF comes 0 again, in order.
    {"WrapsForward",
     {0, kQuarter, 2 * kQuarter, 3 * kQuarter, 0xFFFFFFFF, 0, 1},
     (uint64_t(1) << 32) + 2 - 7, 0, 0},
    {"OldNumberAcrossWrapIsDuplicate", {0, kQuarter, 2 * kQuarter, 3 * kQuarter, 0xFFFFFFFF, 0, 0xFFFFFFFF},
     (uint64_t(1) << 32) - 5, 0, 1},
    {"LateFromBeforeWrapFillsGap", {0, kQuarter, 2 * kQuarter, 3 * kQuarter, 0xFFFFFFFF, 0, 0xFFFFFF00},
     (uint64_t(1) << 32) - 6, 1, 0},
    // A number more than half the range behind the first one cannot belong to the stream.
    {"BeforeStreamStart", {2, 0xFFFFFFF0}, 2, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, SequenceTrackerTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SequenceTracker, ForgottenGapsStayCountedLost)
{
    // Every other number is missing, so each frame opens a gap; past the limit the oldest gaps are
    // forgotten, and a late frame from one of them then counts as a duplicate, never as negative loss.
    SequenceTracker tracker;
    const uint32_t frames = static_cast<uint32_t>(SequenceTracker::kMaxGaps) + 10;
    for (uint32_t i = 0; i < frames; ++i)
        tracker.Add(2 * i);
    EXPECT_EQ(tracker.Lost(), frames - 1);
    tracker.Add(1);  // the first gap was forgotten
    EXPECT_EQ(tracker.Duplicated(), 1u);
    EXPECT_EQ(tracker.Lost(), frames - 1);
    tracker.Add(2 * frames - 3);  // the newest gap is still known
    EXPECT_EQ(tracker.Reordered(), 1u);
    EXPECT_EQ(tracker.Lost(), frames - 2);
}

}  // namespace
