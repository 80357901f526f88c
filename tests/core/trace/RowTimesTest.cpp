// Times kept per row: the 48-bit fields round-trip, "no previous frame" stays apart from 0, and
// rows keep the wall-clock start of the time base they were added in.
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

    // A full list starts again with one row: only the newest base is needed from then on.
    for (int i = store.Count(); i < FrameRowStore::kCapacity; ++i)
        store.Append(CanFrame {}, true, 10 + i, 1);
    EXPECT_EQ(store.WallUsAt(0), 1000000005);
    EXPECT_TRUE(store.Append(CanFrame {}, true, 99, 1));
    EXPECT_EQ(store.WallUsAt(0), 2000000099);
    store.BeginTimeBase(3000000000);
    store.Append(CanFrame {}, true, 1, 1);
    EXPECT_EQ(store.WallUsAt(0), 2000000099);
    EXPECT_EQ(store.WallUsAt(1), 3000000001);

    store.Clear();
    store.Append(CanFrame {}, true, 4, 1);
    EXPECT_EQ(store.WallUsAt(0), 3000000004);
    EXPECT_LE(store.MemoryBytes(), size_t(1) << 20);
}

} // namespace
