// A plot's values as CSV: one line per distinct time, one column per curve, a curve's cell empty
// where it has no value; names quoted when they need it. Expected text written by hand.
#include <gtest/gtest.h>

#include "HandBuiltDatabases.h"
#include "signals/PlotCsv.h"

namespace {

TEST(PlotCsv, OneColumnPerCurveOneLinePerTime)
{
    using namespace hand_built;
    const SignalDef speed = Signal("Speed", 0, 16, 0.1, 0, "km/h");
    const SignalDef gear = Signal("Gear", 16, 4);
    const int64_t t = 1'700'000'000'000'000;
    const std::vector<PlotCsvCurve> curves {
        { "Engine.Speed", &speed, { { t, 80.5 }, { t + 250, 0.30000000000000004 }, { t + 250, 81 } } },
        { "window 2: Gearbox.Gear, \"sport\"", &gear, { { t + 100, 3 }, { t + 250, 4 } } },
    };
    EXPECT_EQ(PlotCsv(curves),
        "time,Engine.Speed,\"window 2: Gearbox.Gear, \"\"sport\"\"\"\n"
        "1700000000.000000,80.5,\n"
        "1700000000.000100,,3\n"
        "1700000000.000250,0.3,4\n"
        "1700000000.000250,81,\n");
}

TEST(PlotCsv, NoCurvesGiveTheTimeColumnOnly)
{
    EXPECT_EQ(PlotCsv({}), "time\n");
}

} // namespace
