// The "信号" view: one row per signal seen with its last value, minimum, maximum and count, any
// column sorting (numbers as numbers), the name filter, refreshing only when the store changed,
// and the view choice in the sidecar.
#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

#include "SignalWindowFixture.h"
#include "WaitFor.h"
#include "channel/TraceView.h"
#include "signals/SignalListModel.h"
#include "signals/SignalView.h"

namespace {

// Exercises the signal view at its two levels: the model, whose rows are read with Row in the
// model's own order, and the table, whose sorted and filtered rows are read with Shown. Received
// frames reach the store at once, but the model takes them over only on Refresh, so the tests call
// it by hand after Receive, or show the window and let the timer do it. A model tester watches
// every test for inconsistent row and data changes.
class SignalViewTest : public SignalWindow {
protected:
    void SetUp() override
    {
        SignalWindow::SetUp();
        LoadDatabase();
        view = dlg->Trace()->Signals();
        tester = std::make_unique<QAbstractItemModelTester>(
            view->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // "Message.Signal" of the rows as the view shows them, top to bottom.
    QStringList Shown() const
    {
        QStringList names;
        // The table's own model is used here, not view->Model(), because sorting and filtering
        // show only there.
        const QAbstractItemModel* m = view->Table()->model();
        // NameRole gives the plain message name, so a J1939 row reads "EEC1.EngineSpeed" although
        // its message cell reads "EEC1 (SA 0x3A)".
        for (int row = 0; row < m->rowCount(); ++row)
            names << m->index(row, 0).data(SignalListModel::NameRole).toString();
        return names;
    }
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int column = 0; column < SignalListModel::kColumnCount; ++column)
            cells << view->Model()->CellText(row, column);
        return cells;
    }

