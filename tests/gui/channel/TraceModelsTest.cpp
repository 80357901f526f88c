// The models of time and statistics: the frame list's time columns, the per-identifier table (its
// rows, sorting, the row of other identifiers, clearing) and the window's view bar, each model also
// under QAbstractItemModelTester.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

#include "ChannelTestSupport.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameListModel.h"
#include "channel/FrameListPanel.h"
#include "channel/IdStatisticsModel.h"
#include "channel/TraceView.h"
#include "trace/TimeText.h"

namespace {

// Feeds records to a connection as one read at the given time.
void Receive(CConnection& c, const QByteArray& records, int64_t timeUs)
{
    // Both records of a two-record array are stamped with the same timeUs, because the whole array
    // goes in as one call. The cast is needed since QByteArray holds char and the decoder takes
    // bytes.
    c.DecodeReceived(reinterpret_cast<const uint8_t*>(records.constData()), int(records.size()), timeUs);
}

TEST(FrameListTimeColumns, SecondsOrTimeOfDayAndTheGapPerIdentifier)
{
    // The connection is declared before the model and the model before the tester, so they are
    // destroyed in the opposite order and nothing outlives what it refers to.
    CConnection c;
    FrameListModel model(c);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Two identifiers share the stamp 1500000 µs, which the time column shows as 1.500000.
    Receive(c, Record13(false, false, 0x100, { 1 }) + Record13(false, false, 0x200, { 2 }), 1500000);
    Receive(c, Record13(false, false, 0x100, { 3 }), 1512345);
    // The cells are read only after this call; received frames become rows when the model takes
    // them over, not inside Receive.
    model.Flush();
    auto cell = [&](int row, int column) { return model.index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, FrameListModel::kTimeColumn), QStringLiteral("1.500000"));
    EXPECT_EQ(cell(1, FrameListModel::kTimeColumn), QStringLiteral("1.500000"));
    EXPECT_EQ(cell(2, FrameListModel::kTimeColumn), QStringLiteral("1.512345"));
    EXPECT_EQ(cell(0, FrameListModel::kDeltaColumn), QString());
    // Row 1 follows row 0 but has another identifier, so it has no gap. An empty cell, not
    // 0.000000, stands for the first frame of an identifier.
    EXPECT_EQ(cell(1, FrameListModel::kDeltaColumn), QString());
    // 1512345 - 1500000 = 12345 µs since the last frame of 0x100, which is row 0.
    EXPECT_EQ(cell(2, FrameListModel::kDeltaColumn), QStringLiteral("0.012345"));
    EXPECT_EQ(cell(3, FrameListModel::kTimeColumn), QString()); // no row there yet
    // The seven columns of the frame are as before.
    EXPECT_EQ(cell(2, 4), QStringLiteral("00000100"));

    // The spy is made after the rows are in, so it counts just the signals of the mode change: one
    // for the three rows together, not one per row.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetTimeMode(FrameListModel::TimeColumn::WallClock);
    EXPECT_EQ(changed.count(), 1);
    // The expected text comes from the same link clock, so the test holds in whatever time zone
    // and at whatever hour it runs.
    EXPECT_EQ(cell(2, FrameListModel::kTimeColumn), WallClockText(c.Clock().ToWallUs(1512345)));
    EXPECT_TRUE(cell(2, FrameListModel::kTimeColumn).contains(QLatin1Char(':')));
    EXPECT_TRUE(model.headerData(FrameListModel::kTimeColumn, Qt::Horizontal, Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("内核收到")));
}

// Feeds frames to a bare connection and reads the table as text, with no window or timer involved.
// The tests call Refresh themselves, so they decide when new figures become rows.
class IdTableTest : public ::testing::Test {
protected:
    CConnection c;
    IdStatisticsModel model { c };
    // In Fatal mode a broken model signal or index aborts at the point where it happens, so each
    // test also checks the row moves that its sorting and refreshing cause.
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };

    // Reads one column from top to bottom in the present order, so comparing it with a list checks
    // the contents and the sorting at once.
    QStringList Column(int column) const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.CellText(r, column);
        return out;
    }
};

