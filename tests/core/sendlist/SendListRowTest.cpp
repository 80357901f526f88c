// Send-list rows: the frame a row sends, why a cell is bad, and the CSV and sidecar forms of a
// list, of this version and of earlier ones.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "channel/CanCodec.h"
#include "sendlist/SendListCsv.h"
#include "sendlist/SendListJson.h"
#include "sendlist/SendListRow.h"

namespace {

// The defaults give a good period and an endless count, so a case states only the cells it is
// about. The flags stay as SendListRow sets them: enabled, standard and data.
SendListRow Row(const char* id, const char* data, const char* period = "10", const char* count = "0")
{
    SendListRow r;
    r.name = QStringLiteral("r");
    r.idText = QString::fromUtf8(id);
    r.dataText = QString::fromUtf8(data);
    r.periodText = QString::fromUtf8(period);
    r.countText = QString::fromUtf8(count);
    return r;
}

// Takes the row by value and returns the changed copy, so that the helpers can be nested, as in
// Remote(Extended(Row(...)), 3).
SendListRow Extended(SendListRow r)
{
    r.extended = true;
    return r;
}

// Only a remote row needs its length set, since it has no data to count. A data row takes its
// length from its data cell: "AA,BB" is 2.
SendListRow Remote(SendListRow r, int length)
{
    r.remote = true;
    r.length = length;
    return r;
}

// Encodes the frame as it goes on the wire and prints two lower-case digits per byte, so expected
// records must be 26 characters in lower case.
std::string RecordHex(const CanFrame& f)
{
    uint8_t rec[kRecordSize];
    EncodeRecord(f, rec);
    std::string out;
    for (uint8_t b : rec)
        out += QString::asprintf("%02x", b).toStdString();
    return out;
}

// A row and the record it must become.
struct FrameCase {
    std::string name;
    SendListRow row;
    std::string record;  // the 13 bytes on the wire, worked out by hand
};

// Lets GoogleTest name the case in a failure instead of dumping the bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class RowFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RowFrame, IsTheRecordOnTheWire)
{
    const FrameCase& c = GetParam();
    const SendListRowCheck check = CheckSendListRow(c.row);
    // Stops here on a bad row, so that the frame is compared only when the check has accepted its
    // cells.
    ASSERT_TRUE(check.Ok()) << check.Summary().toStdString();
    EXPECT_EQ(RecordHex(check.frame), c.record);
    // The check also marks the frame as one that is sent, a flag that the record does not show.
    EXPECT_EQ(check.frame.bSend, 1);
}

// In LargestExtended the first byte is 0x80 + 2 = 82, then comes the identifier 1fffffff, then
// aabb filled up with zeros to eight bytes. In RemoteHasALengthAndNoData it is 0x80 + 0x40 + 3 =
// c3. Data left in a remote row changes neither its length nor its data bytes.
const FrameCase kFrames[] = {
    // Byte 0: bit 7 extended, bit 6 remote, bits 3-0 length; bytes 1-4 identifier; 5-12 data.
    {"IdentifierIsANumberNotPadded", Row("123", "01 02 03"), "03000001230102030000000000"},
    {"HexPrefixAndLeadingZeros", Row(" 0x000007ff ", "0102030405060708"), "08000007ff0102030405060708"},
    {"EmptyDataIsAFrameOfLengthZero", Row("100", ""), "00000001000000000000000000"},
    {"LargestExtended", Extended(Row("1FFFFFFF", "AA,BB")), "821fffffffaabb000000000000"},
    {"RemoteHasALengthAndNoData", Remote(Extended(Row("18FF0102", "")), 3), "c318ff01020000000000000000"},
    {"RemoteIgnoresLeftOverData", Remote(Row("7FF", "11 22"), 8), "48000007ff0000000000000000"},
    {"RemoteOfLengthZero", Remote(Row("1", ""), 0), "40000000010000000000000000"},
};

INSTANTIATE_TEST_SUITE_P(Rows, RowFrame, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return info.param.name; });

