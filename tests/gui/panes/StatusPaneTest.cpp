// The connection status pane: row numbering, cell updates, removals, counter resets, the state
// column's width and the batching of repaints.
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <functional>
#include <memory>

#include "WaitFor.h"
#include "panes/COutputBar.h"
#include "panes/StatusTableModel.h"

namespace {
// Test texts are UTF-8 literals.
inline QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}
// Stand-ins for three connection windows: only their addresses matter, as row keys.
int ownerA, ownerB, ownerC, ownerD;

// Gives the ports and address fixed values, so two reports for one owner differ only in what the
// caller passes. The rate and bus load keep the defaults of ConnectionStatus.
ConnectionStatus Report(const void* owner, const std::string& name, int recv = 0, int sent = 0,
                        const std::string& state = "断开")
{
    ConnectionStatus s;
    s.pOwner = owner;
    s.strName = name;
    s.nLocalPort = 6001;
    s.strRemoteIp = "127.0.0.1";
    s.nRemotePort = 9000;
    s.nRecvCount = recv;
    s.nSendCount = sent;
    s.strState = state;
    return s;
}

class StatusPaneTest : public ::testing::Test {
protected:
    // The pane stands alone here, without a main window. Rows reach the model through the pane's
    // own calls, as a connection window's report would, and the tests read them back from the
    // model.
    void SetUp() override
    {
        pane = std::make_unique<COutputBar>();
        model = pane->Model();
        // In Fatal mode an inconsistent index or a wrongly announced insertion or removal aborts
        // the run, so each test on this fixture also checks the model's signalling, beyond what it
        // expects explicitly.
        tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Reads the model directly and without a Flush, so it sees values that have not been announced
    // to the view yet.
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->CellText(r, column);
        return texts;
    }

    // Members are destroyed in reverse order: the tester goes first, then the pane whose model it
    // watches. Keep the pane declared ahead of the tester.
    std::unique_ptr<COutputBar> pane;
    StatusTableModel* model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(StatusPaneTest, HeadingsAndTabAreThoseOfThePane)
{
    // A heading's place in this list is its column index, and other tests rely on it: the received
    // count is column 5 and the sent count column 6, hence masks such as 1u << 5.
    const QStringList expected = {QStringLiteral("序号"), QStringLiteral("连接名称"), QStringLiteral("本地端口"),
                                  QStringLiteral("远端IP"), QStringLiteral("远端端口"), QStringLiteral("接收帧数"),
                                  QStringLiteral("发送帧数"), QStringLiteral("接收速率(帧/秒)"),
                                  QStringLiteral("总线负载"), QStringLiteral("最近测试"), QStringLiteral("连接状态")};
    ASSERT_EQ(model->columnCount(), expected.size());
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), expected[c]);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("输出"));
    ASSERT_EQ(pane->Tabs()->count(), 1);
    EXPECT_EQ(pane->Tabs()->tabText(0), QStringLiteral("运行"));
}

