// The frame list model with a filter and paused: matching rows in order with their own numbers,
// an index that grows by the new rows alone and is rebuilt when the store restarts, a paused view
// that stands while frames go on being stored and counted, and finding rows among those shown.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ChannelTestSupport.h"
#include "WaitFor.h"
#include "channel/CConnection.h"
#include "channel/FrameListModel.h"
#include "channel/FrameText.h"

namespace {

FrameFilter Filter(const char* ids, const char* data = "", DirectionChoice direction = DirectionChoice::kAny)
{
    FilterTexts texts;
    texts.direction = direction;
    texts.identifiers = QString::fromUtf8(ids);
    texts.data = QString::fromUtf8(data);
    const FilterBuild build = BuildFilter(texts);
    EXPECT_TRUE(build.identifierError.isEmpty() && build.dataError.isEmpty());
    return build.filter;
}

class FilteredList : public ::testing::Test {
protected:
    void SetUp() override { model.SetRefreshInterval(0); }

    void Receive(const QByteArray& bytes)
    {
        connection.DecodeReceived(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    }
    // Frames with these identifiers (data: the identifier's low byte), in reads of 50 records.
    void ReceiveIds(const std::vector<uint32_t>& ids)
    {
        QByteArray chunk;
        for (size_t i = 0; i < ids.size(); ++i) {
            chunk += Record13(false, false, ids[i], { uint8_t(ids[i]) });
            if ((i + 1) % 50 == 0 || i + 1 == ids.size()) {
                Receive(chunk);
                chunk.clear();
            }
        }
    }
    void ReceiveCounting(int n, uint32_t firstId = 1)
    {
        std::vector<uint32_t> ids;
        for (int i = 0; i < n; ++i)
            ids.push_back(firstId + uint32_t(i));
        ReceiveIds(ids);
    }
    QString Cell(int row, int column) const { return model.index(row, column).data().toString(); }
    QStringList Numbers() const
    {
        QStringList numbers;
        for (int r = 0; r < model.ShownRowCount(); ++r)
            numbers << Cell(r, 0);
        return numbers;
    }

    CConnection connection;
    FrameListModel model { connection };
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };
};

TEST_F(FilteredList, ShowsTheMatchingRowsWithTheirOwnNumbers)
{
    ReceiveCounting(10);
    model.SetFilter(Filter("2-3, 8"));
    EXPECT_EQ(Numbers(), (QStringList { QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("8") }));
    EXPECT_EQ(Cell(2, 4), QStringLiteral("00000008"));
    EXPECT_EQ(Cell(3, 0), QString()) << "the rows past the matches are empty";
    EXPECT_EQ(model.rowCount(), 10000) << "the item count never changes";
    EXPECT_EQ(connection.Rows().Count(), 10) << "the store keeps every frame";

    model.SetFilter(FrameFilter {});
    EXPECT_EQ(model.ShownRowCount(), 10);
    EXPECT_EQ(Cell(9, 0), QStringLiteral("10"));
}

TEST_F(FilteredList, EveryCellOfAShownRowIsItsOwnFrames)
{
    // Frames of every type and format in turn, so a cell read from another stored row than the
    // one shown would differ from it.
    QByteArray bytes;
    bytes += Record13(false, false, 0x10, { 0x01 });
    bytes += Record13(true, false, 0x11, { 0x02, 0x03 });
    bytes += Record13(false, true, 0x12, {}, 4);
    bytes += Record13(true, true, 0x13, {}, 8);
    bytes += Record13(false, false, 0x14, { 0x04 });
    Receive(bytes);
    struct Case {
        const char* filter;
        std::vector<int> storeRows; // the stored rows the view shows, in order
    };
    const Case cases[] = {
        { "11", { 1 } },
        { "12-13", { 2, 3 } },
        { "11, 13-14", { 1, 3, 4 } },
        { "10-14", { 0, 1, 2, 3, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        model.SetFilter(Filter(c.filter));
        ASSERT_EQ(model.ShownRowCount(), int(c.storeRows.size()));
        for (size_t r = 0; r < c.storeRows.size(); ++r) {
            for (int column = 0; column < FrameColumn::kColumnCount; ++column) { // the seven stored columns
                EXPECT_EQ(Cell(int(r), column).toStdString(),
                    connection.Rows().CellText(c.storeRows[r], column).toStdString())
                    << "view row " << r << ", column " << column;
            }
        }
    }
}

TEST_F(FilteredList, NewRowsAreAddedToTheIndexAsTheyArriveAndAnnouncedAlone)
{
    model.SetFilter(Filter("", "", DirectionChoice::kReceive));
    ReceiveCounting(5);
    EXPECT_EQ(model.ShownRowCount(), 5) << "current before any repaint";
    QCoreApplication::processEvents();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy newest(&model, &FrameListModel::newestRowChanged);
    model.SetFilter(Filter("100-1FF"));
    changed.clear();
    newest.clear();
    ReceiveIds({ 0x150, 0x300, 0x1FF });
    EXPECT_EQ(Numbers(), (QStringList { QStringLiteral("6"), QStringLiteral("8") }));
    ASSERT_TRUE(WaitFor([&] { return changed.count() > 0; }));
    EXPECT_EQ(changed.last().at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.last().at(1).toModelIndex(), model.index(1, FrameListModel::kColumnCount - 1));
    ASSERT_EQ(newest.count(), 1);
    EXPECT_EQ(newest.first().at(0).toInt(), 1);

    ReceiveIds({ 0x120 });
    ASSERT_TRUE(WaitFor([&] { return changed.count() == 2; }));
    EXPECT_EQ(changed.last().at(0).toModelIndex(), model.index(2, 0)) << "only the new view row";
    EXPECT_EQ(changed.last().at(1).toModelIndex(), model.index(2, FrameListModel::kColumnCount - 1));

    ReceiveIds({ 0x999 });
    QCoreApplication::processEvents();
    EXPECT_EQ(newest.count(), 2) << "a hidden frame does not move the list";
}

TEST_F(FilteredList, AStoreRestartRebuildsTheIndex)
{
    model.SetFilter(Filter("1-A"));
    ReceiveCounting(10000);
    ASSERT_EQ(model.ShownRowCount(), 10);
    QCoreApplication::processEvents();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    ReceiveIds({ 0x5 }); // the store restarts with this row alone
    EXPECT_EQ(Numbers(), QStringList { QStringLiteral("10001") });
    ASSERT_TRUE(WaitFor([&] { return changed.count() > 0; }));
    EXPECT_EQ(changed.last().at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.last().at(1).toModelIndex(), model.index(9, FrameListModel::kColumnCount - 1))
        << "the rows shown before are repainted";

    ReceiveIds({ 0x500, 0x6 });
    EXPECT_EQ(Numbers(), (QStringList { QStringLiteral("10001"), QStringLiteral("10003") }));
}

TEST_F(FilteredList, ClearingEmptiesTheFilteredView)
{
    model.SetFilter(Filter("1-3"));
    ReceiveCounting(5);
    connection.ClearFrameList();
    EXPECT_EQ(model.ShownRowCount(), 0);
    ReceiveIds({ 2 });
    EXPECT_EQ(Numbers(), QStringList { QStringLiteral("1") });
}

TEST_F(FilteredList, APausedListStandsWhileFramesAreStoredAndCounted)
{
    ReceiveCounting(5);
    QCoreApplication::processEvents();
    model.SetPaused(true);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ReceiveCounting(10010, 100); // fills the store, which restarts
    QCoreApplication::processEvents();
    EXPECT_EQ(connection.RecvCount(), 10015) << "every frame is counted";
    EXPECT_EQ(connection.Rows().Count(), 15);
    EXPECT_EQ(changed.count(), 0) << "the view is not told of anything";
    EXPECT_EQ(model.ShownRowCount(), 5);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(4, 4), QStringLiteral("00000005"));

    model.SetFilter(Filter("2, 4"));
    EXPECT_EQ(Numbers(), (QStringList { QStringLiteral("2"), QStringLiteral("4") }))
        << "filtering the paused rows";
    model.SetFilter(FrameFilter {});

    model.SetPaused(false);
    EXPECT_EQ(model.ShownRowCount(), 15);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("10001"));
    EXPECT_EQ(Cell(14, 0), QStringLiteral("10015"));
    EXPECT_GT(changed.count(), 0);
}

TEST_F(FilteredList, FindGoesRoundTheShownRowsBothWays)
{
    ReceiveIds({ 1, 5, 2, 5, 3, 0x105 });
    const FrameFilter five = Filter("5");
    struct Step {
        int from;
        bool forward;
        int found;
    };
    const Step steps[] = { { -1, true, 1 }, { 1, true, 3 }, { 3, true, 1 }, { -1, false, 3 }, { 3, false, 1 },
        { 1, false, 3 } };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "from " << s.from << (s.forward ? " next" : " previous"));
        EXPECT_EQ(model.FindRow(five, s.from, s.forward), s.found);
    }
    EXPECT_EQ(model.FindRow(Filter("77"), -1, true), -1);

    // Among the rows a filter shows, found by their view row.
    model.SetFilter(Filter("100-1FF, 5"));
    EXPECT_EQ(Numbers(), (QStringList { QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6") }));
    EXPECT_EQ(model.FindRow(Filter("105"), -1, true), 2);
    EXPECT_EQ(model.FindRow(Filter("1"), -1, true), -1) << "hidden rows are not found";
}

} // namespace
