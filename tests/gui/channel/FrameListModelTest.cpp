// The frame list model over a connection's rows: cell texts, the fixed 10000 rows, the restart on
// overflow, clearing, and repaint notifications batched rather than sent per frame.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ChannelTestSupport.h"
#include "WaitFor.h"
#include "channel/CConnection.h"
#include "channel/FrameListModel.h"

namespace {

class FrameList : public ::testing::Test {
protected:
    void SetUp() override { model.SetRefreshInterval(0); }

    // Hands a received buffer to the connection as a socket read would.
    void Receive(const QByteArray& bytes)
    {
        connection.DecodeReceived(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    }
    // n received frames, 50 records per read, identifiers counting from 1.
    void ReceiveMany(int n)
    {
        QByteArray chunk;
        for (int i = 0; i < n; ++i) {
            chunk += Record13(false, false, uint32_t(i + 1), {uint8_t(i)});
            if ((i + 1) % 50 == 0 || i + 1 == n) {
                Receive(chunk);
                chunk.clear();
            }
        }
    }
    QString Cell(int row, int column) const { return model.index(row, column).data().toString(); }
    // The seven cells of a frame, without its time columns.
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int c = 0; c < FrameRowStore::kColumns; ++c)
            cells << Cell(row, c);
        return cells;
    }

    CConnection connection;
    FrameListModel model{connection};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FrameList, ShapeHeadersAndWidths)
{
    EXPECT_EQ(model.rowCount(), 10000);
    EXPECT_EQ(model.columnCount(), 9);
    const char* titles[] = {"序号", "方向", "帧类型", "帧格式", "帧ID", "长度", "数据", "时间", "Δt"};
    const int widths[] = {50, 50, 65, 65, 80, 50, 200, 115, 90};
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles[c]));
        EXPECT_EQ(FrameListModel::ColumnWidth(c), widths[c]);
        EXPECT_EQ(model.index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    }
    EXPECT_EQ(Cell(0, 0), QString()) << "rows past the stored ones are empty";
}

struct CellCase {
    const char* name;
    bool hexMode;
    QByteArray record;
    QStringList cells;  // index column left out: the row's number
};

class ReceivedCells : public FrameList, public ::testing::WithParamInterface<CellCase> {};

TEST_P(ReceivedCells, Texts)
{
    const CellCase& c = GetParam();
    connection.SetHexSend(c.hexMode);
    Receive(c.record);
    ASSERT_EQ(connection.Rows().Count(), 1);
    QStringList want{QStringLiteral("1")};
    want += c.cells;
    EXPECT_EQ(Row(0), want);
}

const auto S = [](const char* s) { return QString::fromUtf8(s); };

