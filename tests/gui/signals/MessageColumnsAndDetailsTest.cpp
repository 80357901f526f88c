// The message names the frame list and the per-identifier table show, the column's per-user
// choice, and the decoded signals beside the selected frame's details.
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include "SignalWindowFixture.h"
#include "channel/FrameListPanel.h"
#include "channel/IdStatisticsModel.h"
#include "channel/TraceView.h"
#include "signals/FrameSignalsView.h"

namespace {

// Checks what a loaded database adds to the display of frames: the message column in the list, the
// same column in the per-identifier table, and the signals table beside the details. Frames are
// fed through Receive and the databases switched through LoadDatabase or SetChoices, in either
// order, because views that already hold frames must follow the change both ways. Model testers
// set to Fatal abort on an inconsistent model while rows and columns change.
TEST_F(SignalWindow, FrameListNamesTheMessageOfEachFrame)
{
    // Attached before any frame arrives, so that the row insertions and the later change of
    // columns are checked too.
    QAbstractItemModelTester tester(dlg->FrameModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Receive(EngineFast() + Eec1FromSa3A() + Unknown() + CellsGroup1());
    QTableView* list = dlg->FrameList();
    EXPECT_TRUE(list->isColumnHidden(FrameListModel::kMessageColumn)) << "no database: no column";
    EXPECT_EQ(Cell(0, FrameListModel::kMessageColumn), QString());
    // The message column has the highest index, so a header list that leaves it out has exactly
    // kMessageColumn entries.
    EXPECT_EQ(dlg->FrameModel()->HeaderTexts().size(), FrameListModel::kMessageColumn) << "nor in copies";

    // The frames were received before the database was there, so names must appear on rows already
    // listed.
    LoadDatabase();
    EXPECT_FALSE(list->isColumnHidden(FrameListModel::kMessageColumn));
    // The logical index stays last while the header shows the column at position 5, which is why
    // the visual index is compared here.
    EXPECT_EQ(list->horizontalHeader()->visualIndex(FrameListModel::kMessageColumn), 5) << "beside 帧ID";
    EXPECT_EQ(Cell(0, FrameListModel::kMessageColumn), QStringLiteral("EngineData"));
    // The source address is the low byte of the identifier: 0x18F0043A gives 0x3A.
    EXPECT_EQ(Cell(1, FrameListModel::kMessageColumn), QStringLiteral("EEC1 (SA 0x3A)"));
    EXPECT_EQ(Cell(2, FrameListModel::kMessageColumn), QString());
    EXPECT_EQ(Cell(3, FrameListModel::kMessageColumn), QStringLiteral("BatteryCells"));
    EXPECT_EQ(dlg->FrameModel()->RowTexts(3).last(), QStringLiteral("BatteryCells"));

    dlg->Databases().SetChoices({});
    EXPECT_TRUE(list->isColumnHidden(FrameListModel::kMessageColumn));
    EXPECT_EQ(Cell(0, FrameListModel::kMessageColumn), QString());
}

TEST_F(SignalWindow, TheUserMayHideTheMessageColumnForEveryWindow)
{
    // Written before the database is loaded, so the column is meant to stay hidden at the moment
    // it would otherwise appear.
    QSettings().setValue(QStringLiteral("FrameList/MessageColumn"), false);
    LoadDatabase();
    EXPECT_TRUE(dlg->FrameList()->isColumnHidden(FrameListModel::kMessageColumn));
    CBrelvoDlg other;
    other.Initialise();
    // The second window has no project path provider; dbc is an absolute path, so it can be loaded
    // all the same.
    other.Databases().SetChoices({ { dbc, DbcEncoding::kAuto } });
    EXPECT_TRUE(other.FrameList()->isColumnHidden(FrameListModel::kMessageColumn));
    // The setting outlives the windows, so it is removed for later tests. The checks above are
    // EXPECTs, which let this line run even when one fails.
    QSettings().remove(QStringLiteral("FrameList/MessageColumn"));
}

TEST_F(SignalWindow, PerIdentifierTableNamesTheMessageAndSortsByIt)
{
    LoadDatabase();
    Receive(Unknown() + EngineFast() + Eec1FromSa3A() + CellsGroup1());
    TraceView* trace = dlg->Trace();
    trace->ByIdButton()->click();
    IdStatisticsModel* model = trace->IdModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Called directly so that the rows exist before they are sorted.
    model->Refresh();
    EXPECT_FALSE(trace->IdList()->isColumnHidden(IdStatisticsModel::kMessage));
    model->sort(IdStatisticsModel::kMessage, Qt::AscendingOrder);
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->CellText(row, IdStatisticsModel::kMessage);
    // The unnamed frame sorts first because its text is empty. The expected order differs both
    // from the order of arrival and from that of the identifiers, where EngineData (0x100) would
    // come first, so neither can pass for a sort by name.
    EXPECT_EQ(names,
        (QStringList { QString(), QStringLiteral("BatteryCells"), QStringLiteral("EEC1 (SA 0x3A)"),
            QStringLiteral("EngineData") }));
}

// The signals table beside the details, as rows of its cells.
QList<QStringList> SignalRows(const FrameSignalsView* view)
{
    QList<QStringList> rows;
    const QTableWidget* table = view->Table();
    // A view without a table gives an empty list instead of a crash.
    for (int row = 0; table && row < table->rowCount(); ++row) {
        QStringList cells;
        // Each cell is dereferenced, so the view has to create an item even where unit or text is
        // blank.
        for (int column = 0; column < FrameSignalsView::kColumnCount; ++column)
            cells << table->item(row, column)->text();
        rows << cells;
    }
    return rows;
}

TEST_F(SignalWindow, DetailsListTheSignalsOfTheSelectedFrame)
{
    LoadDatabase();
    Receive(EngineFast() + CellsGroup1() + Unknown() + Eec1FromSa3A());
    FrameListPanel* panel = dlg->ListPanel();
    FrameSignalsView* view = panel->FrameSignals();
    // Selecting goes through the current index of the list, the same way a click or a cursor key
    // changes it.
    auto select = [&](int row) { dlg->FrameList()->setCurrentIndex(dlg->FrameModel()->index(row, 0)); };

    select(0);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->Caption()->text(), QStringLiteral("报文 EngineData：3 个信号"));
    // The last column is the raw value before scaling: 8000 * 0.25 = 2000 and 200 - 40 = 160. Gear
    // has factor 1, so both numbers are 3, with its text in the column between.
    EXPECT_EQ(SignalRows(view),
        (QList<QStringList> { { QStringLiteral("EngineSpeed"), QStringLiteral("2000"), QStringLiteral("rpm"), QString(),
                                  QStringLiteral("8000") },
            { QStringLiteral("CoolantTemp"), QStringLiteral("160"), QStringLiteral("°C"), QString(), QStringLiteral("200") },
            { QStringLiteral("Gear"), QStringLiteral("3"), QString(), QStringLiteral("D, sport"), QStringLiteral("3") } }));
    // 160 is above the range's 150: marked, the others not.
    const QTableWidget* table = view->Table();
    EXPECT_EQ(table->item(1, FrameSignalsView::kValue)->foreground().color(), QColor(0xC0, 0x00, 0x00));
    EXPECT_EQ(table->item(1, FrameSignalsView::kValue)->toolTip(), QStringLiteral("超出范围 [-40, 150]"));
    // NoBrush means that no colour was set on the item at all, so it follows the table's own
    // palette.
    EXPECT_EQ(table->item(0, FrameSignalsView::kValue)->foreground().style(), Qt::NoBrush);

    select(1); // the multiplexer selects Cell2Voltage only
    EXPECT_EQ(SignalRows(view),
        (QList<QStringList> { { QStringLiteral("CellGroup"), QStringLiteral("1"), QString(), QString(), QStringLiteral("1") },
            { QStringLiteral("Cell2Voltage"), QStringLiteral("3.3"), QStringLiteral("V"), QString(), QStringLiteral("3300") } }));

    select(2); // no message
    EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(panel->DetailsText().isEmpty()) << "the frame's own details stay";

    select(3);
    EXPECT_EQ(view->Caption()->text(), QStringLiteral("报文 EEC1 (SA 0x3A)：1 个信号"));

    // The databases go: the details of the same frame no longer have signals.
    dlg->Databases().SetChoices({});
    // The selection has not moved; the view has to react to the databases alone.
    EXPECT_TRUE(view->isHidden());
}

} // namespace