TEST_F(IdTableTest, OneRowPerIdentifierWithItsFigures)
{
    // The three frames of 0x300 come at 1.00, 1.01 and 1.03 s, which gives gaps of 10 and 20 ms.
    // Two unequal gaps make minimum, mean and maximum differ.
    Receive(c, Record13(false, false, 0x300, { 0x11, 0x22 }), 1000000);
    Receive(
        c, Record13(false, false, 0x300, { 0x11, 0x23 }) + Record13(true, false, 0x18FF0102, {}), 1010000);
    Receive(c, Record13(false, false, 0x300, { 0x11, 0x24 }), 1030000);
    EXPECT_EQ(model.rowCount(), 0); // rows come with the refresh
    model.Refresh();
    // Fixes which row is which before the cells are read by number: row 0 is 0x300 and row 1 is
    // 0x18FF0102.
    model.sort(IdStatisticsModel::kIdentifier, Qt::AscendingOrder);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(Column(IdStatisticsModel::kIdentifier),
        (QStringList { QStringLiteral("00000300"), QStringLiteral("18ff0102") }));
    EXPECT_EQ(model.CellText(0, IdStatisticsModel::kDirection), QStringLiteral("接收"));
    EXPECT_EQ(model.CellText(1, IdStatisticsModel::kFrameType), QStringLiteral("扩展帧"));
    EXPECT_EQ(model.CellText(0, IdStatisticsModel::kCount), QStringLiteral("3"));
    EXPECT_EQ(model.CellText(0, IdStatisticsModel::kMinPeriod), QStringLiteral("10.000"));
    // The periods are in milliseconds with three decimals: (10 + 20) / 2 = 15.000.
    EXPECT_EQ(model.CellText(0, IdStatisticsModel::kMeanPeriod), QStringLiteral("15.000"));
    EXPECT_EQ(model.CellText(0, IdStatisticsModel::kMaxPeriod), QStringLiteral("20.000"));
    EXPECT_EQ(model.CellText(1, IdStatisticsModel::kMinPeriod), QString()); // one frame: no period
    EXPECT_EQ(model.CellText(0, IdStatisticsModel::kLength), QStringLiteral("2"));
    // Length and data are those of the latest frame, not of the first.
    EXPECT_EQ(model.CellText(0, IdStatisticsModel::kData), QStringLiteral("11 24"));
    EXPECT_EQ(model.CellText(0, IdStatisticsModel::kLastTime), QStringLiteral("1.030000"));
    // A frame now whose second byte changed: the model names that byte as changed (for most of a
    // second), the row of the extended identifier none.
    Receive(c, Record13(false, false, 0x300, { 0x11, 0x25 }), c.Clock().NowUs());
    // Bit n of the mask stands for byte n. Byte 0 stayed 0x11 and byte 1 went from 0x24 to 0x25,
    // so the mask is 0b10. No Refresh comes between the frame and this reading.
    EXPECT_EQ(
        model.index(0, IdStatisticsModel::kData).data(IdStatisticsModel::ChangedBytesRole).toUInt(), 0b10u);
    // One frame without data bytes leaves nothing to compare, hence an empty mask.
    EXPECT_EQ(
        model.index(1, IdStatisticsModel::kData).data(IdStatisticsModel::ChangedBytesRole).toUInt(), 0u);
}

TEST_F(IdTableTest, SortsByAnyColumnAndFollowsNewFrames)
{
    // The identifiers and their counts are in different orders, so sorting by one cannot pass for
    // sorting by the other. The times 1000 * (10 * k + i) keep rising over the three runs of
    // frames: 0 to 1000, 10000 to 14000 and 20000 to 22000.
    const uint32_t ids[] = { 0x10, 0x30, 0x20 };
    const int counts[] = { 2, 5, 3 };
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < counts[k]; ++i)
            Receive(c, Record13(false, false, ids[k], { uint8_t(i) }), 1000 * (10 * k + i));
    model.Refresh();
    model.sort(IdStatisticsModel::kCount, Qt::DescendingOrder);
    EXPECT_EQ(Column(IdStatisticsModel::kCount),
        (QStringList { QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("2") }));
    model.sort(IdStatisticsModel::kIdentifier, Qt::AscendingOrder);
    EXPECT_EQ(Column(IdStatisticsModel::kIdentifier),
        (QStringList { QStringLiteral("00000010"), QStringLiteral("00000020"), QStringLiteral("00000030") }));

    // A selected row stays with its identifier when the order changes.
    QPersistentModelIndex selected = model.index(0, IdStatisticsModel::kIdentifier);
    // 0x10 has the fewest frames, 2, so it stays at row 0 here. The move comes with the nine
    // frames below.
    model.sort(IdStatisticsModel::kCount, Qt::AscendingOrder);
    EXPECT_EQ(selected.data().toString(), QStringLiteral("00000010"));
    for (int i = 0; i < 9; ++i)
        Receive(c, Record13(false, false, 0x10, { 9 }), 100000 + i);
    // Refresh keeps the order chosen last. 0x10 now has 2 + 9 = 11 frames and passes 3 and 5, and
    // the persistent index must follow it from row 0 to row 2.
    model.Refresh();
    EXPECT_EQ(Column(IdStatisticsModel::kCount),
        (QStringList { QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("11") }));
    EXPECT_EQ(selected.row(), 2);
    for (int col = 0; col < IdStatisticsModel::kColumnCount; ++col) {
        // Adds the column number to a failure message, since the loop runs the same check for each
        // column.
        SCOPED_TRACE(col);
        model.sort(col, Qt::DescendingOrder); // every column sorts; the tester checks the layout
        EXPECT_EQ(model.rowCount(), 3);
    }
}