// A row and the cells that must be refused, one letter for each.
struct CellCase {
    std::string name;
    SendListRow row;
    std::string bad;  // the cells with a reason: i(d), d(ata), l(ength), p(eriod), c(ount)
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

class RowCells : public ::testing::TestWithParam<CellCase> {};

// A cell is bad when its reason is not empty. The letters are gathered in the fixed order i, d, l,
// p, c, so the expected strings must use that order too.
TEST_P(RowCells, BadOnesAreNamedAndTheRowIsNotSendable)
{
    const CellCase& c = GetParam();
    const SendListRowCheck check = CheckSendListRow(c.row);
    std::string bad;
    if (!check.id.isEmpty())
        bad += 'i';
    if (!check.data.isEmpty())
        bad += 'd';
    if (!check.length.isEmpty())
        bad += 'l';
    if (!check.period.isEmpty())
        bad += 'p';
    if (!check.count.isEmpty())
        bad += 'c';
    EXPECT_EQ(bad, c.bad) << check.Summary().toStdString();
    // Ok() must agree with the reasons: true exactly when no cell has one.
    EXPECT_EQ(check.Ok(), c.bad.empty());
}

// Most cases stand in pairs on both sides of a limit: 7FF for a standard identifier, 1FFFFFFF for
// an extended one, eight data bytes, a period of 100000 and a count of 2147483647, the largest
// 32-bit signed value. "012345678" passes because leading zeros are not counted as digits.
// EverythingBad has no 'l', since the length cell of a data row is not judged.
const CellCase kCells[] = {
    {"Good", Row("123", "01 02"), ""},
    {"IdLeadingZerosBeyondEightDigits", Extended(Row("012345678", "01")), ""},
    {"IdNineDigits", Extended(Row("123456789", "01")), "i"},
    {"IdStandardAbove7FF", Row("800", "01"), "i"},
    {"Id800IsExtended", Extended(Row("800", "01")), ""},
    {"IdExtendedAbove1FFFFFFF", Extended(Row("20000000", "01")), "i"},
    {"IdEmpty", Row("", "01"), "i"},
    {"IdTwoNumbers", Row("12 34", "01"), "i"},
    {"IdRange", Row("100-1FF", "01"), "i"},
    {"IdLetterG", Row("12G", "01"), "i"},
    {"IdFullStop", Row("1.0", "01"), "i"},
    {"IdPrefixWithoutDigits", Row("0x", "01"), "i"},
    {"DataOddDigits", Row("1", "01 2"), "d"},
    {"DataThreeDigits", Row("1", "123"), "d"},
    {"DataNineBytes", Row("1", "01 02 03 04 05 06 07 08 09"), "d"},
    {"DataNonHex", Row("1", "01 zz"), "d"},
    {"DataFullStop", Row("1", "12.34"), "d"},
    {"DataBlankOnly", Row("1", "   "), ""},
    {"RemoteDataIsNotJudged", Remote(Row("1", "zz"), 2), ""},
    {"RemoteLengthNine", Remote(Row("1", ""), 9), "l"},
    {"RemoteLengthNegative", Remote(Row("1", ""), -1), "l"},
    {"PeriodFraction", Row("1", "01", "0.5"), "p"},
    {"PeriodTooLarge", Row("1", "01", "100001"), "p"},
    {"PeriodLargest", Row("1", "01", "100000"), ""},
    {"PeriodNegative", Row("1", "01", "-1"), "p"},
    {"PeriodEmpty", Row("1", "01", ""), "p"},
    {"PeriodWithBlanks", Row("1", "01", " 20 "), ""},
    {"CountFraction", Row("1", "01", "10", "1.5"), "c"},
    {"CountNegative", Row("1", "01", "10", "-1"), "c"},
    {"CountLargest", Row("1", "01", "10", "2147483647"), ""},
    {"CountTooLarge", Row("1", "01", "10", "2147483648"), "c"},
    {"EverythingBad", Row("", "0", "x", "y"), "idpc"},
};

INSTANTIATE_TEST_SUITE_P(Cells, RowCells, ::testing::ValuesIn(kCells),
                         [](const auto& info) { return info.param.name; });

// Blanks around a number are ignored, before it as well as after it.
TEST(SendListRowCheck, ReadsPeriodAndCount)
{
    const SendListRowCheck check = CheckSendListRow(Row("1", "01", " 250", "7 "));
    ASSERT_TRUE(check.Ok());
    EXPECT_EQ(check.periodMs, 250);
    EXPECT_EQ(check.sendCount, 7);
}

// Rows that are hard to store and good to send: between them they have a name with a comma and
// quotes, one with outer blanks and an empty one, a disabled remote row, and the largest period
// and count. The CSV and the JSON round trip both use them.
std::vector<SendListRow> SampleRows()
{
    SendListRow a = Row("123", "01 02 03", "10", "5");
    // The comma and the quotes force the CSV writer to quote the field, and the Chinese text
    // checks the encoding.
    a.name = QStringLiteral("唤醒, \"first\"");
    SendListRow b = Remote(Extended(Row("18FF0102", "", "0", "0")), 8);
    b.enabled = false;
    // The outer blanks belong to the name and must survive the round trip.
    b.name = QStringLiteral(" spaced ");
    SendListRow c = Row("7ff", "", "100000", "2147483647");
    c.name.clear();
    return {a, b, c};
}

// The length column is filled for both kinds of row: 2 is counted from the data "01 02", while 3
// comes from the length of the remote row, whose data column stays empty.
TEST(SendListCsv, ExportWritesTheWindowsTypeAndFormatAndTheLength)
{
    SendListRow data = Extended(Row("18FF0102", "01 02"));
    data.name = QStringLiteral("x");
    SendListRow remote = Remote(Row("7FF", ""), 3);
    remote.name = QStringLiteral("y");
    remote.enabled = false;
    EXPECT_EQ(SendListToCsv({data, remote}).toStdString(),
              "enabled,name,type,format,id,length,data,period_ms,count\r\n"
              "1,x,extended,data,18FF0102,2,01 02,10,0\r\n"
              "0,y,standard,remote,7FF,3,,10,0\r\n");
}

TEST(SendListCsv, RoundTripKeepsEveryRow)
{
    const QByteArray csv = SendListToCsv(SampleRows());
    // A quoted field doubles each quote inside it, so "first" with its quotes becomes ""first""
    // within the outer pair.
    EXPECT_TRUE(csv.contains("\"唤醒, \"\"first\"\"\""));
    const SendListCsvResult back = SendListFromCsv(csv);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list of errors.
    EXPECT_TRUE(back.errors.empty()) << back.errors.front().reason.toStdString();
    EXPECT_EQ(back.rows, SampleRows());
}

// One line of a file, without its line end, and whether it must be read.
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

// Puts the line between two good ones, which must both be read whatever happens to it: a bad line
// costs itself and nothing else.
TEST_P(CsvLines, BadLineIsReportedWithItsNumberAndSkipped)
{
    const CsvLineCase& c = GetParam();
    // These lines end in a bare line feed, while the export writes carriage return and line feed;
    // the reader has to accept both.
    QByteArray text = "enabled,name,type,format,id,length,data,period_ms,count\n"
                      "1,before,standard,data,1,1,01,10,0\n";
    text += c.line;
    // This line leaves its length empty, which a data row may do. It also shows that an open
    // quote, as in QuoteLeftOpen, does not swallow the line after it.
    text += "\n1,after,standard,data,2,,02,10,0\n";
    const SendListCsvResult r = SendListFromCsv(text);
    ASSERT_EQ(r.rows.size(), c.good ? 3u : 2u);
    EXPECT_EQ(r.rows.front().name, QStringLiteral("before"));
    EXPECT_EQ(r.rows.back().name, QStringLiteral("after"));
    if (c.good) {
        EXPECT_TRUE(r.errors.empty()) << r.errors.front().reason.toStdString();
    } else {
        ASSERT_EQ(r.errors.size(), 1u);
        // Lines are counted from 1 with the header included: the header is 1, "before" is 2 and
        // the line under test is 3.
        EXPECT_EQ(r.errors[0].line, 3);
        EXPECT_FALSE(r.errors[0].reason.isEmpty());
    }
}

// Type and format may come in either order, but there must be one of each: "remote,extended" is
// read, "standard,extended" is not. Words are taken in any case and with blanks around them. A
// length may be empty, but if given it must match the data, so 3 for "01 02" is refused.
const CsvLineCase kLines[] = {
    {"Good", "0,x,extended,data,18ff0102,2,01 02,0,3", true},
    {"GoodUpperCaseAndSpaces", " 1 , x , Standard , DATA , 7ff , 1 , 01 , 5 , 1 ", true},
    {"GoodLengthLeftEmpty", "1,x,standard,data,1,,01 02,10,0", true},
    {"GoodFrameOfLengthZero", "1,x,standard,data,1,0,,10,0", true},
    {"GoodRemoteWithLength", "1,x,extended,remote,18ff0102,8,,10,0", true},
    {"GoodWordsOfEarlierVersions", "1,x,remote,extended,18ff0102,8,,10,0", true},
    {"TooFewFields", "1,x,standard,data,1,1,01,10", false},
    {"TooManyFields", "1,x,standard,data,1,1,01,10,0,9", false},
    {"EnabledNotAFlag", "yes,x,standard,data,1,1,01,10,0", false},
    {"TypeUnknown", "1,x,long,data,1,1,01,10,0", false},
    {"FormatUnknown", "1,x,standard,error,1,1,01,10,0", false},
    {"TypeAndFormatBothTypes", "1,x,standard,extended,1,1,01,10,0", false},
    {"IdNotHex", "1,x,standard,data,xyz,1,01,10,0", false},
    {"IdStandardAbove7FF", "1,x,standard,data,800,1,01,10,0", false},
    {"DataNineBytes", "1,x,standard,data,1,9,01 02 03 04 05 06 07 08 09,10,0", false},
    {"DataOddDigits", "1,x,standard,data,1,2,01 2,10,0", false},
    {"LengthNotThatOfTheData", "1,x,standard,data,1,3,01 02,10,0", false},
    {"RemoteWithData", "1,x,standard,remote,1,2,01 02,10,0", false},
    {"RemoteLengthNine", "1,x,standard,remote,1,9,,10,0", false},
    {"PeriodFraction", "1,x,standard,data,1,1,01,0.5,0", false},
    {"PeriodOutOfRange", "1,x,standard,data,1,1,01,-5,0", false},
    {"CountNotANumber", "1,x,standard,data,1,1,01,10,1.5", false},
    {"QuoteLeftOpen", "1,\"x,standard,data,1,1,01,10,0", false},
};

INSTANTIATE_TEST_SUITE_P(Lines, CsvLines, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return info.param.name; });

