// Decimation for plots: every value lands in exactly one pixel column, which keeps its first,
// smallest, largest and last value, so a single-frame spike is drawn and no value twice; the
// points drawn from the columns, as a line and as steps.
#include <gtest/gtest.h>

#include "signals/PlotColumns.h"

namespace {

struct DecimateCase {
    const char* name;
    std::vector<PlotSample> samples;
    int64_t t0;
    int64_t t1;
    int columns;
    std::vector<PlotColumn> expected;
};

std::string Describe(const std::vector<PlotColumn>& columns)
{
    std::string s;
    for (const PlotColumn& c : columns)
        s += "[start " + std::to_string(c.startUs) + " t " + std::to_string(c.firstUs) + ".."
            + std::to_string(c.lastUs) + " f " + std::to_string(c.first) + " min " + std::to_string(c.minimum)
            + " max " + std::to_string(c.maximum) + " l " + std::to_string(c.last) + " n "
            + std::to_string(c.count) + "]";
    return s;
}

class DecimateTest : public testing::TestWithParam<DecimateCase> { };

TEST_P(DecimateTest, KeepsFirstMinMaxLastPerColumn)
{
    const DecimateCase& c = GetParam();
    EXPECT_EQ(Describe(DecimateSamples(c.samples, c.t0, c.t1, c.columns)), Describe(c.expected));
}

// Columns: { start, firstUs, lastUs, first, minimum, maximum, last, count }, worked out by hand.
INSTANTIATE_TEST_SUITE_P(Cases, DecimateTest,
    testing::Values(
        DecimateCase { "OneValuePerColumn", { { 0, 1 }, { 10, 2 }, { 20, 3 } }, 0, 30, 3,
            { { 0, 0, 0, 1, 1, 1, 1, 1 }, { 10, 10, 10, 2, 2, 2, 2, 1 }, { 20, 20, 20, 3, 3, 3, 3, 1 } } },
        DecimateCase { "FourValuesInOneColumn", { { 0, 5 }, { 1, -2 }, { 2, 7 }, { 3, 1 } }, 0, 10, 1,
            { { 0, 0, 3, 5, -2, 7, 1, 4 } } },
        DecimateCase { "SpikeInTheMiddleOfAColumn", { { 0, 0 }, { 1, 0 }, { 2, 100 }, { 3, 0 }, { 4, 0 } }, 0, 5, 1,
            { { 0, 0, 4, 0, 0, 100, 0, 5 } } },
        DecimateCase { "ValuesOutsideTheSpanLeftOut", { { -1, 9 }, { 0, 1 }, { 9, 2 }, { 10, 9 } }, 0, 10, 2,
            { { 0, 0, 0, 1, 1, 1, 1, 1 }, { 5, 9, 9, 2, 2, 2, 2, 1 } } },
        DecimateCase { "ValueOnABoundaryStartsTheNextColumn", { { 4, 1 }, { 5, 2 } }, 0, 10, 2,
            { { 0, 4, 4, 1, 1, 1, 1, 1 }, { 5, 5, 5, 2, 2, 2, 2, 1 } } },
        DecimateCase { "EmptyColumnsLeftOut", { { 0, 1 }, { 95, 2 } }, 0, 100, 10,
            { { 0, 0, 0, 1, 1, 1, 1, 1 }, { 90, 95, 95, 2, 2, 2, 2, 1 } } },
        DecimateCase { "UnevenColumnWidths", { { 0, 1 }, { 3, 2 }, { 7, 3 } }, 0, 10, 3,
            // 10 µs in 3 columns: [0,3) [3,6) [6,10)
            { { 0, 0, 0, 1, 1, 1, 1, 1 }, { 3, 3, 3, 2, 2, 2, 2, 1 }, { 6, 7, 7, 3, 3, 3, 3, 1 } } },
        DecimateCase { "NothingInTheSpan", { { 50, 1 } }, 0, 10, 4, {} }),
    [](const testing::TestParamInfo<DecimateCase>& info) { return std::string(info.param.name); });

// 20,000 frames a second for one second, into 1000 pixel columns of 20 frames each: value i at
// 50·i µs, one frame (the 12,345th) jumps to 1e6. Column c holds frames 20c..20c+19.
TEST(Decimate, SingleFrameSpikeAtTwentyThousandFramesPerSecondIsKept)
{
    std::vector<PlotSample> samples;
    for (int i = 0; i < 20000; ++i)
        samples.push_back({ int64_t(i) * 50, i == 12345 ? 1e6 : double(i) });
    const std::vector<PlotColumn> columns = DecimateSamples(samples, 0, 1'000'000, 1000);
    ASSERT_EQ(columns.size(), 1000u);
    for (int c = 0; c < 1000; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(columns[size_t(c)].count, 20u);
        EXPECT_EQ(columns[size_t(c)].first, 20.0 * c);
        EXPECT_EQ(columns[size_t(c)].last, 20.0 * c + 19);
        EXPECT_EQ(columns[size_t(c)].maximum, c == 617 ? 1e6 : 20.0 * c + 19);
    }
}

struct PointsCase {
    const char* name;
    std::vector<PlotColumn> columns;
    bool steps;
    std::vector<QPointF> expected; // x in seconds
};

class PlotPointsTest : public testing::TestWithParam<PointsCase> { };

TEST_P(PlotPointsTest, DrawsColumns)
{
    const PointsCase& c = GetParam();
    const QList<QPointF> points = PlotPoints(c.columns, c.steps, 0);
    EXPECT_EQ(std::vector<QPointF>(points.begin(), points.end()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlotPointsTest,
    testing::Values(
        PointsCase { "LineSingleValues", { { 0, 1'000'000, 1'000'000, 3, 3, 3, 3, 1 }, { 0, 2'000'000, 2'000'000, 5, 5, 5, 5, 1 } },
            false, { { 1, 3 }, { 2, 5 } } },
        // Ends higher than it started: down to the smallest, up to the largest, then the last.
        PointsCase { "LineRisingColumn", { { 0, 0, 2'000'000, 5, 0, 10, 8, 9 } }, false,
            { { 0, 5 }, { 1, 0 }, { 1, 10 }, { 2, 8 } } },
        PointsCase { "LineFallingColumn", { { 0, 0, 2'000'000, 5, 0, 10, 2, 9 } }, false,
            { { 0, 5 }, { 1, 10 }, { 1, 0 }, { 2, 2 } } },
        // Only rising: the extremes are the first and last value, two points draw it.
        PointsCase { "LineMonotoneColumn", { { 0, 0, 2'000'000, 0, 0, 10, 10, 9 } }, false, { { 0, 0 }, { 2, 10 } } },
        // A one-frame spike inside a flat column: up and back down.
        PointsCase { "LineSpikeInAFlatColumn", { { 0, 0, 2'000'000, 0, 0, 100, 0, 9 } }, false,
            { { 0, 0 }, { 1, 100 }, { 2, 0 } } },
        PointsCase { "LineFlatColumn", { { 0, 0, 2'000'000, 4, 4, 4, 4, 9 } }, false, { { 0, 4 }, { 2, 4 } } },
        // Gear 1 held, then a column 2 → 4 (passing 0), then 3.
        PointsCase { "StepsHoldUntilTheNextValue",
            { { 0, 0, 0, 1, 1, 1, 1, 1 }, { 0, 2'000'000, 3'000'000, 2, 0, 4, 4, 3 }, { 0, 5'000'000, 5'000'000, 3, 3, 3, 3, 1 } },
            true,
            { { 0, 1 }, { 2, 1 }, { 2, 2 }, { 3, 2 }, { 3, 0 }, { 3, 4 }, { 5, 4 }, { 5, 3 } } },
        PointsCase { "StepsSameValueTwice", { { 0, 0, 0, 1, 1, 1, 1, 1 }, { 0, 1'000'000, 1'000'000, 1, 1, 1, 1, 1 } }, true,
            { { 0, 1 }, { 1, 1 } } }),
    [](const testing::TestParamInfo<PointsCase>& info) { return std::string(info.param.name); });

TEST(PlotPoints, OffsetMovesTimes)
{
    const std::vector<PlotColumn> columns { { 0, 500'000, 500'000, 7, 7, 7, 7, 1 } };
    EXPECT_EQ(PlotPoints(columns, false, -250'000).constFirst(), QPointF(0.25, 7));
}

} // namespace