TEST_F(IdTableTest, ClearingTheListEmptiesTheTable)
{
    Receive(c, Record13(false, false, 1, {}), 0);
    model.Refresh();
    ASSERT_EQ(model.rowCount(), 1);
    // The connection is cleared, not the model; the table finds out at its next Refresh.
    c.ClearFrameList();
    model.Refresh();
    EXPECT_EQ(model.rowCount(), 0);
    // A different identifier shows that the table starts anew: identifier 1 must not come back
    // beside it.
    Receive(c, Record13(false, false, 2, {}), 10);
    model.Refresh();
    EXPECT_EQ(Column(IdStatisticsModel::kIdentifier), QStringList { QStringLiteral("00000002") });
}

TEST_F(IdTableTest, IdentifiersPastTheBoundShareTheLastRow)
{
    QByteArray records;
    // Makes three more identifiers than there are rows for. They run past 0x7FF, the highest
    // standard identifier, so the frames are extended.
    for (uint32_t id = 0; id < uint32_t(IdStatistics::kMaxIdentifiers) + 3; ++id)
        records += Record13(true, false, id, {});
    Receive(c, records, 5);
    model.Refresh();
    // Descending order would put the row of other identifiers on top if it were sorted like the
    // rest; it has to stay last.
    model.sort(IdStatisticsModel::kIdentifier, Qt::DescendingOrder);
    ASSERT_EQ(model.rowCount(), IdStatistics::kMaxIdentifiers + 1);
    const int last = model.rowCount() - 1;
    EXPECT_EQ(model.CellText(last, IdStatisticsModel::kIdentifier), QStringLiteral("其他"));
    // The three identifiers past the bound sent one frame each, and the shared row adds them up.
    EXPECT_EQ(model.CellText(last, IdStatisticsModel::kCount), QStringLiteral("3"));
    // The highest identifier with a row of its own is 0xffff. Numbering starts at 0, so the bound
    // in use is 65536, and 0x10000 to 0x10002 went to the shared row.
    EXPECT_EQ(model.CellText(0, IdStatisticsModel::kIdentifier), QStringLiteral("0000ffff"));
}

TEST(TraceViewBar, SwitchesViewsAndKeepsItsSettingsInTheSidecarObject)
{
    CBrelvoDlg dlg;
    dlg.Initialise();
    dlg.show();
    TraceView* trace = dlg.Trace();
    // Made after Initialise and show, so that only the changes made below are counted.
    QSignalSpy modified(&dlg, &CBrelvoDlg::documentModified);
    auto* stack = trace->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), dlg.ListPanel());

    trace->ByIdButton()->click();
    EXPECT_EQ(stack->currentWidget(), trace->IdList());
    EXPECT_TRUE(trace->IdModel()->IsRefreshing());
    // Frames arrive while the list is out of sight.
    Receive(dlg.Connection(), Record13(false, false, 1, { 1 }) + Record13(false, false, 2, { 2 }), 1000);
    trace->BitRateCombo()->setCurrentIndex(trace->BitRateCombo()->findData(250000));
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test emits it to
    // act as the user.
    Q_EMIT trace->BitRateCombo()->activated(trace->BitRateCombo()->currentIndex());
    EXPECT_EQ(dlg.Connection().BusBitRate(), 250000);
    trace->SetTimeColumn(TraceViewSettings::TimeColumn::WallClock);
    // One for the view, one for the bit rate and one for the time column.
    EXPECT_EQ(modified.count(), 3);

    // The object already holds a key that belongs to something else. Storing must add its own keys
    // and leave this one in place.
    QJsonObject window { { QStringLiteral("filters"), QStringLiteral("kept") } };
    dlg.StoreSidecarSettings(window);
    EXPECT_EQ(window.value(QStringLiteral("view")).toString(), QStringLiteral("byId"));
    EXPECT_EQ(window.value(QStringLiteral("busBitRate")).toInt(), 250000);
    EXPECT_EQ(window.value(QStringLiteral("timeColumn")).toString(), QStringLiteral("wallClock"));
    EXPECT_EQ(window.value(QStringLiteral("filters")).toString(), QStringLiteral("kept"));

    // Another window loads them; loading marks nothing modified.
    CBrelvoDlg other;
    other.Initialise();
    QSignalSpy otherModified(&other, &CBrelvoDlg::documentModified);
    other.LoadSidecarSettings(window);
    // The settings are compared as a whole, then the controls on their own, because settings could
    // be loaded without the bar showing them.
    EXPECT_EQ(other.Trace()->Settings(), trace->Settings());
    EXPECT_EQ(other.Trace()->BitRateCombo()->currentData().toInt(), 250000);
    EXPECT_TRUE(other.Trace()->ByIdButton()->isChecked());
    EXPECT_EQ(otherModified.count(), 0);

    trace->ListButton()->click();
    EXPECT_EQ(stack->currentWidget(), dlg.ListPanel());
    EXPECT_FALSE(trace->IdModel()->IsRefreshing()); // a table not shown is not refreshed
    // The two frames came while the table by identifier was in front; switching back is enough to
    // bring in their rows.
    EXPECT_EQ(dlg.FrameModel()->rowCount(), 2) << "the list coming into sight is brought up to date";
}

} // namespace
