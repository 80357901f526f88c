// Texts the trace tools hand to the user: rows copied as tab-separated text, the details of one
// frame, and a connection's bounded list of link events.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <string>

#include "trace/FrameDetails.h"
#include "trace/LinkEventLog.h"
#include "trace/TabText.h"

namespace {

// Compares whole output texts with literals, so a changed separator, label or blank fails a test.
// The table tests pass headers and rows straight to TabSeparatedText, the detail tests build a
// frame with MakeFrame first, and the log test overfills a LinkEventLog and reads back both ends.
// In the first table the empty last cell still keeps the tab before it, so each line has the same
// number of cells.
TEST(TabText, HeaderThenOneLinePerRow)
{
    const QString text
        = TabSeparatedText({ QStringLiteral("序号"), QStringLiteral("帧ID"), QStringLiteral("数据") },
            { { QStringLiteral("7"), QStringLiteral("000007ff"), QStringLiteral("11 22") },
                { QStringLiteral("12"), QStringLiteral("18ff0102"), QString() } });
    EXPECT_EQ(text, QStringLiteral("序号\t帧ID\t数据\n7\t000007ff\t11 22\n12\t18ff0102\t\n"));
}

TEST(TabText, TabsAndLineBreaksInACellBecomeBlanks)
{
    // Character-mode data can hold any byte; a row must stay one line of the right cell count.
    const QString text = TabSeparatedText(
        { QStringLiteral("数据") }, { { QStringLiteral("a\tb") }, { QStringLiteral("x\r\ny") } });
    // Each character is replaced by one blank, so the pair \r\n leaves two.
    EXPECT_EQ(text, QStringLiteral("数据\na b\nx  y\n"));
}

CanFrame MakeFrame(
    int32_t index, bool send, bool extended, bool remote, const uint8_t id[4], const uint8_t* data, int len)
{
    CanFrame f;
    f.nIndex = index;
    f.bSend = send;
    f.bExtended = extended;
    f.bRemote = remote;
    for (int i = 0; i < 4; ++i)
        f.byId[i] = id[i];
    f.nLen = uint8_t(len);
    for (int i = 0; i < len; ++i)
        f.byData[i] = data[i];
    return f;
}

TEST(FrameDetails, ExtendedDataFrame)
{
    const uint8_t id[4] = { 0x18, 0xFF, 0x01, 0x02 };
    const uint8_t data[8] = { 0x41, 0x42, 0x00, 0x7F, 0x20, 0xFF, 0x01, 0x02 };
    // Index 41 is shown as 42, counting from 1. The first record byte is 0x80 for extended plus
    // the length 8, and bytes without a printable character, here 00, 7F, FF, 01 and 02, appear as
    // dots while 20 stays a blank.
    EXPECT_EQ(FrameDetailText(MakeFrame(41, false, true, false, id, data, 8)),
        QStringLiteral("序号 42 · 接收 · 扩展帧 · 数据帧\n"
                       "记录 13 字节：88 18 FF 01 02 41 42 00 7F 20 FF 01 02\n"
                       "字节0：88 = 扩展 1，远程 0，长度 8\n"
                       "帧ID：18FF0102（十进制 419365122）\n"
                       "数据：41 42 00 7F 20 FF 01 02    字符：AB.. ..."));
}

TEST(FrameDetails, StandardRemoteFrameHasNoData)
{
    const uint8_t id[4] = { 0x00, 0x00, 0x01, 0x23 };
    const uint8_t data[3] = { 1, 2, 3 };
    // 0x43 is 0x40 for remote plus the length 3. The record line still shows the bytes 01 02 03
    // held in the frame, but the data line gives only the requested length.
    EXPECT_EQ(FrameDetailText(MakeFrame(0, true, false, true, id, data, 3)),
        QStringLiteral("序号 1 · 发送 · 标准帧 · 远程帧\n"
                       "记录 13 字节：43 00 00 01 23 01 02 03 00 00 00 00 00\n"
                       "字节0：43 = 扩展 0，远程 1，长度 3\n"
                       "帧ID：00000123（十进制 291）\n"
                       "数据：无（远程帧请求 3 字节）"));
}

TEST(LinkEventLog, KeepsTheNewestAndCountsAll)
{
    LinkEventLog log;
    // Five more than fit, so e0 to e4 are dropped and e5 becomes the oldest.
    const size_t added = LinkEventLog::kCapacity + 5;
    for (size_t i = 0; i < added; ++i)
        log.Add({ int64_t(i) * 1000, QStringLiteral("e%1").arg(i),
            i + 1 == added ? QStringLiteral("why") : QString() });
    EXPECT_EQ(log.Size(), LinkEventLog::kCapacity);
    EXPECT_EQ(log.TotalAdded(), added);
    EXPECT_EQ(log.At(0).state, QStringLiteral("e5")) << "the oldest made room";
    EXPECT_EQ(log.At(log.Size() - 1).Text(), QStringLiteral("e%1: why").arg(added - 1));
    // The numbers 203 and 204 hold for a capacity of 200 and must change with kCapacity. The time
    // of day is matched by shape alone, and an event without a reason has no colon after its
    // state.
    const QRegularExpression recent(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  e203\\n\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  e204: why$"));
    EXPECT_TRUE(recent.match(log.Recent(2)).hasMatch()) << log.Recent(2).toStdString();
}

} // namespace
