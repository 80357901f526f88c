// A plotted signal's values over time: the ring of full-rate values stays within 10 minutes and
// its value bound, the levels keep every value once for views the ring cannot serve, and the
// signal store hands values only to plotted signals.
#include <gtest/gtest.h>

#include "HandBuiltDatabases.h"
#include "signals/SignalSeries.h"
#include "signals/SignalStore.h"

namespace {

uint64_t CountIn(const std::vector<PlotColumn>& columns)
{
    uint64_t n = 0;
    for (const PlotColumn& c : columns)
        n += c.count;
    return n;
}

// 20,000 values a second for 10 s (value i at 50·i µs), one frame (the 123,457th) a spike.
SignalSeries TenSecondsAtTwentyKilohertz()
{
    SignalSeries series;
    for (int i = 0; i < 200'000; ++i)
        series.Append(int64_t(i) * 50, i == 123'456 ? 1e6 : double(i % 100));
    return series;
}

// Which path serves a view: the ring for a short span, the levels for a span with more values
// than are worth reading per redraw. Either way each value counts once and the spike is kept.
struct ViewCase {
    const char* name;
    int64_t t0;
    int64_t t1;
    int columns;
    uint64_t values; // values in [t0, t1): (t1 - t0) / 50
    bool hasSpike; // 123,456 × 50 µs = 6,172,800 µs
};

class SeriesViewTest : public testing::TestWithParam<ViewCase> { };

TEST_P(SeriesViewTest, EveryValueCountsOnceAndTheSpikeShows)
{
    static const SignalSeries series = TenSecondsAtTwentyKilohertz();
    const ViewCase& c = GetParam();
    const std::vector<PlotColumn> columns = series.Columns(c.t0, c.t1, c.columns);
    EXPECT_EQ(CountIn(columns), c.values);
    double top = 0;
    for (const PlotColumn& column : columns)
        top = std::max(top, column.maximum);
    EXPECT_EQ(top, c.hasSpike ? 1e6 : 99);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.back().last, double(((c.t1 / 50) - 1) % 100)); // the newest value in the view
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesViewTest,
    testing::Values(
        // 0.5 s in 1000 columns: 10 values each, read from the ring.
        ViewCase { "ShortSpanFromTheRing", 6'000'000, 6'500'000, 1000, 10'000, true },
        // 10 s in 1000 columns of 10 ms: 200 values each, from the 4 ms level (aligned at 0).
        ViewCase { "LongSpanFromTheLevels", 0, 10'000'000, 1000, 200'000, true },
        // 4.096 s in 400 columns of 10.24 ms, from the 4 ms level, whose 1024 columns end at t1.
        ViewCase { "LevelsWithoutTheSpike", 0, 4'096'000, 400, 81'920, false }),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(SignalSeries, RingKeepsTenMinutes)
{
    SignalSeries series;
    // One value a second for 20 minutes.
    for (int s = 0; s <= 1200; ++s)
        series.Append(int64_t(s) * 1'000'000, s);
    EXPECT_EQ(series.RingStartUs(), 600'000'000);
    EXPECT_EQ(series.RingSize(), 601u);
    // Older values are still drawn from the levels: every one of them once.
    EXPECT_EQ(CountIn(series.Columns(0, 1'201'000'000, 1000)), 1201u);
    // and still answer the cursor.
    double v = -1;
    ASSERT_TRUE(series.ValueAt(100'500'000, v));
    EXPECT_EQ(v, 100);
}

// The values a plot draws just outside its view, so a curve runs on to the edges: from the ring
// for the last 10 minutes, from the levels before that.
TEST(SignalSeries, ValuesBesideAViewFromTheRingAndTheLevels)
{
    SignalSeries series;
    for (int s = 0; s <= 1200; ++s) // one value a second for 20 minutes; the ring starts at 600 s
        series.Append(int64_t(s) * 1'000'000, s);
    struct Case {
        const char* name;
        int64_t at;
        bool before; // Before(at), else AtOrAfter(at)
        bool found;
        int64_t seconds; // the value is its second, at that second
    };
    const Case cases[] = {
        { "ring, just before a value", 700'000'000, true, true, 699 },
        { "ring, just after a value", 700'000'001, true, true, 700 },
        { "ring, at a value", 700'000'000, false, true, 700 },
        { "ring, between values", 699'500'000, false, true, 700 },
        { "levels, before", 100'500'000, true, true, 100 },
        { "levels, after", 100'500'000, false, true, 101 },
        { "nothing before the first value", 0, true, false, 0 },
        { "nothing after the newest value", 1'200'000'001, false, false, 0 },
    };
    for (const Case& c : cases) {
        PlotSample sample { -1, -1 };
        const bool found = c.before ? series.Before(c.at, sample) : series.AtOrAfter(c.at, sample);
        EXPECT_EQ(found, c.found) << c.name;
        if (found && c.found) {
            EXPECT_EQ(sample.timeUs, c.seconds * 1'000'000) << c.name;
            EXPECT_EQ(sample.value, double(c.seconds)) << c.name;
        }
    }
}

TEST(SignalSeries, MemoryStaysBounded)
{
    SignalSeries series;
    const size_t total = SignalSeries::kMaxRingValues + 100'000;
    // 5 µs apart: more values than the ring holds within its 10 minutes.
    for (size_t i = 0; i < total; ++i)
        series.Append(int64_t(i) * 5, double(i));
    EXPECT_EQ(series.RingSize(), SignalSeries::kMaxRingValues);
    EXPECT_EQ(series.RingStartUs(), int64_t(100'000) * 5);
    EXPECT_LE(series.MemoryBytes(),
        (SignalSeries::kMaxRingValues + 2 * SignalSeries::kRingBlockValues) * sizeof(PlotSample)
            + SignalSeries::kLevels * SignalSeries::kLevelColumns * sizeof(PlotColumn));
    // Values read back across a block of the ring: 7 × 16,384 = 114,688 is where a block starts
    // counting from the first value, and the ring dropped the first 100,000.
    const std::vector<PlotSample> across = series.Samples(114'686 * 5, 114'690 * 5);
    ASSERT_EQ(across.size(), 4u);
    for (size_t k = 0; k < across.size(); ++k)
        EXPECT_EQ(across[k].value, double(114'686 + k));
    EXPECT_EQ(series.Count(), total);
    EXPECT_EQ(series.LastValue(), double(total - 1));
}

TEST(SignalSeries, ValueAtIsTheLastValueAtOrBefore)
{
    SignalSeries series;
    series.Append(1000, 1);
    series.Append(2000, 2);
    series.Append(2000, 3);
    double v = 0;
    EXPECT_FALSE(series.ValueAt(999, v));
    ASSERT_TRUE(series.ValueAt(1999, v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(series.ValueAt(2000, v));
    EXPECT_EQ(v, 3);
    ASSERT_TRUE(series.ValueAt(5000, v));
    EXPECT_EQ(v, 3);
}

TEST(SignalSeries, ClockSteppingBackKeepsTimeOrder)
{
    SignalSeries series;
    series.Append(5000, 1);
    series.Append(4000, 2);
    const std::vector<PlotSample> samples = series.Samples(0, 10'000);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[1].timeUs, 5000);
}

// The store: values of plotted signals only, at wall-clock time.
TEST(SignalStorePlots, OnlyPlottedSignalsGetValues)
{
    using namespace hand_built;
    SignalStore store;
    store.SetDatabases(Databases({ { Message(0x100, false, "Engine",
        { Signal("Speed", 0, 8), Signal("Gear", 8, 8) }) } }));
    store.SetTimeBase(1'700'000'000'000'000);
    EXPECT_EQ(store.Plot(2), nullptr); // two signals: 0 and 1
    SignalSeries* gear = store.Plot(1);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(store.Plot(1), gear);
    store.AddFrame(Frame(0x100, false, { 10, 3 }), 250);
    store.AddFrame(Frame(0x100, false, { 11, 4 }), 500);
    EXPECT_EQ(store.Series(0), nullptr);
    const std::vector<PlotSample> samples = gear->Samples(0, INT64_MAX);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].timeUs, 1'700'000'000'000'250);
    EXPECT_EQ(samples[1].value, 4);
    // The entry names the same signal.
    ASSERT_EQ(store.Entries().size(), 2u);
    EXPECT_EQ(store.SignalIndex(store.Entries()[1]), 1u);

    store.Clear(); // with the frame list: still plotted, values gone
    EXPECT_EQ(store.Series(1), gear);
    EXPECT_TRUE(gear->Empty());
    store.Unplot(1);
    EXPECT_EQ(store.Series(1), nullptr);
}

} // namespace
