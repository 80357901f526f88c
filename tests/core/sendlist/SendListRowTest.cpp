// Send-list rows: what a row sends (the window's own text rules), why a cell is bad, and the CSV
// and sidecar forms of a list.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "channel/CanCodec.h"
#include "persist/SaveData.h"
#include "sendlist/SendListCsv.h"
#include "sendlist/SendListJson.h"
#include "sendlist/SendListRow.h"

namespace {

SendListRow Row(const char* id, const char* data, int period = 10, int count = 0)
{
    SendListRow r;
    r.name = QStringLiteral("r");
    r.idText = QString::fromUtf8(id);
    r.dataText = QString::fromUtf8(data);
    r.periodMs = period;
    r.count = count;
    return r;
}

// The records the window's own send produces for the same texts.
std::vector<CanFrame> WindowFrames(const SendListRow& r)
{
    FrameCtrlData f {};
    f.FrameType = r.extended;
    f.FrameGeshi = r.remote;
    CommitSendFieldsTo(f, r.idText, r.dataText, true);
    std::vector<uint8_t> buffer;
    std::vector<CanFrame> frames;
    EncodeSendFields(f, false, buffer, [&](const CanFrame& frame) { frames.push_back(frame); });
    return frames;
}

std::string Bytes(const std::vector<CanFrame>& frames)
{
    std::string out;
    for (const CanFrame& f : frames) {
        uint8_t rec[kRecordSize];
        EncodeRecord(f, rec);
        for (uint8_t b : rec)
            out += QString::asprintf("%02x", b).toStdString();
        out += ' ';
    }
    return out;
}

struct FramesCase {
    std::string name;
    const char* id;
    const char* data;
    bool extended, remote;
    std::string records;
};

void PrintTo(const FramesCase& c, std::ostream* os)
{
    *os << c.name;
}

class RowFrames : public ::testing::TestWithParam<FramesCase> {};

TEST_P(RowFrames, AreTheWindowsRecords)
{
    const FramesCase& c = GetParam();
    SendListRow r = Row(c.id, c.data);
    r.extended = c.extended;
    r.remote = c.remote;
    const std::vector<CanFrame> frames = SendListRowFrames(r);
    EXPECT_EQ(Bytes(frames), c.records);
    EXPECT_EQ(Bytes(frames), Bytes(WindowFrames(r)));
    for (const CanFrame& f : frames)
        EXPECT_EQ(f.bSend, 1);
}

const FramesCase kFrames[] = {
    {"ShortIdRightAligned", "123", "01 02 03", false, false, "03000012300102030000000000 "},
    {"ExtendedRemote", "18FF0102", "AA BB", true, true, "c218ff0102aabb000000000000 "},
    {"OddDigitsPadded", "7ff", "a b c", false, false, "0200007ff0abc0000000000000 "},
    {"NineBytesTwoRecords", "1", "0102030405060708 09", false, false,
     "08000000100102030405060708 01000000100900000000000000 "},
    {"FullStopCountsAsZero", "1", "12.34", false, false, "03000000101203400000000000 "},
};

INSTANTIATE_TEST_SUITE_P(Texts, RowFrames, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return info.param.name; });

struct BadCase {
    std::string name;
    SendListRow row;
    bool idBad, dataBad, periodBad, countBad;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadCells : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCells, AreNamedAndSendNothing)
{
    const BadCase& c = GetParam();
    const SendListRowCheck check = CheckSendListRow(c.row);
    EXPECT_EQ(!check.id.isEmpty(), c.idBad) << check.Summary().toStdString();
    EXPECT_EQ(!check.data.isEmpty(), c.dataBad) << check.Summary().toStdString();
    EXPECT_EQ(!check.period.isEmpty(), c.periodBad);
    EXPECT_EQ(!check.count.isEmpty(), c.countBad);
    EXPECT_EQ(SendListRowFrames(c.row).empty(), !check.Ok());
}

const BadCase kBad[] = {
    {"Good", Row("123", "01 02"), false, false, false, false},
    {"EmptyIdIsZero", Row("", "01"), false, false, false, false},
    {"IdLetterG", Row("12G", "01"), true, false, false, false},
    {"IdNineCharacters", Row("123456789", "01"), true, false, false, false},
    {"DataNonHex", Row("1", "01 zz"), false, true, false, false},
    {"DataEmpty", Row("1", "  "), false, true, false, false},
    {"DataTooLong", Row("1", std::string(1001, '1').c_str()), false, true, false, false},
    {"PeriodTooLarge", Row("1", "01", 100001), false, false, true, false},
    {"NegativeCount", Row("1", "01", 10, -1), false, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cells, BadCells, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return info.param.name; });

std::vector<SendListRow> SampleRows()
{
    SendListRow a = Row("123", "01 02 03", 10, 5);
    a.name = QStringLiteral("唤醒, \"first\"");
    SendListRow b = Row("18FF0102", "AA BB CC DD EE FF 00 11 22", 0, 0);
    b.extended = b.remote = true;
    b.enabled = false;
    b.name = QStringLiteral(" spaced ");
    SendListRow c = Row("7ff", "0", 100000, 2147483647);
    c.name.clear();
    return {a, b, c};
}

