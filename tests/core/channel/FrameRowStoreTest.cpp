// The frame rows: cell texts, the hexadecimal mode kept per row, the 10000-row cap with the oldest
// rows leaving first, the rows that left readable until their storage is reused, clearing.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "channel/FrameRowStore.h"
#include "channel/FrameText.h"

namespace {

// Builds a frame by hand. id must hold at least four bytes, since the loop reads id[0] to id[3]
// unchecked, and data no more than byData has room for.
CanFrame Frame(int index, bool send, bool ext, bool remote, std::vector<uint8_t> id, std::vector<uint8_t> data)
{
    CanFrame f;
    f.nIndex = index;
    f.bSend = send;
    f.bExtended = ext;
    f.bRemote = remote;
    for (size_t i = 0; i < 4; ++i)
        f.byId[i] = id[i];
    f.nLen = uint8_t(data.size());
    for (size_t i = 0; i < data.size(); ++i)
        f.byData[i] = data[i];
    return f;
}

struct CellCase {
    const char* name;
    CanFrame frame;
    bool hexMode;
    // The order is row number (nIndex + 1), direction, identifier width, frame format, identifier,
    // length and data.
    std::vector<QString> cells;  // columns 0 to 6
};

class FrameCellsTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(FrameCellsTest, AllSevenCells)
{
    const CellCase& c = GetParam();
    FrameRowStore store;
    store.Append(c.frame, c.hexMode);
    ASSERT_EQ(c.cells.size(), size_t(FrameRowStore::kColumns));
    for (int col = 0; col < FrameRowStore::kColumns; ++col) {
        SCOPED_TRACE(col);
        // The same text must come from the stored row and straight from the frame, so storing a
        // frame loses nothing that a cell shows.
        EXPECT_EQ(store.CellText(0, col), c.cells[size_t(col)]);
        EXPECT_EQ(FrameRowStore::FormatCell(c.frame, c.hexMode, col), c.cells[size_t(col)]);
    }
}

// The strings are UTF-8: byte 0xE9 in character mode is é, which the table spells as the two bytes
// C3 A9.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A remote row shows 18 hyphens in place of data while its length cell still says 3. In character
// mode 0x41 0x00 0x42 gives only A, though the length is 3. Index 2147483646 is the largest whose
// displayed number, 2147483647, still fits an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameCellsTest,
    ::testing::Values(
        CellCase{"ReceivedExtendedHex",
                 Frame(0, false, true, false, {0x00, 0x00, 0x07, 0xFF}, {0x11, 0x22, 0x33}),
                 true,
                 {U("1"), U("接收"), U("扩展帧"), U("数据帧"), U("000007ff"), U("3"), U("11 22 33")}},
        CellCase{"SentStandardSingleByte",
                 Frame(41, true, false, false, {0xAB, 0xCD, 0xEF, 0x01}, {0x0A}),
                 true,
                 {U("42"), U("发送"), U("标准帧"), U("数据帧"), U("abcdef01"), U("1"), U("0a")}},
        CellCase{"RemoteShowsHyphens",
                 Frame(9, false, false, true, {0, 0, 0, 0x10}, {1, 2, 3}),
                 true,
                 {U("10"), U("接收"), U("标准帧"), U("远程帧"), U("00000010"), U("3"), U("------------------")}},
        CellCase{"CharacterModeStopsAtZero",
                 Frame(0, false, false, false, {0, 0, 0, 1}, {0x41, 0x00, 0x42}),
                 false,
                 {U("1"), U("接收"), U("标准帧"), U("数据帧"), U("00000001"), U("3"), U("A")}},
        CellCase{"CharacterModeHighBytesAreLatin1",
                 Frame(0, false, false, false, {0, 0, 0, 1}, {0x41, 0x42, 0xE9}),
                 false,
                 {U("1"), U("接收"), U("标准帧"), U("数据帧"), U("00000001"), U("3"), U("AB\xC3\xA9")}},
        CellCase{"NoDataEmptyCell",
                 Frame(0, true, true, false, {1, 2, 3, 4}, {}),
                 true,
                 {U("1"), U("发送"), U("扩展帧"), U("数据帧"), U("01020304"), U("0"), QString()}},
        CellCase{"EightBytesHex",
                 Frame(2147483646, false, false, false, {0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 0xFF}),
                 true,
                 {U("2147483647"), U("接收"), U("标准帧"), U("数据帧"), U("00000000"), U("8"),
                  U("01 02 03 04 05 06 07 ff")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameRowStore, OutOfRangeCellsAreEmpty)
{
    FrameRowStore store;
    store.Append(Frame(0, false, false, false, {0, 0, 0, 1}, {1}), true);
    // With one row and seven columns, each pair lies just one step outside the valid cells. Row -1
    // is empty here because no row has left yet.
    for (auto [row, col] : std::initializer_list<std::pair<int, int>>{{-1, 0}, {1, 0}, {0, -1}, {0, 7}})
        EXPECT_TRUE(store.CellText(row, col).isEmpty()) << row << "," << col;
}

TEST(FrameRowStore, EachRowKeepsTheModeItArrivedWith)
{
    FrameRowStore store;
    const CanFrame f = Frame(0, false, false, false, {0, 0, 0, 1}, {0x41, 0x42});
    store.Append(f, true);
    store.Append(f, false);
    EXPECT_EQ(store.CellText(0, kColData), QStringLiteral("41 42"));
    EXPECT_EQ(store.CellText(1, kColData), QStringLiteral("AB"));
}

// Row k carries number k + 1 and data byte k % 256: what a row holds tells which frame it is.
void AppendNumbered(FrameRowStore& store, int from, int to)
{
    // to is excluded, so a later call can start at the previous end, as 12345 to 12400 follows 0
    // to 12345.
    for (int k = from; k < to; ++k)
        store.Append(Frame(k, false, false, false, {0, 0, 0, 1}, {uint8_t(k)}), true);
}

struct OverflowCase {
    const char* name;
    int appended;
    int firstKept;  // number of the oldest row kept
    int left;       // rows that left but are still readable
};

class StoreOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(StoreOverflow, TheOldestRowsLeaveFirstAndStayReadableAWhile)
{
    const OverflowCase& c = GetParam();
    FrameRowStore store;
    AppendNumbered(store, 0, c.appended);
    ASSERT_EQ(store.Count(), std::min(c.appended, 10000));
    ASSERT_EQ(store.Left(), c.left);
    EXPECT_EQ(store.EndSerial(), uint64_t(c.appended));
    // Serials start at 0 and numbers at 1: row number 2 has serial 1.
    EXPECT_EQ(store.FirstSerial(), uint64_t(c.firstKept - 1));
    // Every readable row, from the oldest that left to the newest, in order.
    for (int row = -c.left; row < store.Count(); ++row) {
        // Row -1 is the row that left last. With 10001 appended, firstKept is 2, so row -1 must
        // show number 1 and row 9999 number 10001.
        const int number = c.firstKept + row;
        ASSERT_EQ(store.CellText(row, kColIndex), QString::number(number)) << "row " << row;
        // The byte comes from k = number - 1: number 258 gives 257 % 256, shown as 01.
        ASSERT_EQ(store.CellText(row, kColData), QString::asprintf("%02x", (number - 1) % 256)) << "row " << row;
    }
    EXPECT_TRUE(store.CellText(-c.left - 1, kColIndex).isEmpty());
    EXPECT_TRUE(store.CellText(store.Count(), kColIndex).isEmpty());
    EXPECT_LE(store.MemoryBytes(), size_t(1) << 20) << "a full store stays well under 1 MiB";
}

// Kept and left rows together come to at most 16384. At 16384 appended, all 6384 rows that left
// are still readable; one more takes the place of number 1, so firstKept moves to 6386 while left
// stays 6384. For 123457 the oldest kept is 123457 - 10000 + 1 = 113458.
INSTANTIATE_TEST_SUITE_P(
    Sizes, StoreOverflow,
    ::testing::Values(OverflowCase{"not_full", 300, 1, 0}, OverflowCase{"just_full", 10000, 1, 0},
                      OverflowCase{"one_more", 10001, 2, 1}, OverflowCase{"storage_just_used_up", 16384, 6385, 6384},
                      OverflowCase{"storage_reused", 16385, 6386, 6384},
                      OverflowCase{"many_times_round", 123457, 113458, 6384}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameRowStore, AppendTellsWhenTheOldestRowLeft)
{
    FrameRowStore store;
    CanFrame f = Frame(0, false, false, false, {0, 0, 0, 1}, {1});
    // Filling up to the cap pushes nothing out, so these calls return false; the two after the
    // loop each push one row out and return true.
    for (int i = 0; i < FrameRowStore::kCapacity; ++i)
        ASSERT_FALSE(store.Append(f, true)) << i;
    EXPECT_TRUE(store.Append(f, true));
    EXPECT_TRUE(store.Append(f, true));
    EXPECT_EQ(store.Count(), 10000);
}

TEST(FrameRowStore, KeptRowsAreACompactCopyWithTheirSerials)
{
    FrameRowStore store;
    AppendNumbered(store, 0, 12345);
    // Of the 12345 rows, the 2345 that left are not copied, so Left is 0, while the serials still
    // run from 2345 up to, not including, 12345.
    const FrameRowStore kept = store.KeptRows();
    EXPECT_EQ(kept.Count(), 10000);
    EXPECT_EQ(kept.Left(), 0);
    EXPECT_EQ(kept.FirstSerial(), store.FirstSerial());
    EXPECT_EQ(kept.EndSerial(), store.EndSerial());
    EXPECT_EQ(kept.CellText(0, kColIndex), QStringLiteral("2346"));
    EXPECT_EQ(kept.CellText(9999, kColIndex), QStringLiteral("12345"));
    EXPECT_LE(kept.MemoryBytes(), size_t(10000 * 32 + 64));

    // The store goes on; the copy stays.
    AppendNumbered(store, 12345, 12400);
    // 55 more rows move the store's oldest number to 12400 - 10000 + 1 = 2401; the copy must not
    // share storage with it.
    EXPECT_EQ(store.CellText(0, kColIndex), QStringLiteral("2401"));
    EXPECT_EQ(kept.CellText(0, kColIndex), QStringLiteral("2346"));
}

TEST(FrameRowStore, ClearEmptiesAndKeepsStorage)
{
    FrameRowStore store;
    for (int i = 0; i < 300; ++i)
        store.Append(Frame(i, true, false, false, {0, 0, 0, 1}, {1}), true);
    const size_t reserved = store.MemoryBytes();
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.Left(), 0) << "rows cleared are not readable either";
    EXPECT_TRUE(store.CellText(-1, kColIndex).isEmpty());
    // Serials 0 to 299 are used up, so the next row gets 300 and no old serial is given out a
    // second time.
    EXPECT_EQ(store.FirstSerial(), 300u) << "the serials go on";
    EXPECT_EQ(store.MemoryBytes(), reserved);
    store.Append(Frame(0, true, false, false, {0, 0, 0, 1}, {1}), true);
    // The number comes from the frame's nIndex, 0 here, not from the serial, which is 300.
    EXPECT_EQ(store.CellText(0, kColIndex), QStringLiteral("1"));
}

TEST(FrameText, LogLineIsIdentifierTypeFormatData)
{
    char line[kLogLineTextMax];
    // Without data the line still ends in the space after the frame format. In character mode each
    // 0xFF becomes ÿ, which takes two bytes in UTF-8, so eight data bytes fill 16 bytes of line.
    struct {
        CanFrame frame;
        bool hex;
        const char* expected;
    } cases[] = {
        {Frame(0, false, true, false, {0x18, 0xFF, 0x01, 0x02}, {1, 2, 3, 4, 5, 6, 7, 8}), true,
         "18ff0102 扩展帧 数据帧 01 02 03 04 05 06 07 08"},
        {Frame(0, false, false, true, {0, 0, 0, 0x10}, {1}), true, "00000010 标准帧 远程帧 ------------------"},
        {Frame(0, false, false, false, {0, 0, 0, 0x10}, {}), true, "00000010 标准帧 数据帧 "},
        {Frame(0, false, false, false, {0, 0, 0, 0x10}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), false,
         "00000010 标准帧 数据帧 ÿÿÿÿÿÿÿÿ"},
    };
    for (const auto& c : cases) {
        const int n = FormatLogLineUtf8(c.frame, c.hex, line);
        EXPECT_EQ(std::string(line, size_t(n)), c.expected);
    }
}

}  // namespace
