// The plot pane of a connection window: a signal checked in the 信号 view becomes a curve fed by
// the link, enumerated signals show their texts at the cursor, the legend hides a curve, the
// plotted signals stay in the project's sidecar, "导出…" writes the values in view as CSV, and
// one pane plots signals of two windows on their shared wall-clock time.
#include <QChart>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include "../signals/SignalWindowFixture.h"
#include "WaitFor.h"
#include "app/MessageBox.h"
#include "channel/CConnection.h"
#include "channel/TraceView.h"
#include "plot/PlotChartView.h"
#include "plot/PlotPane.h"
#include "signals/PlottedSignals.h"
#include "signals/SignalListModel.h"
#include "signals/SignalView.h"

namespace {

class PlotPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        ASSERT_TRUE(dir.isValid());
        dbc = dir.filePath(QStringLiteral("test.dbc"));
        QFile file(dbc);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTestDbc);
        file.close();
        dlg = MakeWindow("plot_1.show");
    }
    void TearDown() override
    {
        dlg.reset();
        MessageBox::setTestMode(false);
    }

    std::unique_ptr<CBrelvoDlg> MakeWindow(const char* name, bool sized = true)
    {
        auto w = std::make_unique<CBrelvoDlg>();
        CommuCtrlData& c = w->Record().m_CommuCtrlData;
        c.NetWorkMode = kUdp;
        c.LocalPort = 0;
        c.RemoteIp[0] = 127;
        c.RemoteIp[3] = 1;
        c.RemotePort = peer.Port();
        w->SetName(name);
        w->SetProjectPathProvider([this] { return dir.filePath(QStringLiteral("demo.bp")); });
        w->Initialise();
        w->Databases().SetChoices({ { dbc, DbcEncoding::kAuto } });
        if (sized)
            w->resize(1000, 800);
        return w;
    }

    // Checks the signal's box in the 信号 view, as a click on it does.
    static bool Check(CBrelvoDlg& w, const QString& name, bool on = true)
    {
        SignalView* view = w.Trace()->Signals();
        view->Model()->Refresh();
        QAbstractItemModel* m = view->Table()->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex index = m->index(row, SignalListModel::kSignal);
            if (m->index(row, 0).data(SignalListModel::NameRole).toString() == name) {
                if (!(m->flags(index) & Qt::ItemIsUserCheckable))
                    return false;
                return m->setData(index, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            }
        }
        return false;
    }

    void Receive(CBrelvoDlg& w, const QByteArray& records, int64_t timeUs)
    {
        w.Connection().DecodeReceived(reinterpret_cast<const uint8_t*>(records.constData()), int(records.size()), timeUs);
    }

    // The values a curve passes through, in order (a column of several values draws its first,
    // extremes and last; the same value twice in a row is one).
    static std::vector<double> Values(const QList<QPointF>& points)
    {
        std::vector<double> values;
        for (const QPointF& p : points)
            if (values.empty() || values.back() != p.y())
                values.push_back(p.y());
        return values;
    }

    QTemporaryDir dir;
    QString dbc;
    UdpPeer peer;
    std::unique_ptr<CBrelvoDlg> dlg;
};

TEST_F(PlotPaneTest, CheckedSignalBecomesACurveFedByTheLink)
{
    dlg->show();
    QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
    ASSERT_EQ(dlg->Connection().LinkUp(), 1);
    const uint16_t port = dlg->Connection().BoundPort();
    peer.SendTo(port, EngineFast());
    ASSERT_TRUE(WaitFor([&] { return dlg->Connection().RecvCount() == 1; }));
    EXPECT_FALSE(dlg->Plot()->isVisible());

    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.EngineSpeed")));
    EXPECT_TRUE(dlg->Plot()->isVisible());
    ASSERT_EQ(dlg->Plot()->CurveCount(), 1);
    const QString speed = QStringLiteral("EngineData.EngineSpeed");
    ASSERT_NE(dlg->Plot()->Line(speed), nullptr);
    EXPECT_TRUE(dlg->Plot()->Points(speed).isEmpty()); // values count from the moment the box is checked

    // 2000 rpm, 1000 rpm, 2000 rpm over the link: the curve passes through each, in order.
    peer.SendTo(port, EngineFast());
    ASSERT_TRUE(WaitFor([&] { return dlg->Connection().RecvCount() == 2; }));
    peer.SendTo(port, EngineSlow());
    ASSERT_TRUE(WaitFor([&] { return dlg->Connection().RecvCount() == 3; }));
    peer.SendTo(port, EngineFast());
    ASSERT_TRUE(WaitFor([&] { return dlg->Connection().RecvCount() == 4; }));
    // The pane redraws on its own while shown.
    ASSERT_TRUE(WaitFor([&] { return Values(dlg->Plot()->Points(speed)) == std::vector<double> { 2000, 1000, 2000 }; }))
        << testing::PrintToString(Values(dlg->Plot()->Points(speed)));
    EXPECT_TRUE(dlg->Plot()->Following());
    // The newest value is in view.
    EXPECT_LE(dlg->Plot()->ViewStartUs(), dlg->Connection().Clock().WallStartUs() + dlg->Connection().Signals().Entries()[0].timeUs);

    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.EngineSpeed"), false));
    EXPECT_EQ(dlg->Plot()->CurveCount(), 0);
    EXPECT_FALSE(dlg->Plot()->isVisible());
}