    // Borrowed from dlg, and valid as long as that window exists.
    SignalView* view = nullptr;
    // Members of this class are destroyed before those of the base, so the tester is gone before
    // dlg takes the model with it.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(SignalViewTest, OneRowPerSignalWithWhatWasSeenOfIt)
{
    Receive(EngineFast(), 1000000);
    // A later time and smaller values than in the first read, so that last value, minimum and
    // maximum can be told apart.
    Receive(EngineSlow() + CellsGroup1() + Eec1FromSa3A() + Unknown(), 2500000);
    view->Model()->Refresh();
    // Three signals of EngineData, two of BatteryCells and one of EEC1. Cell1Voltage gets no row
    // because the multiplexer never selected it, and the unknown frame adds none.
    ASSERT_EQ(view->Model()->rowCount(), 6);
    // Seen as 2000 and then 1000: the last value and the minimum are 1000, the maximum 2000, the
    // count 2. The time is that of the last frame, 2500000 µs shown in seconds.
    EXPECT_EQ(Row(0),
        (QStringList { QStringLiteral("EngineData"), QStringLiteral("EngineSpeed"), QStringLiteral("1000"),
            QStringLiteral("rpm"), QString(), QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("2"),
            QStringLiteral("2.500000") }));
    EXPECT_EQ(Row(1),
        (QStringList { QStringLiteral("EngineData"), QStringLiteral("CoolantTemp"), QStringLiteral("10"),
            QStringLiteral("°C"), QString(), QStringLiteral("10"), QStringLiteral("160"), QStringLiteral("2"),
            QStringLiteral("2.500000") }));
    EXPECT_EQ(Row(2)[SignalListModel::kText], QStringLiteral("R"));
    EXPECT_EQ(Row(4)[SignalListModel::kSignal], QStringLiteral("Cell2Voltage"));
    EXPECT_EQ(Row(5)[SignalListModel::kMessage], QStringLiteral("EEC1 (SA 0x3A)"));
    EXPECT_EQ(view->CountLine()->text(), QStringLiteral("6 个信号"));
}

TEST_F(SignalViewTest, AnyColumnSortsNumbersAsNumbers)
{
    Receive(EngineSlow() + CellsGroup1() + Eec1FromSa3A());
    view->Model()->Refresh();
    // Values: EngineSpeed 1000, CoolantTemp 10, Gear 1, CellGroup 1, Cell2Voltage 3.3, EEC1 2000.
    view->Table()->sortByColumn(SignalListModel::kValue, Qt::AscendingOrder);
    // Compared as text, 10 and 1000 would come before 3.3. Gear and CellGroup are both 1 and stay
    // in the order of the model's rows.
    EXPECT_EQ(Shown(),
        (QStringList { QStringLiteral("EngineData.Gear"), QStringLiteral("BatteryCells.CellGroup"),
            QStringLiteral("BatteryCells.Cell2Voltage"), QStringLiteral("EngineData.CoolantTemp"),
            QStringLiteral("EngineData.EngineSpeed"), QStringLiteral("EEC1.EngineSpeed") }));
    view->Table()->sortByColumn(SignalListModel::kSignal, Qt::DescendingOrder);
    EXPECT_EQ(Shown().first(), QStringLiteral("EngineData.Gear"));
    // "Cell2Voltage" sorts below "CellGroup" because the digit 2 comes before the letter G.
    EXPECT_EQ(Shown().last(), QStringLiteral("BatteryCells.Cell2Voltage"));

    // A new value moves its row on the next refresh, not before (rows are not sorted per frame).
    view->Table()->sortByColumn(SignalListModel::kValue, Qt::DescendingOrder);
    const QStringList before = Shown();
    ASSERT_EQ(before.mid(0, 2), (QStringList { QStringLiteral("EEC1.EngineSpeed"), QStringLiteral("EngineData.EngineSpeed") }));
    Receive(Record13(false, false, 0x100, { 0x2E, 0xE0, 0x32, 0x01 })); // 0x2EE0 = 12000: 3000 rpm
    EXPECT_EQ(Shown(), before);
    view->Model()->Refresh();
    // With 3000 rpm the EngineData row now passes the 2000 rpm of EEC1.
    EXPECT_EQ(Shown().mid(0, 2), (QStringList { QStringLiteral("EngineData.EngineSpeed"), QStringLiteral("EEC1.EngineSpeed") }));
}

TEST_F(SignalViewTest, NameFilterMatchesPartOfMessageDotSignalInAnyCase)
{
    Receive(EngineSlow() + CellsGroup1() + Eec1FromSa3A());
    view->Model()->Refresh();
    view->NameFilter()->setText(QStringLiteral("speed"));
    EXPECT_EQ(Shown(), (QStringList { QStringLiteral("EngineData.EngineSpeed"), QStringLiteral("EEC1.EngineSpeed") }));
    // The dot belongs to the text that is searched, so this selects all signals of one message.
    view->NameFilter()->setText(QStringLiteral("enginedata."));
    EXPECT_EQ(Shown().size(), 3);
    EXPECT_EQ(view->CountLine()->text(), QStringLiteral("显示 3 个，共 6 个信号"));
    // The end of "EngineData", the dot and the start of "CoolantTemp", in another case.
    view->NameFilter()->setText(QStringLiteral("a.c"));
    EXPECT_EQ(Shown(), (QStringList { QStringLiteral("EngineData.CoolantTemp") })) << "across the dot";
}

TEST_F(SignalViewTest, RefreshesOnlyWhenTheStoreChanged)
{
    Receive(EngineSlow());
    view->Model()->Refresh();
    // Created after the first refresh, so that filling the empty model is not counted.
    QSignalSpy changed(view->Model(), &QAbstractItemModel::dataChanged);
    view->Model()->Refresh();
    EXPECT_EQ(changed.count(), 0) << "nothing new: no repaint";
    Receive(EngineFast());
    view->Model()->Refresh();
    // All three values differ from the earlier frame, yet they are announced in a single signal
    // covering the rows.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(view->Model()->CellText(0, SignalListModel::kValue), QStringLiteral("2000"));
}

TEST_F(SignalViewTest, RefreshesOnItsTimerOnlyWhileShown)
{
    // The timer depends on the view being visible, so the window itself has to be shown first.
    dlg->show();
    Receive(EngineSlow());
    EXPECT_FALSE(view->Model()->IsRefreshing()) << "the list is shown";
    dlg->Trace()->SignalsButton()->click();
    EXPECT_TRUE(view->Model()->IsRefreshing());
    Receive(CellsGroup1());
    // No Refresh here: WaitFor gives the timer time to fire. The three signals received while the
    // list was shown are there too, making 3 + 2 rows.
    EXPECT_TRUE(WaitFor([&] { return view->Model()->rowCount() == 5; }));
    dlg->Trace()->ListButton()->click();
    EXPECT_FALSE(view->Model()->IsRefreshing());
}

TEST_F(SignalViewTest, ClearingTheListOrChangingTheDatabasesEmptiesIt)
{
    Receive(EngineSlow() + CellsGroup1());
    view->Model()->Refresh();
    ASSERT_EQ(view->Model()->rowCount(), 5);
    dlg->ClearListButton()->click();
    // Emptied by the click itself, without a refresh in between.
    EXPECT_EQ(view->Model()->rowCount(), 0);
    Receive(EngineSlow());
    view->Model()->Refresh();
    // Only the signals received since the clearing come back; the two of BatteryCells do not.
    EXPECT_EQ(view->Model()->rowCount(), 3);
    dlg->Databases().SetChoices({});
    EXPECT_EQ(view->Model()->rowCount(), 0);
    EXPECT_EQ(view->CountLine()->text(), QStringLiteral("没有载入数据库：用“数据库…”添加 .dbc 文件"));
}

TEST_F(SignalViewTest, TheViewChoiceIsKeptInTheSidecar)
{
    QSignalSpy modified(dlg.get(), &CBrelvoDlg::documentModified);
    dlg->Trace()->SignalsButton()->click();
    // Choosing a view is part of what the project keeps, so it marks the document as modified, and
    // exactly once.
    EXPECT_EQ(modified.count(), 1);
    QJsonObject window;
    dlg->StoreSidecarSettings(window);
    EXPECT_EQ(window.value(QStringLiteral("view")).toString(), QStringLiteral("signals"));
    CBrelvoDlg other;
    // This window is given no project path; restoring the view does not depend on one.
    other.Initialise();
    other.LoadSidecarSettings(window);
    // findChild returns a matching child by type alone, so another QStackedWidget added inside the
    // trace view could make this check look at the wrong one.
    EXPECT_EQ(other.Trace()->findChild<QStackedWidget*>()->currentWidget(), other.Trace()->Signals());
    EXPECT_TRUE(other.Trace()->SignalsButton()->isChecked());
}

} // namespace
