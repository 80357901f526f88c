// The frame list model with a filter and paused: matching rows in order with their own numbers,
// an index that grows by the new rows alone and loses the oldest as they leave the store, a
// paused view that stands while frames go on being stored and counted, a selection that stays on
// its frames when the filter changes, finding rows among those shown, and the rows shown checked
// against what the store must hold while frames come and go with the filter and pause switched.
#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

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
    // The view told of everything that arrived, as at a refresh tick.
    void Tick() { model.Flush(); }
    QString Cell(int row, int column) const { return model.index(row, column).data().toString(); }
    QStringList Numbers() const
    {
        QStringList numbers;
        for (int r = 0; r < model.rowCount(); ++r)
            numbers << Cell(r, 0);
        return numbers;
    }
    static QStringList Texts(std::initializer_list<int> numbers)
    {
        QStringList texts;
        for (int n : numbers)
            texts << QString::number(n);
        return texts;
    }

    CConnection connection;
    FrameListModel model { connection };
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };
};

TEST_F(FilteredList, ShowsTheMatchingRowsWithTheirOwnNumbers)
{
    ReceiveCounting(10);
    model.SetFilter(Filter("2-3, 8"));
    EXPECT_EQ(Numbers(), Texts({ 2, 3, 8 }));
    EXPECT_EQ(Cell(2, 4), QStringLiteral("00000008"));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(connection.Rows().Count(), 10) << "the store keeps every frame";

    model.SetFilter(FrameFilter {});
    EXPECT_EQ(model.rowCount(), 10);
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
        ASSERT_EQ(model.rowCount(), int(c.storeRows.size()));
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
    ReceiveCounting(5);
    model.SetFilter(Filter("100-1FF"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy newest(&model, &FrameListModel::newestRowChanged);
    ReceiveIds({ 0x150, 0x300, 0x1FF });
    Tick();
    EXPECT_EQ(Numbers(), Texts({ 6, 8 }));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.last().at(1).toInt(), 0);
    EXPECT_EQ(inserted.last().at(2).toInt(), 1);
    ASSERT_EQ(newest.count(), 1);
    EXPECT_EQ(newest.last().at(0).toInt(), 1);

    ReceiveIds({ 0x120 });
    Tick();
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.last().at(1).toInt(), 2) << "only the new view row";
    EXPECT_EQ(inserted.last().at(2).toInt(), 2);

    ReceiveIds({ 0x999 });
    Tick();
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(newest.count(), 2) << "a hidden frame does not move the list";
}