TEST(SendListCsv, RoundTripKeepsEveryRow)
{
    const QByteArray csv = SendListToCsv(SampleRows());
    EXPECT_TRUE(csv.startsWith("enabled,name,type,format,id,data,period_ms,count\r\n"));
    EXPECT_TRUE(csv.contains("\"唤醒, \"\"first\"\"\""));
    const SendListCsvResult back = SendListFromCsv(csv);
    EXPECT_TRUE(back.errors.empty());
    EXPECT_EQ(back.rows, SampleRows());
}

struct CsvLineCase {
    std::string name;
    const char* line;
    bool good;
};

void PrintTo(const CsvLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class CsvLines : public ::testing::TestWithParam<CsvLineCase> {};

TEST_P(CsvLines, BadLineIsReportedWithItsNumberAndSkipped)
{
    const CsvLineCase& c = GetParam();
    QByteArray text = "enabled,name,type,format,id,data,period_ms,count\n"
                      "1,before,data,standard,1,01,10,0\n";
    text += c.line;
    text += "\n1,after,data,standard,2,02,10,0\n";
    const SendListCsvResult r = SendListFromCsv(text);
    ASSERT_EQ(r.rows.size(), c.good ? 3u : 2u);
    EXPECT_EQ(r.rows.front().name, QStringLiteral("before"));
    EXPECT_EQ(r.rows.back().name, QStringLiteral("after"));
    if (c.good) {
        EXPECT_TRUE(r.errors.empty());
    } else {
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].line, 3);
        EXPECT_FALSE(r.errors[0].reason.isEmpty());
    }
}

const CsvLineCase kLines[] = {
    {"Good", "0,x,remote,extended,18ff0102,01 02,0,3", true},
    {"GoodUpperCaseAndSpaces", " 1 , x , DATA , Standard , 7ff , 01 , 5 , 1 ", true},
    {"TooFewFields", "1,x,data,standard,1,01,10", false},
    {"TooManyFields", "1,x,data,standard,1,01,10,0,9", false},
    {"EnabledNotAFlag", "yes,x,data,standard,1,01,10,0", false},
    {"TypeUnknown", "1,x,error,standard,1,01,10,0", false},
    {"FormatUnknown", "1,x,data,long,1,01,10,0", false},
    {"IdNotHex", "1,x,data,standard,xyz,01,10,0", false},
    {"DataEmpty", "1,x,data,standard,1,,10,0", false},
    {"PeriodNotANumber", "1,x,data,standard,1,01,ten,0", false},
    {"PeriodOutOfRange", "1,x,data,standard,1,01,-5,0", false},
    {"CountNotANumber", "1,x,data,standard,1,01,10,1.5", false},
    {"QuoteLeftOpen", "1,\"x,data,standard,1,01,10,0", false},
};

INSTANTIATE_TEST_SUITE_P(Lines, CsvLines, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return info.param.name; });

TEST(SendListCsv, WrongHeaderReadsNothing)
{
    for (const char* text : {"", "1,x,data,standard,1,01,10,0\n", "enabled,name,id,data\n1,x,1,01\n"}) {
        SCOPED_TRACE(text);
        const SendListCsvResult r = SendListFromCsv(text);
        EXPECT_TRUE(r.rows.empty());
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].line, 1);
    }
}

TEST(SendListJson, RoundTripThroughTheDocumentKeepsOtherKeys)
{
    SendList list;
    list.rows = SampleRows();
    list.rows[0].idText = QStringLiteral("12G"); // a bad cell is kept as typed
    list.sequence = true;
    list.loops = 0;
    QJsonObject window {{QStringLiteral("busBitRate"), 250000}};
    SendListToJson(list, window);
    const QByteArray text = QJsonDocument(window).toJson();
    const QJsonObject back = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(back.value(QStringLiteral("busBitRate")).toInt(), 250000);
    EXPECT_EQ(SendListFromJson(back), list);

    SendListToJson(SendList {}, window);
    EXPECT_FALSE(window.contains(QLatin1String(kSendListKey))) << "an empty list leaves no key";
}

TEST(SendListJson, UnusableValuesMeanDefaults)
{
    const QJsonObject window = QJsonDocument::fromJson(R"({"sendList": {"mode": 3, "loops": -2,
        "rows": [7, {"id": "1", "data": "01", "periodMs": 200000, "count": "x", "enabled": "no"}]}})").object();
    const SendList list = SendListFromJson(window);
    EXPECT_FALSE(list.sequence);
    EXPECT_EQ(list.loops, 1);
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].periodMs, 0);
    EXPECT_EQ(list.rows[0].count, 0);
    EXPECT_TRUE(list.rows[0].enabled);
    EXPECT_EQ(list.rows[0].idText, QStringLiteral("1"));
    EXPECT_TRUE(SendListFromJson(QJsonObject {}).rows.empty());
}

} // namespace
