// Times kept per row: the 48-bit fields round-trip, "no previous frame" stays apart from 0, and
// rows keep the wall-clock start of the time base they were added in, as long as they are readable.
#include <gtest/gtest.h>

#include "channel/FrameRowStore.h"

namespace {

TEST(RowTimes, TimesAndDeltasRoundTrip)
{
    const std::vector<std::pair<int64_t, int64_t>> cases = {
        { 0, FrameRowStore::kNoDelta }, { 0, 0 }, { 1, 1 }, { 123456789012LL, 987654321LL },
        { -5300000, 300000 }, // before the latest start
        { (int64_t(1) << 47) - 1, (int64_t(1) << 47) - 1 }, // the largest: about 4.4 years
    };
    FrameRowStore store;
    for (const auto& [time, delta] : cases)
        store.Append(CanFrame {}, true, time, delta);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.TimeUsAt(int(i)), cases[i].first);
        EXPECT_EQ(store.DeltaUsAt(int(i)), cases[i].second);
    }
}

TEST(RowTimes, EachRowKeepsTheWallClockStartOfItsTimeBase)
{
    FrameRowStore store;
    store.BeginTimeBase(1000000000);
    store.Append(CanFrame {}, true, 5, FrameRowStore::kNoDelta);
    store.BeginTimeBase(2000000000);
    store.Append(CanFrame {}, true, 7, 3);
    EXPECT_EQ(store.WallUsAt(0), 1000000005);
    EXPECT_EQ(store.WallUsAt(1), 2000000007);

    // The rows go on to the oldest one's storage being reused: each keeps its own base.
    for (int i = store.Count(); i < FrameRowStore::kSlots; ++i)
        store.Append(CanFrame {}, true, 10 + i, 1);
    EXPECT_EQ(store.WallUsAt(-store.Left()), 1000000005);
    EXPECT_EQ(store.WallUsAt(1 - store.Left()), 2000000007);
    store.Append(CanFrame {}, true, 99, 1);
    EXPECT_EQ(store.WallUsAt(-store.Left()), 2000000007) << "the first base's only row is gone";
    EXPECT_EQ(store.WallUsAt(store.Count() - 1), 2000000099);
    store.BeginTimeBase(3000000000);
    store.Append(CanFrame {}, true, 1, 1);
    EXPECT_EQ(store.WallUsAt(store.Count() - 2), 2000000099);
    EXPECT_EQ(store.WallUsAt(store.Count() - 1), 3000000001);

    store.Clear();
    store.Append(CanFrame {}, true, 4, 1);
    EXPECT_EQ(store.WallUsAt(0), 3000000004);
    EXPECT_LE(store.MemoryBytes(), size_t(1) << 20);
}

TEST(RowTimes, ManyRestartsKeepEveryRowsBaseAndStayBounded)
{
    // A link restarted before every frame, far more often than 16 bits count bases, and many
    // times more without a frame in between: every row readable keeps its own start.
    FrameRowStore store;
    for (int64_t k = 0; k < 70000; ++k) {
        store.BeginTimeBase(k * 1000000);
        store.BeginTimeBase(k * 1000000 + 7); // this start has no row: the next replaces it
        store.BeginTimeBase(k * 1000000);
        store.Append(CanFrame {}, true, k, FrameRowStore::kNoDelta);
    }
    for (int row = -store.Left(); row < store.Count(); ++row) {
        const int64_t k = int64_t(store.FirstSerial()) + row;
        ASSERT_EQ(store.WallUsAt(row), k * 1000000 + k) << "row " << row;
    }
    EXPECT_LE(store.MemoryBytes(), size_t(1) << 20);
}

} // namespace
