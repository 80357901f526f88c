// The frame list model over a connection's rows: cell texts, one row per stored frame, rows
// arriving and the oldest leaving told once per refresh tick (one removal, one insertion), rows
// that left the store still painted until then, clearing.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <utility>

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
    EXPECT_EQ(model.rowCount(), 0) << "one row per stored frame";
    EXPECT_EQ(model.columnCount(), 10);
    Receive(Record13(false, false, 1, {1}));
    model.Flush();
    ASSERT_EQ(model.rowCount(), 1);
    const char* titles[] = {"序号", "方向", "帧类型", "帧格式", "帧ID", "长度", "数据", "时间", "Δt", "报文"};
    const int widths[] = {50, 50, 65, 65, 80, 50, 200, 115, 90, 150};
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles[c]));
        EXPECT_EQ(FrameListModel::ColumnWidth(c), widths[c]);
        // Names are read from their start; every other cell is centred.
        EXPECT_EQ(model.index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            c == FrameListModel::kMessageColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    }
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
    model.Flush();
    ASSERT_EQ(model.rowCount(), 1);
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
    model.Flush();
    EXPECT_EQ(Cell(0, 6), QStringLiteral("41 42"));
    EXPECT_EQ(Cell(1, 6), QStringLiteral("AB"));
}

// What the view is told, in order: "-first,last" for rows removed, "+first,last" for rows
// inserted, "reset", "data".
class Notifications {
public:
    explicit Notifications(const QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
            [this](const QModelIndex&, int first, int last) { m_seen << QStringLiteral("-%1,%2").arg(first).arg(last); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
            [this](const QModelIndex&, int first, int last) { m_seen << QStringLiteral("+%1,%2").arg(first).arg(last); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context, [this] { m_seen << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context, [this] { m_seen << QStringLiteral("data"); });
    }
    QStringList Take() { return std::exchange(m_seen, {}); }

private:
    QObject m_context;
    QStringList m_seen;
};

TEST_F(FrameList, RowsArriveAtTheRefreshTickInOneInsertion)
{
    Notifications told(model);
    QSignalSpy newest(&model, &FrameListModel::newestRowChanged);
    ReceiveMany(500);  // ten reads
    EXPECT_EQ(model.rowCount(), 0) << "the view is told of nothing before the tick";
    ASSERT_TRUE(WaitFor([&] { return model.rowCount() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(told.Take(), QStringList{QStringLiteral("+0,499")});
    ASSERT_EQ(newest.count(), 1);
    EXPECT_EQ(newest.first().at(0).toInt(), 499);
    EXPECT_EQ(Cell(499, 0), QStringLiteral("500"));
    EXPECT_EQ(Cell(499, 4), QStringLiteral("000001f4"));

    ReceiveMany(2);
    ASSERT_TRUE(WaitFor([&] { return model.rowCount() == 502; }));
    EXPECT_EQ(told.Take(), QStringList{QStringLiteral("+500,501")}) << "only the new rows";
}

TEST_F(FrameList, TheOldestRowsLeaveInOneRemovalPerTick)
{
    ReceiveMany(10000);
    model.Flush();
    ASSERT_EQ(model.rowCount(), 10000);
    Notifications told(model);
    ReceiveMany(120);  // three reads
    // Until the tick the view keeps its rows, and the frames that left the store are still read.
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("00000001"));
    EXPECT_EQ(Cell(9999, 0), QStringLiteral("10000"));
    EXPECT_EQ(told.Take(), QStringList{});
    model.Flush();
    EXPECT_EQ(told.Take(), (QStringList{QStringLiteral("-0,119"), QStringLiteral("+9880,9999")}));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("121"));
    EXPECT_EQ(Cell(9999, 0), QStringLiteral("10120"));
}

TEST_F(FrameList, RowsWhoseStorageIsReusedBeforeTheTickLeaveAtOnce)
{
    ReceiveMany(10000);
    model.Flush();
    // 7000 frames in reads of 50 with no tick: after 6400 of them the storage of row 0 (frame 1)
    // is reused, so the view is told then; the 600 after it wait for the tick.
    ReceiveMany(7000);
    ASSERT_EQ(model.rowCount(), 10000);
    for (int row = 0; row < model.rowCount(); ++row)
        ASSERT_EQ(Cell(row, 0), QString::number(6401 + row)) << "row " << row;
}

TEST_F(FrameList, ClearingEmptiesTheRowsAndNumbersFromOneAgain)
{
    ReceiveMany(20);
    model.Flush();
    Notifications told(model);
    connection.ClearFrameList();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(told.Take(), QStringList{QStringLiteral("reset")});
    Receive(Record13(false, false, 1, {1}));
    model.Flush();
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
}

} // namespace