TEST_F(FilteredList, TheOldestShownRowsLeaveAsTheyLeaveTheStore)
{
    model.SetFilter(Filter("1-A"));
    ReceiveCounting(10000);
    Tick();
    ASSERT_EQ(Numbers(), Texts({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    ReceiveIds({ 0x5, 0x5, 0x999, 0x5 }); // frames 1 to 4 leave the store
    Tick();
    EXPECT_EQ(Numbers(), Texts({ 5, 6, 7, 8, 9, 10, 10001, 10002, 10004 }));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.last().at(1).toInt(), 0);
    EXPECT_EQ(removed.last().at(2).toInt(), 3);
}

TEST_F(FilteredList, AChangedFilterKeepsTheSelectionOnFramesStillShown)
{
    ReceiveCounting(10);
    Tick();
    QItemSelectionModel selection(&model);
    for (int row : { 2, 5, 8 }) // frames 3, 6 and 9
        selection.select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(model.index(5, 0), QItemSelectionModel::NoUpdate);

    model.SetFilter(Filter("1-7"));
    QStringList selected;
    for (const QModelIndex& index : selection.selectedRows())
        selected << Cell(index.row(), 0);
    selected.sort();
    EXPECT_EQ(selected, Texts({ 3, 6 })) << "frame 9 is hidden now";
    EXPECT_EQ(Cell(selection.currentIndex().row(), 0), QStringLiteral("6"));

    model.SetFilter(Filter("7-A"));
    EXPECT_TRUE(selection.selectedRows().isEmpty());
    EXPECT_FALSE(selection.currentIndex().isValid());
}

TEST_F(FilteredList, ClearingEmptiesTheFilteredView)
{
    model.SetFilter(Filter("1-3"));
    ReceiveCounting(5);
    Tick();
    connection.ClearFrameList();
    EXPECT_EQ(model.rowCount(), 0);
    ReceiveIds({ 2 });
    Tick();
    EXPECT_EQ(Numbers(), Texts({ 1 }));
}

TEST_F(FilteredList, APausedListStandsWhileFramesAreStoredAndCounted)
{
    ReceiveCounting(5);
    Tick();
    model.SetPaused(true);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    ReceiveCounting(10010, 100); // more than the store holds: the five frames shown leave it
    QCoreApplication::processEvents();
    EXPECT_EQ(connection.RecvCount(), 10015) << "every frame is counted";
    EXPECT_EQ(connection.Rows().Count(), 10000);
    EXPECT_EQ(changed.count() + inserted.count() + removed.count(), 0) << "the view is told of nothing";
    EXPECT_EQ(Numbers(), Texts({ 1, 2, 3, 4, 5 }));
    EXPECT_EQ(Cell(4, 4), QStringLiteral("00000005"));

    model.SetFilter(Filter("2, 4"));
    EXPECT_EQ(Numbers(), Texts({ 2, 4 })) << "filtering the paused rows";
    model.SetFilter(FrameFilter {});

    model.SetPaused(false);
    EXPECT_EQ(model.rowCount(), 10000);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("16"));
    EXPECT_EQ(Cell(9999, 0), QStringLiteral("10015"));
    EXPECT_EQ(removed.count(), 1) << "the paused rows that left the store";
    EXPECT_EQ(inserted.count(), 1);
}

TEST_F(FilteredList, FindGoesRoundTheShownRowsBothWays)
{
    ReceiveIds({ 1, 5, 2, 5, 3, 0x105 });
    Tick();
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
    EXPECT_EQ(Numbers(), Texts({ 2, 4, 6 }));
    EXPECT_EQ(model.FindRow(Filter("105"), -1, true), 2);
    EXPECT_EQ(model.FindRow(Filter("1"), -1, true), -1) << "hidden rows are not found";
}

TEST_F(FilteredList, ShownRowsAreThoseTheStoreMustHoldWhileFramesComeAndGo)
{
    // Frame n (its number) has identifier n % 5 + 1; the filter lets identifiers 1 and 2 through.
    const auto idOf = [](int n) { return uint32_t(n % 5 + 1); };
    const FrameFilter some = Filter("1-2");
    bool filtered = false;
    bool paused = false;
    int total = 0; // frames received
    int shownAt = 0; // frames received when the view was last brought up to date
    // What the view must show: the newest 10000 frames of the first `received`, filtered.
    const auto expected = [&](int received) {
        QStringList numbers;
        for (int n = std::max(1, received - 9999); n <= received; ++n) {
            if (!filtered || idOf(n) <= 2)
                numbers << QString::number(n);
        }
        return numbers;
    };
    uint32_t random = 12345;
    const auto next = [&](uint32_t bound) {
        random = random * 1103515245u + 12345u;
        return (random >> 8) % bound;
    };
    for (int round = 0; round < 40; ++round) {
        const int n = int(next(3000));
        std::vector<uint32_t> ids;
        for (int k = 1; k <= n; ++k)
            ids.push_back(idOf(total + k));
        ReceiveIds(ids);
        total += n;
        const uint32_t action = next(6);
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << total << " frames, action " << action
                                        << (filtered ? ", filtered" : "") << (paused ? ", paused" : ""));
        if (action == 0) {
            filtered = !filtered;
            model.SetFilter(filtered ? some : FrameFilter {});
        } else if (action == 1) {
            // Pausing or going on brings the view up to date first.
            paused = !paused;
            model.SetPaused(paused);
            shownAt = total;
        } else if (action == 2) {
            // No tick: every row still shows a frame of its own, in order.
            int previous = 0;
            for (int row = 0; row < model.rowCount(); ++row) {
                const int number = Cell(row, 0).toInt();
                ASSERT_GT(number, previous) << "row " << row;
                ASSERT_EQ(Cell(row, 4), QString::asprintf("%08x", idOf(number))) << "row " << row;
                previous = number;
            }
            continue;
        } else {
            Tick();
        }
        if (!paused)
            shownAt = total;
        ASSERT_EQ(Numbers(), expected(shownAt));
    }
}

} // namespace