TEST_F(StatusPaneTest, RowsAreNumberedByTheCountWhenAddedAndKeyedByOwner)
{
    pane->UpdateConnection(Report(&ownerA, "a.show"));
    pane->UpdateConnection(Report(&ownerB, "b.show"));
    pane->UpdateConnection(Report(&ownerC, "c.show"));
    // The owner is known already, so this report rewrites row 1 in place and adds no fourth row.
    pane->UpdateConnection(Report(&ownerB, "b.show", 5, 6, "连接成功"));
    EXPECT_EQ(Column(0), (L({"0", "1", "2"})));
    EXPECT_EQ(Column(1), (L({"a.show", "b.show", "c.show"})));
    EXPECT_EQ(model->CellText(1, StatusTableModel::kRecvCount), QStringLiteral("5"));
    EXPECT_EQ(model->CellText(1, StatusTableModel::kSendCount), QStringLiteral("6"));
    EXPECT_EQ(model->CellText(1, StatusTableModel::kState), QStringLiteral("连接成功"));
    EXPECT_EQ(model->CellText(1, StatusTableModel::kLocalPort), QStringLiteral("6001"));
    EXPECT_EQ(model->CellText(1, StatusTableModel::kRemoteIp), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(model->CellText(1, StatusTableModel::kRemotePort), QStringLiteral("9000"));

    // A row added after a removal takes the current count: it repeats the number above it.
    pane->RemoveConnectionRow(&ownerB);
    pane->UpdateConnection(Report(&ownerD, "d.show"));
    // Removal renumbers nothing: a keeps 0 and c keeps 2. Two rows are left when d arrives, so d
    // is given 2 as well. The number in column 0 is therefore neither a row index nor a unique
    // key.
    EXPECT_EQ(Column(0), (L({"0", "2", "2"})));
    EXPECT_EQ(Column(1), (L({"a.show", "c.show", "d.show"})));

    // Removing an owner without a row changes nothing.
    pane->RemoveConnectionRow(&ownerB);
    EXPECT_EQ(model->rowCount(), 3);

    // After all rows go, numbering starts from 0 again.
    pane->RemoveAllRows();
    EXPECT_EQ(model->rowCount(), 0);
    pane->UpdateConnection(Report(&ownerA, "a.show"));
    EXPECT_EQ(Column(0), (L({"0"})));
}

// One report sent after a fixed first one. Bit n of expectedColumns stands for column n, as in the
// mask UpdateConnection returns, and 0 means that no cell differs.
struct CellCase {
    const char* what;
    ConnectionStatus report;
    unsigned expectedColumns;
};

// Readable names for the cases in test listings.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.what; }

class StatusCellTest : public StatusPaneTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(StatusCellTest, AReportRewritesOnlyTheCellsThatDiffer)
{
    // These values must stay the same as those With() starts from. Otherwise every case would
    // differ in more cells than it names, and "same values" would fail.
    pane->UpdateConnection(Report(&ownerA, "a.show", 10, 20, "连接成功"));
    // Clears what the new row left pending before the spy is attached, so the signals counted
    // below belong to the case's report alone.
    model->Flush();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    const CellCase& c = GetParam();
    EXPECT_EQ(pane->UpdateConnection(c.report), c.expectedColumns) << c.what;
    model->Flush();
    // Returning here also protects the loops below, which look for a set bit and would find none
    // in an empty mask.
    if (c.expectedColumns == 0) {
        EXPECT_EQ(changed.count(), 0);
        return;
    }
    ASSERT_EQ(changed.count(), 1);
    const auto topLeft = changed[0][0].value<QModelIndex>();
    const auto bottomRight = changed[0][1].value<QModelIndex>();
    EXPECT_EQ(topLeft.row(), 0);
    EXPECT_EQ(bottomRight.row(), 0);
    // The announced range spans exactly the lowest to the highest changed column.
    int lo = 0, hi = StatusTableModel::kColumnCount - 1;
    // For address and port the mask has bits 3 and 4, so lo stops at 3 and hi at 4. For name and
    // state lo is 1 and hi is the last column: one signal covers the unchanged columns in between
    // too.
    while (!(c.expectedColumns & (1u << lo)))
        ++lo;
    while (!(c.expectedColumns & (1u << hi)))
        --hi;
    EXPECT_EQ(topLeft.column(), lo);
    EXPECT_EQ(bottomRight.column(), hi);
}

// Starts from the values the row already holds, so only the fields that change touches can differ.
ConnectionStatus With(std::function<void(ConnectionStatus&)> change)
{
    ConnectionStatus s = Report(&ownerA, "a.show", 10, 20, "连接成功");
    change(s);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, StatusCellTest,
    ::testing::Values(
        CellCase{"same values", With([](ConnectionStatus&) {}), 0u},
        CellCase{"received count", With([](ConnectionStatus& s) { s.nRecvCount = 11; }), 1u << 5},
        CellCase{"sent count", With([](ConnectionStatus& s) { s.nSendCount = 21; }), 1u << 6},
        CellCase{"state", With([](ConnectionStatus& s) { s.strState = "连接已断开"; }), 1u << StatusTableModel::kState},
        CellCase{"remote address and port",
                 With([](ConnectionStatus& s) {
                     s.strRemoteIp = "10.0.0.2";
                     s.nRemotePort = 9100;
                 }),
                 (1u << 3) | (1u << 4)},
        CellCase{"name and state",
                 With([](ConnectionStatus& s) {
                     s.strName = "b.show";
                     s.strState = "断开";
                 }),
                 (1u << 1) | (1u << StatusTableModel::kState)}));

// Cut to 32 bits, the first count would read 5, and the second, taken as a signed 32-bit number,
// would turn negative. The texts show that the counts stay wide from the report to the cell.
TEST_F(StatusPaneTest, CountsBeyond32BitsShowWhole)
{
    // A link at 20,000 frames/s passes 2^31 frames in 30 hours and 2^32 in 60.
    ConnectionStatus s = Report(&ownerA, "a.show");
    s.nRecvCount = 4'294'967'301LL;  // 2^32 + 5
    s.nSendCount = 2'147'483'648LL;  // 2^31
    pane->UpdateConnection(s);
    EXPECT_EQ(model->CellText(0, StatusTableModel::kRecvCount), QStringLiteral("4294967301"));
    EXPECT_EQ(model->CellText(0, StatusTableModel::kSendCount), QStringLiteral("2147483648"));
}

TEST_F(StatusPaneTest, ResetCountersZeroesBothCounterColumnsUntilTheNextReport)
{
    // The three rows cover a received count only, a sent count only, and neither.
    pane->UpdateConnection(Report(&ownerA, "a.show", 7, 0));
    pane->UpdateConnection(Report(&ownerB, "b.show", 0, 9));
    pane->UpdateConnection(Report(&ownerC, "c.show", 0, 0));
    model->Flush();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // The zeros become the values that later reports are compared with: a's next report of 1
    // received and 0 sent differs in column 5 alone, even though the row showed 7 before.
    pane->ResetCounters();
    EXPECT_EQ(Column(StatusTableModel::kRecvCount), (L({"0", "0", "0"})));
    EXPECT_EQ(Column(StatusTableModel::kSendCount), (L({"0", "0", "0"})));
    model->Flush();
    EXPECT_EQ(changed.count(), 2);  // rows 0 and 1 changed; row 2 was already zero

    // The window's next report counts again.
    EXPECT_EQ(pane->UpdateConnection(Report(&ownerA, "a.show", 1, 0)), 1u << 5);
    EXPECT_EQ(model->CellText(0, StatusTableModel::kRecvCount), QStringLiteral("1"));
}

TEST_F(StatusPaneTest, ChangesPendingBeforeARemovalAreAnnouncedAtTheRowsNewPlace)
{
    pane->UpdateConnection(Report(&ownerA, "a.show"));
    pane->UpdateConnection(Report(&ownerB, "b.show"));
    pane->UpdateConnection(Report(&ownerC, "c.show"));
    model->Flush();
    // Leaves row 2 with a change that is not announced yet. Removing row 0 then moves c up to row
    // 1, and the pending mark has to move with it; an announcement for row 2 would name a row that
    // no longer exists.
    pane->UpdateConnection(Report(&ownerC, "c.show", 42));
    pane->RemoveConnectionRow(&ownerA);
    // Attached after the removal, so it records only what Flush announces.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    model->Flush();
    ASSERT_EQ(changed.count(), 1);
    const auto index = changed[0][0].value<QModelIndex>();
    EXPECT_EQ(index.row(), 1);
    EXPECT_EQ(model->CellText(index.row(), StatusTableModel::kRecvCount), QStringLiteral("42"));
}

TEST_F(StatusPaneTest, ManyReportsKeepTheDataCurrentButRepaintOnce)
{
    pane->UpdateConnection(Report(&ownerA, "a.show"));
    pane->UpdateConnection(Report(&ownerB, "b.show"));
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // The loop makes 40,000 updates without handing control to the event loop, so the count of 0
    // below shows that Update itself sends no signal for a changed cell.
    for (int i = 1; i <= 20000; ++i) {
        pane->UpdateConnection(Report(&ownerA, "a.show", i, 0));
        pane->UpdateConnection(Report(&ownerB, "b.show", 0, i));
    }
    // The values are current at once; nothing has been announced yet.
    EXPECT_EQ(model->CellText(0, StatusTableModel::kRecvCount), QStringLiteral("20000"));
    EXPECT_EQ(model->CellText(1, StatusTableModel::kSendCount), QStringLiteral("20000"));
    EXPECT_EQ(changed.count(), 0);
    // Flush is not called here: the model has to announce the pending changes by itself while the
    // test waits.
    ASSERT_TRUE(WaitFor([&] { return changed.count() > 0; }, 5000));
    // The wait asks for just one signal, so finding two relies on both rows being announced
    // together.
    EXPECT_EQ(changed.count(), 2);  // one announcement per changed row
    EXPECT_FALSE(model->HasPendingChanges());
}

struct WidthCase {
    const char* name;
    int paneWidth;
    bool fillsTheView;  // wide enough for every column: the state column takes the rest
};

// Readable names for the cases in test listings.
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class StateColumnWidthTest : public StatusPaneTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(StateColumnWidthTest, StateColumnTakesWhatTheOtherColumnsLeave)
{
    // The expected minimum is a pixel count, so at another density the case is skipped instead of
    // failing.
    if (pane->logicalDpiX() != 96)
        GTEST_SKIP() << "the minimum width is given at 96 dots per inch";
    pane->resize(GetParam().paneWidth, 200);
    pane->show();
    QTableView* list = pane->List();
    // Until the pane is laid out its view may still have an earlier width. Half the pane's width,
    // 1200 for 2400 or 250 for 500, is enough to tell that the resize has arrived.
    ASSERT_TRUE(WaitFor([&] { return list->viewport()->width() > GetParam().paneWidth / 2; }));
    const int viewWidth = list->viewport()->width();
    ASSERT_TRUE(WaitFor([&] {
        return list->columnWidth(StatusTableModel::kState) == pane->StateColumnWidthFor(viewWidth);
    }));
    // In the wide case the columns end exactly at the view's edge. In the narrow one the state
    // column stops shrinking at its minimum, and the columns together run past the edge.
    if (GetParam().fillsTheView) {
        EXPECT_EQ(list->horizontalHeader()->length(), viewWidth);
        EXPECT_GT(list->columnWidth(StatusTableModel::kState), COutputBar::kMinStateColumnWidth);
    } else {
        EXPECT_EQ(list->columnWidth(StatusTableModel::kState), COutputBar::kMinStateColumnWidth);
        EXPECT_GT(list->horizontalHeader()->length(), viewWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, StateColumnWidthTest,
                         ::testing::Values(WidthCase{"Wide", 2400, true}, WidthCase{"Narrow", 500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusPaneTest, ResizingThePaneRefitsTheStateColumn)
{
    // Both 1900 and 1700 must leave the state column above its minimum. If it sat at the minimum
    // at either width and stayed there, its width would not change and the wait below would time
    // out.
    pane->resize(1900, 200);
    pane->show();
    ASSERT_TRUE(WaitFor([&] { return pane->List()->viewport()->width() > 1000; }));
    EXPECT_EQ(pane->List()->columnWidth(StatusTableModel::kState),
              pane->StateColumnWidthFor(pane->List()->viewport()->width()));
    const int wide = pane->List()->columnWidth(StatusTableModel::kState);
    pane->resize(1700, 200);
    ASSERT_TRUE(WaitFor([&] { return pane->List()->columnWidth(StatusTableModel::kState) != wide; }));
    // The view's width is read afresh, since the value that matched before the resize no longer
    // applies.
    EXPECT_EQ(pane->List()->columnWidth(StatusTableModel::kState),
              pane->StateColumnWidthFor(pane->List()->viewport()->width()));
}
} // namespace