// The header decides which columns there are, while the order of the type and format words is
// settled line by line: the third row uses the newer order under the older header.
TEST(SendListCsv, FilesOfEarlierVersionsStillImport)
{
    // No length column, and type / format with the words the other way round.
    const SendListCsvResult r = SendListFromCsv("enabled,name,type,format,id,data,period_ms,count\r\n"
                                                "1,wake,data,standard,123,01 02 03,10,5\r\n"
                                                "0,ask,remote,extended,18FF0102,00 00 00,0,1\r\n"
                                                "1,new words,standard,data,7FF,,20,0\r\n");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().reason.toStdString();
    SendListRow wake = Row("123", "01 02 03", "10", "5");
    wake.name = QStringLiteral("wake");
    SendListRow ask = Remote(Extended(Row("18FF0102", "", "0", "1")), 3);  // its data gave the length
    ask.name = QStringLiteral("ask");
    ask.enabled = false;
    SendListRow empty = Row("7FF", "", "20", "0");
    empty.name = QStringLiteral("new words");
    EXPECT_EQ(r.rows, (std::vector<SendListRow> {wake, ask, empty}));
}

TEST(SendListCsv, WrongHeaderReadsNothing)
{
    for (const char* text : {"", "1,x,standard,data,1,1,01,10,0\n", "enabled,name,id,data\n1,x,1,01\n"}) {
        // Adds the text to any failure below, as the loop runs three of them through the same
        // checks.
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
    list.rows[0].idText = QStringLiteral("12G");      // bad cells are kept as typed
    list.rows[2].periodText = QStringLiteral("0.5");
    list.rows[2].countText = QStringLiteral("x");
    list.sequence = true;
    // Zero is a valid number of loops and must come back as 0, not as the default of 1.
    list.loops = 0;
    // A key that has nothing to do with send lists, there to show that writing the list leaves the
    // rest of the object alone.
    QJsonObject window {{QStringLiteral("busBitRate"), 250000}};
    SendListToJson(list, window);
    // Goes through text and back, so that the values are compared as a saved document would give
    // them.
    const QByteArray text = QJsonDocument(window).toJson();
    const QJsonObject back = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(back.value(QStringLiteral("busBitRate")).toInt(), 250000);
    const QJsonArray rows = back.value(QLatin1String(kSendListKey)).toObject().value(QStringLiteral("rows")).toArray();
    EXPECT_EQ(rows.at(0).toObject().value(QStringLiteral("periodMs")), QJsonValue(10)) << "a good period is a number";
    // A period that is not valid is stored as the string the user typed, so that it can be shown
    // again for correction.
    EXPECT_EQ(rows.at(2).toObject().value(QStringLiteral("periodMs")), QJsonValue(QStringLiteral("0.5")));
    EXPECT_EQ(SendListFromJson(back), list);

    // The object still holds the key from the first write, so an empty list has to remove it, not
    // merely leave it unwritten.
    SendListToJson(SendList {}, window);
    EXPECT_FALSE(window.contains(QLatin1String(kSendListKey))) << "an empty list leaves no key";
}

// Both rows must load into rows that pass the check, not just into texts that look alike.
TEST(SendListJson, RowsStoredByEarlierVersionsLoad)
{
    // Before rows were single frames: numbers for period and count, no length, a remote row with
    // data (its length was that of the data), identifiers in the window's form.
    const QJsonObject window = QJsonDocument::fromJson(R"({"sendList": {"mode": "cyclic", "loops": 1, "rows": [
        {"enabled": true, "name": "a", "extended": false, "remote": false, "id": "0123", "data": "01 02",
         "periodMs": 10, "count": 3},
        {"enabled": false, "name": "b", "extended": true, "remote": true, "id": "18FF0102", "data": "00 00",
         "periodMs": 0, "count": 0}]}})").object();
    const SendList list = SendListFromJson(window);
    ASSERT_EQ(list.rows.size(), 2u);
    const SendListRowCheck a = CheckSendListRow(list.rows[0]);
    ASSERT_TRUE(a.Ok()) << a.Summary().toStdString();
    EXPECT_EQ(RecordHex(a.frame), "02000001230102000000000000");
    EXPECT_EQ(a.periodMs, 10);
    EXPECT_EQ(a.sendCount, 3);
    const SendListRowCheck b = CheckSendListRow(list.rows[1]);
    ASSERT_TRUE(b.Ok()) << b.Summary().toStdString();
    // The stored data "00 00" gives the remote row its length of 2, so the first byte is 0x80 +
    // 0x40 + 2 = c2, and the data itself is dropped.
    EXPECT_EQ(RecordHex(b.frame), "c218ff01020000000000000000");
}

