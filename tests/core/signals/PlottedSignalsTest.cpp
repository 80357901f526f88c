// The signals a window plots: looked up by name in the connection's databases (the first that
// knows the message), kept while no database knows them and plotted once one does, at most 32,
// and the sidecar's "plots" key.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "HandBuiltDatabases.h"
#include "channel/CConnection.h"
#include "signals/PlottedSignals.h"

namespace {

using namespace hand_built;

std::shared_ptr<const SignalDatabases> TwoDatabases()
{
    // Signals numbered across both: 0 Speed, 1 Gear | 2 Speed (second file's Engine), 3 Level.
    return Databases({ { Message(0x100, false, "Engine", { Signal("Speed", 0, 8), Signal("Gear", 8, 8) }) },
        { Message(0x100, false, "Engine", { Signal("Speed", 0, 16) }), Message(0x200, false, "Tank", { Signal("Level", 0, 8) }) } });
}

TEST(PlottedSignals, NamesAreLookedUpInTheFirstDatabaseThatKnowsTheMessage)
{
    CConnection connection;
    connection.SetDatabases(TwoDatabases());
    PlottedSignals plots(connection);
    ASSERT_TRUE(plots.SetPlotted(QStringLiteral("Engine.Gear"), true));
    ASSERT_TRUE(plots.SetPlotted(QStringLiteral("Tank.Level"), true));
    ASSERT_TRUE(plots.SetPlotted(QStringLiteral("Engine.Missing"), true));
    ASSERT_EQ(plots.Curves().size(), 3u);
    EXPECT_EQ(plots.Curves()[0].index, 1u);
    EXPECT_EQ(plots.Curves()[1].index, 3u);
    EXPECT_EQ(plots.Curves()[2].series, nullptr); // kept, not plotted
    EXPECT_EQ(connection.Signals().Series(1), plots.Curves()[0].series);
    EXPECT_NE(connection.Signals().Series(3), nullptr);

    ASSERT_TRUE(plots.SetPlotted(QStringLiteral("Engine.Gear"), false));
    EXPECT_EQ(connection.Signals().Series(1), nullptr);
    EXPECT_EQ(plots.Names(), (QStringList { QStringLiteral("Tank.Level"), QStringLiteral("Engine.Missing") }));
}

TEST(PlottedSignals, NamesWaitForADatabaseThatKnowsThem)
{
    CConnection connection;
    PlottedSignals plots(connection);
    plots.SetNames({ QStringLiteral("Tank.Level") });
    ASSERT_EQ(plots.Curves().size(), 1u);
    EXPECT_EQ(plots.Curves()[0].series, nullptr);
    connection.SetDatabases(TwoDatabases());
    plots.DatabasesChanged();
    ASSERT_NE(plots.Curves()[0].series, nullptr);
    EXPECT_EQ(plots.Curves()[0].signal->name, "Level");
    // Fed by the frames the connection counts from now on.
    connection.AppendFrameRow(Frame(0x200, false, { 42 }), 1000);
    EXPECT_EQ(plots.Curves()[0].series->LastValue(), 42);
}

TEST(PlottedSignals, AtMostThirtyTwoCurves)
{
    CConnection connection;
    PlottedSignals plots(connection);
    for (int i = 0; i < PlottedSignals::kMaxCurves; ++i)
        ASSERT_TRUE(plots.SetPlotted(QStringLiteral("M.S%1").arg(i), true));
    EXPECT_FALSE(plots.SetPlotted(QStringLiteral("M.One more"), true));
    EXPECT_EQ(int(plots.Curves().size()), PlottedSignals::kMaxCurves);
    // A project's list longer than that keeps its first ones.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("M.T%1").arg(i);
    plots.SetNames(many);
    EXPECT_EQ(plots.Names(), many.mid(0, PlottedSignals::kMaxCurves));
}

TEST(PlottedSignals, SidecarKey)
{
    QJsonObject window { { QStringLiteral("view"), QStringLiteral("signals") } };
    PlottedSignals::WriteNames({ QStringLiteral("Engine.Speed"), QStringLiteral("变速箱.档位") }, window);
    EXPECT_EQ(window.value(QStringLiteral("plots")).toArray(),
        (QJsonArray { QStringLiteral("Engine.Speed"), QStringLiteral("变速箱.档位") }));
    EXPECT_EQ(PlottedSignals::NamesFromJson(window), (QStringList { QStringLiteral("Engine.Speed"), QStringLiteral("变速箱.档位") }));
    // Entries that are not names are skipped; no curves: no key.
    window.insert(QStringLiteral("plots"), QJsonArray { 3, QStringLiteral(""), QStringLiteral("A.B") });
    EXPECT_EQ(PlottedSignals::NamesFromJson(window), QStringList { QStringLiteral("A.B") });
    PlottedSignals::WriteNames({}, window);
    EXPECT_FALSE(window.contains(QStringLiteral("plots")));
    EXPECT_TRUE(window.contains(QStringLiteral("view")));
}

} // namespace