INSTANTIATE_TEST_SUITE_P(
    Frames, ReceivedCells,
    ::testing::Values(
        CellCase{"hex_eight_bytes", true, Record13(true, false, 0x7FF, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}),
                 {S("接收"), S("扩展帧"), S("数据帧"), S("000007ff"), S("8"), S("11 22 33 44 55 66 77 88")}},
        CellCase{"hex_single_byte", true, Record13(false, false, 0x18FF0102, {0x0A}),
                 {S("接收"), S("标准帧"), S("数据帧"), S("18ff0102"), S("1"), S("0a")}},
        CellCase{"remote_shows_hyphens", true, Record13(false, true, 0x10, {1, 2, 3}),
                 {S("接收"), S("标准帧"), S("远程帧"), S("00000010"), S("3"), S("------------------")}},
        CellCase{"length_nibble_15_is_8", true, Record13(false, false, 1, {1, 2, 3, 4, 5, 6, 7, 8}, 15),
                 {S("接收"), S("标准帧"), S("数据帧"), S("00000001"), S("8"), S("01 02 03 04 05 06 07 08")}},
        CellCase{"no_data", true, Record13(false, false, 2, {}),
                 {S("接收"), S("标准帧"), S("数据帧"), S("00000002"), S("0"), S("")}},
        CellCase{"characters", false, Record13(false, false, 3, {0x41, 0x42}),
                 {S("接收"), S("标准帧"), S("数据帧"), S("00000003"), S("2"), S("AB")}},
        CellCase{"characters_end_at_zero", false, Record13(false, false, 4, {0x41, 0x00, 0x42}),
                 {S("接收"), S("标准帧"), S("数据帧"), S("00000004"), S("3"), S("A")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameList, HexModeAppliesToLaterRowsOnly)
{
    connection.SetHexSend(true);
    Receive(Record13(false, false, 1, {0x41, 0x42}));
    connection.SetHexSend(false);
    Receive(Record13(false, false, 1, {0x41, 0x42}));
    EXPECT_EQ(Cell(0, 6), QStringLiteral("41 42"));
    EXPECT_EQ(Cell(1, 6), QStringLiteral("AB"));
}

TEST_F(FrameList, RowsAreCurrentBeforeAnyRepaint)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ReceiveMany(3);
    EXPECT_EQ(changed.count(), 0) << "no notification before the event loop runs";
    EXPECT_EQ(Cell(2, 0), QStringLiteral("3")) << "but the data is already there";
    EXPECT_EQ(Cell(2, 4), QStringLiteral("00000003"));
}

TEST_F(FrameList, ManyReadsGiveOneRangedNotification)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy newest(&model, &FrameListModel::newestRowChanged);
    ReceiveMany(500);  // ten reads
    ASSERT_TRUE(WaitFor([&] { return changed.count() > 0; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model.index(499, FrameListModel::kColumnCount - 1));
    ASSERT_EQ(newest.count(), 1);
    EXPECT_EQ(newest.first().at(0).toInt(), 499);

    ReceiveMany(2);
    ASSERT_TRUE(WaitFor([&] { return changed.count() == 2; }));
    EXPECT_EQ(changed.last().at(0).toModelIndex(), model.index(500, 0)) << "only the new rows";
    EXPECT_EQ(changed.last().at(1).toModelIndex(), model.index(501, FrameListModel::kColumnCount - 1));
}

TEST_F(FrameList, OverflowRestartsWithTheNewestRow)
{
    ReceiveMany(10000);
    ASSERT_TRUE(WaitFor([&] { return connection.Rows().Count() == 10000; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(9999, 0), QStringLiteral("10000"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    Receive(Record13(false, false, 0xABCD, {0x5A}));
    EXPECT_EQ(model.rowCount(), 10000) << "the item count never changes";
    EXPECT_EQ(Cell(0, 0), QStringLiteral("10001"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("0000abcd"));
    EXPECT_EQ(Cell(1, 0), QString());
    EXPECT_EQ(Cell(9999, 6), QString());
    ASSERT_TRUE(WaitFor([&] { return changed.count() > 0; }));
    EXPECT_EQ(changed.last().at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.last().at(1).toModelIndex(), model.index(9999, FrameListModel::kColumnCount - 1)) << "every old row must be repainted";
}

TEST_F(FrameList, ARestartBetweenTwoRepaintsRepaintsTheOldRowsToo)
{
    ReceiveMany(100);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(WaitFor([&] { return changed.count() == 1; }));
    // Before the next refresh the store fills, restarts and grows past the 100 rows shown.
    ReceiveMany(10101);
    ASSERT_EQ(connection.Rows().Count(), 201);
    ASSERT_TRUE(WaitFor([&] { return changed.count() == 2; }));
    EXPECT_EQ(changed.last().at(0).toModelIndex(), model.index(0, 0)) << "rows 0-99 hold other frames now";
    EXPECT_EQ(changed.last().at(1).toModelIndex(), model.index(200, FrameListModel::kColumnCount - 1));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("10001"));
}

TEST_F(FrameList, ClearingEmptiesTheRowsAndNumbersFromOneAgain)
{
    ReceiveMany(20);
    QCoreApplication::processEvents();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    connection.ClearFrameList();
    EXPECT_EQ(Cell(0, 0), QString());
    ASSERT_TRUE(WaitFor([&] { return changed.count() > 0; }));
    EXPECT_EQ(changed.last().at(1).toModelIndex().row(), 19) << "the rows shown before are repainted";
    Receive(Record13(false, false, 1, {1}));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
}

} // namespace