TEST_F(PlotPaneTest, CursorShowsEveryCurvesValueWithEnumeratedTexts)
{
    dlg->show();
    Receive(*dlg, EngineFast(), 1'000'000);
    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.Gear")));
    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.CoolantTemp")));
    Receive(*dlg, EngineSlow(), 2'000'000); // Gear 1 "R", 10 °C
    Receive(*dlg, EngineFast(), 3'000'000); // Gear 3 "D, sport", 160 °C
    PlotPane* pane = dlg->Plot();
    pane->Redraw();
    // Gear is drawn as steps: 1 holds until 3 s, then 3.
    const QLineSeries* gear = pane->Line(QStringLiteral("EngineData.Gear"));
    ASSERT_NE(gear, nullptr);
    const QList<QPointF> points = pane->Points(QStringLiteral("EngineData.Gear"));
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0].y(), 1);
    EXPECT_EQ(points[1], QPointF(points[2].x(), 1));
    EXPECT_EQ(points[2].y(), 3);
    // Hovering on the step at 2.5 s names its text; a little above it, nothing.
    const QPointF onStep = pane->Chart()->mapToPosition(QPointF(2.5, 1), const_cast<QLineSeries*>(gear));
    EXPECT_EQ(pane->HoverText(onStep + QPointF(0, 2)), QStringLiteral("EngineData.Gear = 1 (R)"));
    EXPECT_EQ(pane->HoverText(onStep - QPointF(0, 30)), QString());

    const int64_t wall = dlg->Connection().Clock().WallStartUs();
    pane->SetCursorTime(wall + 2'500'000);
    EXPECT_EQ(pane->CursorLine()->text(),
        QStringLiteral("光标 2.500000 s：EngineData.Gear = 1 (R)；EngineData.CoolantTemp = 10 °C"));
    pane->SetCursorTime(wall + 3'000'000);
    EXPECT_EQ(pane->CursorLine()->text(),
        QStringLiteral("光标 3.000000 s：EngineData.Gear = 3 (D, sport)；EngineData.CoolantTemp = 160 °C"));

    // Dragged so the view starts between the two values (at 2.5 s of 10): the step still starts at
    // the left edge, from the value before the view, not at the first value inside it.
    Q_EMIT pane->View()->dragged(-pane->Chart()->plotArea().width() / 4);
    EXPECT_NEAR(double(pane->ViewStartUs() - wall), 2'500'000, 100'000);
    const QList<QPointF> dragged = pane->Points(QStringLiteral("EngineData.Gear"));
    ASSERT_FALSE(dragged.isEmpty());
    EXPECT_EQ(dragged.first(), QPointF(2, 1));
}

TEST_F(PlotPaneTest, LegendHidesAndShowsACurve)
{
    dlg->show();
    Receive(*dlg, EngineFast(), 1'000'000);
    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.EngineSpeed")));
    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.CoolantTemp")));
    Receive(*dlg, EngineSlow(), 2'000'000); // 1000 rpm, 10 °C
    Receive(*dlg, EngineFast(), 3'000'000); // 2000 rpm, 160 °C
    PlotPane* pane = dlg->Plot();
    pane->Redraw();
    QLineSeries* speed = pane->Line(QStringLiteral("EngineData.EngineSpeed"));
    // The pane draws the curve where the chart places its values: 1500 rpm halfway.
    const QPoint halfway = pane->Chart()->mapToPosition(QPointF(2.5, 1500), speed).toPoint();
    auto drawnAtHalfway = [&] {
        const QImage image = pane->View()->grab().toImage();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixelColor(halfway + QPoint(dx, dy)) == speed->pen().color())
                    return true;
        return false;
    };
    EXPECT_TRUE(drawnAtHalfway());
    const QList<QLegendMarker*> markers = pane->Chart()->legend()->markers(speed);
    ASSERT_EQ(markers.size(), 1);
    Q_EMIT markers[0]->clicked();
    EXPECT_FALSE(speed->isVisible());
    EXPECT_FALSE(drawnAtHalfway());
    EXPECT_TRUE(pane->Line(QStringLiteral("EngineData.CoolantTemp"))->isVisible());
    Q_EMIT markers[0]->clicked();
    EXPECT_TRUE(speed->isVisible());
    EXPECT_TRUE(drawnAtHalfway());
    // The two curves have different units, so each has its own value axis.
    EXPECT_NE(speed->attachedAxes().at(1), pane->Line(QStringLiteral("EngineData.CoolantTemp"))->attachedAxes().at(1));
}