// Each value has a wrong type or lies out of range, and each falls back by itself without losing
// the row. The entry 7 is no object and is left out, so one row remains.
TEST(SendListJson, UnusableValuesMeanDefaults)
{
    const QJsonObject window = QJsonDocument::fromJson(R"({"sendList": {"mode": 3, "loops": -2,
        "rows": [7, {"id": "1", "data": "01", "periodMs": 200000, "count": true, "enabled": "no",
                     "remote": true, "length": 12}]}})").object();
    const SendList list = SendListFromJson(window);
    EXPECT_FALSE(list.sequence);
    EXPECT_EQ(list.loops, 1);
    ASSERT_EQ(list.rows.size(), 1u);
    // 200000 is above the largest period of 100000. The fallback is 0, so a damaged row does not
    // start sending by itself.
    EXPECT_EQ(list.rows[0].periodText, QStringLiteral("0"));
    EXPECT_EQ(list.rows[0].countText, QStringLiteral("0"));
    EXPECT_EQ(list.rows[0].length, 0);
    EXPECT_TRUE(list.rows[0].enabled);
    EXPECT_EQ(list.rows[0].idText, QStringLiteral("1"));
    // A document without the key gives an empty list.
    EXPECT_TRUE(SendListFromJson(QJsonObject {}).rows.empty());
}

} // namespace