TEST_F(PlotPaneTest, PlottedSignalsStayInTheSidecar)
{
    Receive(*dlg, EngineFast(), 1'000'000);
    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.Gear")));
    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.EngineSpeed")));
    QJsonObject window;
    dlg->StoreSidecarSettings(window, dir.filePath(QStringLiteral("demo.bp")));
    EXPECT_EQ(window.value(QStringLiteral("plots")).toVariant().toStringList(),
        (QStringList { QStringLiteral("EngineData.Gear"), QStringLiteral("EngineData.EngineSpeed") }));

    auto reopened = MakeWindow("plot_2.show", false);
    reopened->LoadSidecarSettings(window);
    EXPECT_EQ(reopened->Plot()->CurveCount(), 2);
    // Loaded before the window was laid out, the pane still gets room once it is.
    reopened->resize(1000, 800);
    reopened->show();
    ASSERT_TRUE(WaitFor([&] { return reopened->Plot()->isVisible(); }));
    EXPECT_TRUE(WaitFor([&] { return reopened->Plot()->height() > 100; }, 2000)) << reopened->Plot()->height();
    Receive(*reopened, EngineFast(), 1'000'000);
    reopened->Trace()->Signals()->Model()->Refresh();
    // The check boxes show it.
    const QAbstractItemModel* m = reopened->Trace()->Signals()->Model();
    int checked = 0;
    for (int row = 0; row < m->rowCount(); ++row)
        checked += m->index(row, SignalListModel::kSignal).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    EXPECT_EQ(checked, 2);
}

TEST_F(PlotPaneTest, ExportWritesTheValuesInViewAsCsv)
{
    dlg->show();
    Receive(*dlg, EngineFast(), 1'000'000);
    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.EngineSpeed")));
    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.Gear")));
    Receive(*dlg, EngineSlow(), 1'500'000);
    Receive(*dlg, EngineFast(), 2'250'000);
    dlg->Plot()->Redraw();
    const QString path = dir.filePath(QStringLiteral("plot.csv"));
    MessageBox::setNextPath(path);
    MessageBox::setNextFilter(QStringLiteral("CSV 文件 (*.csv)"));
    QTest::mouseClick(dlg->Plot()->ExportButton(), Qt::LeftButton);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int64_t wall = dlg->Connection().Clock().WallStartUs();
    auto time = [wall](int64_t us) {
        return QString::number((wall + us) / 1'000'000) + u'.' + QStringLiteral("%1").arg((wall + us) % 1'000'000, 6, 10, QLatin1Char('0'));
    };
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
        QStringLiteral("time,EngineData.EngineSpeed,EngineData.Gear\n") + time(1'500'000) + QStringLiteral(",1000,1\n")
            + time(2'250'000) + QStringLiteral(",2000,3\n"));

    const QString png = dir.filePath(QStringLiteral("plot.png"));
    MessageBox::setNextPath(png);
    QTest::mouseClick(dlg->Plot()->ExportButton(), Qt::LeftButton);
    QImage image(png);
    EXPECT_EQ(image.size(), dlg->Plot()->View()->size());
}

TEST_F(PlotPaneTest, OnePaneForTwoWindowsOnTheirWallClockTime)
{
    auto second = MakeWindow("plot_2.show");
    Receive(*dlg, EngineFast(), 1'000'000);
    Receive(*second, EngineSlow(), 1'000'000);
    ASSERT_TRUE(Check(*dlg, QStringLiteral("EngineData.EngineSpeed")));
    ASSERT_TRUE(Check(*second, QStringLiteral("EngineData.EngineSpeed")));
    Receive(*dlg, EngineFast(), 2'000'000);
    Receive(*second, EngineSlow(), 2'000'000);

    PlotPane shared;
    shared.AddSource(dlg->Plots(), QStringLiteral("plot_1"));
    shared.AddSource(second->Plots(), QStringLiteral("plot_2"));
    shared.resize(800, 500);
    shared.show();
    shared.Redraw();
    ASSERT_EQ(shared.CurveCount(), 2);
    const QLineSeries* first = shared.Line(QStringLiteral("plot_1: EngineData.EngineSpeed"));
    const QLineSeries* other = shared.Line(QStringLiteral("plot_2: EngineData.EngineSpeed"));
    ASSERT_TRUE(first && other);
    const QList<QPointF> firstPoints = shared.Points(QStringLiteral("plot_1: EngineData.EngineSpeed"));
    const QList<QPointF> otherPoints = shared.Points(QStringLiteral("plot_2: EngineData.EngineSpeed"));
    ASSERT_EQ(firstPoints.size(), 1);
    ASSERT_EQ(otherPoints.size(), 1);
    // Both at 2 s of their own link: apart by the time between the two links' starts.
    const int64_t origin = std::min(dlg->Connection().Clock().WallStartUs(), second->Connection().Clock().WallStartUs());
    EXPECT_DOUBLE_EQ(firstPoints[0].x(), double(dlg->Connection().Clock().WallStartUs() + 2'000'000 - origin) / 1e6);
    EXPECT_DOUBLE_EQ(otherPoints[0].x(), double(second->Connection().Clock().WallStartUs() + 2'000'000 - origin) / 1e6);
    EXPECT_EQ(firstPoints[0].y(), 2000);
    EXPECT_EQ(otherPoints[0].y(), 1000);
}

} // namespace
