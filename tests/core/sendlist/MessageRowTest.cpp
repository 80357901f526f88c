// Send-list rows by value: the frames they send (computed by hand), with an alive counter and a
// checksum renewed each send; what they take from the database; how a missing database or a
// refused value shows; and the row in the sidecar document.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "sendlist/MessageRow.h"
#include "sendlist/SendListJson.h"
#include "signals/DbcReader.h"
#include "signals/SignalDatabases.h"

namespace {

// Alive: Value in bytes 0..1, Counter in the low nibble of byte 2, Nibble in its high one, Crc in
// byte 3. Guarded: Crc in byte 0 before four bytes of Data.
const char* const kDbc = R"(
BO_ 5 Alive: 4 X
 SG_ Value : 0|16@1+ (1,0) [0|0] "km/h" X
 SG_ Counter : 16|4@1+ (1,0) [0|0] "" X
 SG_ Nibble : 20|4@1+ (1,0) [0|0] "" X
 SG_ Crc : 24|8@1+ (1,0) [0|0] "" X
BO_ 2566844672 Guarded: 5 X
 SG_ Crc : 0|8@1+ (1,0) [0|0] "" X
 SG_ Data : 8|32@1+ (0.5,0) [0|1000] "" X
BO_ 7 Long: 12 X
 SG_ A : 0|8@1+ (1,0) [0|0] "" X
BA_DEF_ BO_ "GenMsgCycleTime" INT 0 65535;
BA_DEF_ SG_ "GenSigStartValue" INT 0 100000;
BA_DEF_DEF_ "GenMsgCycleTime" 0;
BA_DEF_DEF_ "GenSigStartValue" 0;
BA_ "GenMsgCycleTime" BO_ 5 20;
BA_ "GenSigStartValue" SG_ 5 Value 498;
BA_ "GenSigStartValue" SG_ 5 Nibble 8;
BA_ "GenSigStartValue" SG_ 2566844672 Data 1000;
)";

// Parses the text above anew for each caller. The check is an EXPECT because ASSERT needs a
// function returning void. The result is shared so that a RowSends can be given the database as
// well as the test.
std::shared_ptr<const SignalDatabases> Databases()
{
    DbcReadResult read = ReadDbc(kDbc);
    EXPECT_TRUE(read.problems.empty());
    DatabaseFile file;
    file.path = QStringLiteral("alive.dbc");
    file.database = read.database;
    return std::make_shared<const SignalDatabases>(std::vector<DatabaseFile> { file });
}

// Writes only the first nLen bytes, so comparing the text checks the frame's length along with its
// data.
std::string Hex(const CanFrame& f)
{
    std::string text;
    // Room for a space, two hex digits and the closing null.
    char byte[4];
    for (int i = 0; i < f.nLen; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", f.byData[i]);
        text += byte;
    }
    return text;
}

// 0x01F2 is 498, sent low byte first as F2 01, and Nibble 8 makes byte 2 read 8x with the counter
// as x. An empty `checksum` leaves the row without a checksum signal.
SendListRow AliveRow(double counter, const char* checksum, ChecksumType type)
{
    SendListRow row;
    row.message = QStringLiteral("Alive");
    row.signalValues = { { QStringLiteral("Value"), 0x01F2 }, { QStringLiteral("Counter"), counter },
        { QStringLiteral("Nibble"), 8 } };
    row.counterSignal = QStringLiteral("Counter");
    row.checksumSignal = QString::fromUtf8(checksum);
    row.checksumType = type;
    row.periodText = QStringLiteral("10");
    return row;
}

struct SendsCase {
    const char* name;
    SendListRow row;
    // Starts with the frame that carries the row's own counter value; the test asks for exactly as
    // many sends as are listed.
    std::vector<const char*> frames; // one per send
};

void PrintTo(const SendsCase& c, std::ostream* os)
{
    *os << c.name;
}

// In the last row the counter starts at its highest value 15, so byte 2 goes from 8F to 80 without
// touching Nibble. With no checksum signal, byte 3 keeps Crc's start value 0.
const SendsCase kSends[] = {
    // Byte 2 is Nibble 8 above Counter: 0x8E, 0x8F, then the counter wraps at 4 bits: 0x80, 0x81.
    // XOR of bytes 0..2: F2 ^ 01 = F3; F3 ^ 8E = 7D, ^ 8F = 7C, ^ 80 = 73, ^ 81 = 72.
    { "xor_counter_wraps_at_its_length", AliveRow(14, "Crc", ChecksumType::kXor),
        { "F2 01 8E 7D", "F2 01 8F 7C", "F2 01 80 73", "F2 01 81 72" } },
    // CRC-8 SAE J1850 of F2 01 83 is 0x37 (the AUTOSAR CRC table, see FrameChecksumTest).
    { "crc_first_frame", AliveRow(3, "Crc", ChecksumType::kCrc8SaeJ1850), { "F2 01 83 37" } },
    { "counter_without_checksum", AliveRow(15, "", ChecksumType::kNone), { "F2 01 8F 00", "F2 01 80 00" } },
};

class RowSendsFrames : public ::testing::TestWithParam<SendsCase> { };

// The row is checked first, because MakeRowSends builds on the result of that check; the ASSERT
// stops the test before a refused row gets that far.
TEST_P(RowSendsFrames, CountAndCheckEachSend)
{
    const auto databases = Databases();
    const SendsCase& c = GetParam();
    const SendListRowCheck check = CheckSendListRow(c.row, databases.get());
    ASSERT_TRUE(check.Ok()) << check.Summary().toStdString();
    RowSends sends = MakeRowSends(c.row, check, databases);
    // Next() moves the counter on, so it is called once per expected frame and in order.
    for (size_t i = 0; i < c.frames.size(); ++i)
        EXPECT_EQ(Hex(sends.Next()), c.frames[i]) << "send " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Rows, RowSendsFrames, ::testing::ValuesIn(kSends),
    [](const ::testing::TestParamInfo<SendsCase>& info) { return std::string(info.param.name); });

// Here the checksum sits in front of the data it covers, unlike in Alive, so a sum over "all bytes
// before it" would not give the expected value.
TEST(RowSends, ChecksumCoversTheOtherBytesOnly)
{
    const auto databases = Databases();
    SendListRow row;
    row.message = QStringLiteral("Guarded");
    // The 0 has to be given: left out, Data would take its start value, raw 1000, and bytes 1..4
    // would not be zero.
    row.signalValues = { { QStringLiteral("Data"), 0 } };
    row.checksumSignal = QStringLiteral("Crc");
    row.checksumType = ChecksumType::kCrc8SaeJ1850;
    const SendListRowCheck check = CheckSendListRow(row, databases.get());
    ASSERT_TRUE(check.Ok()) << check.Summary().toStdString();
    // Bytes 1..4 are 00 00 00 00: 0x59 (AUTOSAR table). The extended identifier is the message's.
    EXPECT_EQ(Hex(check.frame), "59 00 00 00 00");
    // The database gives 2566844672, which is 0x98FEF100. In a DBC file bit 31 marks an extended
    // identifier and is not part of it, which leaves 0x18FEF100.
    EXPECT_EQ(IdentifierOf(check.frame), 0x18FEF100u);
    EXPECT_EQ(check.frame.bExtended, 1);
}

TEST(MessageRow, NewRowTakesCycleTimeAndStartValues)
{
    const auto databases = Databases();
    // The lookup returns a pointer that is dereferenced at once, so the name has to exist in the
    // database text above.
    const SendListRow row = MakeMessageRow(*FindMessageByName(databases.get(), QStringLiteral("Alive")));
    EXPECT_EQ(row.name, QStringLiteral("Alive"));
    EXPECT_EQ(row.periodText, QStringLiteral("20"));
    EXPECT_EQ(row.idText, QStringLiteral("5"));
    EXPECT_FALSE(row.extended);
    EXPECT_EQ(row.signalValues.value(QStringLiteral("Value")), 498);
    EXPECT_EQ(row.signalValues.value(QStringLiteral("Nibble")), 8);
    // Counter has no start value of its own, so it takes the default of 0 that the database gives
    // for the attribute.
    EXPECT_EQ(row.signalValues.value(QStringLiteral("Counter")), 0);
    // 498 = 0x01F2, Nibble 8 above Counter 0.
    EXPECT_EQ(row.dataText, QStringLiteral("F2 01 80 00"));
    // Raw 1000 at factor 0.5.
    const SendListRow guarded = MakeMessageRow(*FindMessageByName(databases.get(), QStringLiteral("Guarded")));
    EXPECT_EQ(guarded.signalValues.value(QStringLiteral("Data")), 500);
    // Identifiers are written in hex without a prefix; 5 above looks the same in either base, so
    // this is the line that shows it.
    EXPECT_EQ(guarded.idText, QStringLiteral("18FEF100"));
    EXPECT_TRUE(guarded.extended);
}

// A reason in `data` means the row is refused, while a `note` goes with a row that still sends.
// Both are compared in each case, so an unexpected text fails too.
struct CheckCase {
    const char* name;
    SendListRow row;
    bool withDatabase;
    const char* data; // the reason in the data cell ("" when fine)
    const char* note;
    const char* frame; // the bytes sent when fine
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// `lastData` is the data the row held before. It matters in the cases where the message is not
// found, because those send it unchanged.
SendListRow ByValue(const char* message, QMap<QString, double> values, const char* lastData = "")
{
    SendListRow row;
    row.message = QString::fromUtf8(message);
    row.signalValues = values;
    row.idText = QStringLiteral("5");
    row.dataText = QString::fromUtf8(lastData);
    return row;
}

// In the first row Value 498 and Nibble 8 come from the database and only Counter 1 from the row,
// giving F2 01 81 00. Data 1000.5 is raw 2001, which fits its 32 bits, so only the maximum of 1000
// refuses it. Counter has no limits in the database, so 16 is refused by its 4 bits alone.
const CheckCase kChecks[] = {
    { "signals_left_out_take_start_values", ByValue("Alive", { { QStringLiteral("Counter"), 1 } }), true, "", "",
        "F2 01 81 00" },
    { "value_refused_with_its_reason", ByValue("Guarded", { { QStringLiteral("Data"), 1000.5 } }), true,
        "信号“Data”：大于最大值 1000", "", "" },
    { "value_beyond_its_bits", ByValue("Alive", { { QStringLiteral("Counter"), 16 } }), true,
        "信号“Counter”：超出 4 位能表示的范围 0 至 15", "", "" },
    { "message_too_long_for_the_list", ByValue("Long", {}), true, "报文“Long”有 12 字节，只能发送 8 字节以内的帧", "",
        "" },
    { "database_missing_sends_the_last_data", ByValue("Alive", {}, "AA BB"), false, "",
        "数据库中没有报文“Alive”，发送上次的数据", "AA BB" },
    { "message_gone_from_the_database", ByValue("Gone", {}, "01"), true, "", "数据库中没有报文“Gone”，发送上次的数据",
        "01" },
};

class RowByValueCheck : public ::testing::TestWithParam<CheckCase> { };

TEST_P(RowByValueCheck, SaysWhatItSends)
{
    const auto databases = Databases();
    const CheckCase& c = GetParam();
    // A null database and a database without the message are separate cases here, yet both lead to
    // the same note.
    const SendListRowCheck check = CheckSendListRow(c.row, c.withDatabase ? databases.get() : nullptr);
    EXPECT_EQ(check.data.toStdString(), c.data);
    EXPECT_EQ(check.note.toStdString(), c.note);
    // A refused row has no frame to compare, so its `frame` entry in the table stays empty.
    if (check.Ok())
        EXPECT_EQ(Hex(check.frame), c.frame);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowByValueCheck, ::testing::ValuesIn(kChecks),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(MessageRow, CounterOrChecksumNotInTheMessage)
{
    const auto databases = Databases();
    SendListRow row = AliveRow(0, "Nope", ChecksumType::kXor);
    EXPECT_EQ(CheckSendListRow(row, databases.get()).data.toStdString(), "校验信号“Nope”不在报文中");
    // The checksum name is still wrong at this point, so the second result also shows that the
    // counter is checked first and only one reason is given.
    row.counterSignal = QStringLiteral("Missing");
    EXPECT_EQ(CheckSendListRow(row, databases.get()).data.toStdString(), "计数信号“Missing”不在报文中");
}

// Refreshing rewrites dataText from the signal values when the message is found. The row starts
// with the old data 01, so the first comparison proves it was replaced.
TEST(MessageRow, RefreshKeepsTheLastDataWhenTheMessageIsMissing)
{
    const auto databases = Databases();
    SendListRow row = ByValue("Alive", { { QStringLiteral("Value"), 0x1234 } }, "01");
    ASSERT_TRUE(RefreshMessageRow(row, databases.get()));
    // 0x1234 little endian, Nibble's start value 8.
    EXPECT_EQ(row.dataText, QStringLiteral("34 12 80 00"));
    // With Value 1 a refresh would give 01 00 80 00. Without a database the call returns false and
    // has to leave the earlier bytes alone, since they are what the row goes on sending.
    row.signalValues[QStringLiteral("Value")] = 1;
    EXPECT_FALSE(RefreshMessageRow(row, nullptr));
    EXPECT_EQ(row.dataText, QStringLiteral("34 12 80 00"));
}

// Three kinds of row go through the document: by value with counter and checksum, plain data
// without a message, and by value with a checksum but no counter.
TEST(SendListJson, RowByValueRoundTrip)
{
    SendList list;
    list.rows.push_back(AliveRow(3, "Crc", ChecksumType::kCrc8SaeJ1850));
    list.rows.back().dataText = QStringLiteral("F2 01 83 37");
    SendListRow plain;
    plain.idText = QStringLiteral("123");
    plain.dataText = QStringLiteral("01");
    list.rows.push_back(plain);
    SendListRow xorRow = AliveRow(0, "Crc", ChecksumType::kXor);
    xorRow.counterSignal.clear();
    list.rows.push_back(xorRow);
    QJsonObject window;
    SendListToJson(list, window);
    // Going through the JSON text, rather than handing the object straight back, also covers what
    // writing and parsing do to the values.
    const QByteArray text = QJsonDocument(window).toJson();
    const QJsonObject back = QJsonDocument::fromJson(text).object();
    // Compares the lists whole. It would still hold if writer and reader agreed on a wrong key, so
    // the keys are checked one by one below.
    EXPECT_EQ(SendListFromJson(back), list);
    // The keys as docs/sidecar.md gives them.
    const QJsonArray rows = back.value(QLatin1String(kSendListKey)).toObject().value(QStringLiteral("rows")).toArray();
    const QJsonObject r = rows.at(0).toObject();
    EXPECT_EQ(r.value(QStringLiteral("message")).toString(), QStringLiteral("Alive"));
    EXPECT_EQ(r.value(QStringLiteral("signals")).toObject().value(QStringLiteral("Value")).toDouble(), 498);
    EXPECT_EQ(r.value(QStringLiteral("counter")).toString(), QStringLiteral("Counter"));
    EXPECT_EQ(r.value(QStringLiteral("checksum")).toString(), QStringLiteral("Crc"));
    EXPECT_EQ(r.value(QStringLiteral("checksumType")).toString(), QStringLiteral("crc8SaeJ1850"));
    EXPECT_EQ(r.value(QStringLiteral("data")).toString(), QStringLiteral("F2 01 83 37"));
    // A row without a message leaves the key out altogether instead of writing an empty one.
    EXPECT_FALSE(rows.at(1).toObject().contains(QStringLiteral("message")));
    EXPECT_EQ(rows.at(2).toObject().value(QStringLiteral("checksumType")).toString(), QStringLiteral("xor"));
}

// Unusable entries are dropped one by one and the rest of the row is kept: "fast" is not a number,
// so Value goes while Counter 2 stays.
TEST(SendListJson, RowByValueWithUnusableKeys)
{
    const QJsonObject window = QJsonDocument::fromJson(R"({"sendList": {"rows": [
        {"id": "5", "data": "01", "message": "Alive", "signals": {"Value": "fast", "Counter": 2},
         "checksum": "Crc", "checksumType": "md5"}]}})").object();
    const SendList list = SendListFromJson(window);
    // An ASSERT, because the next line indexes the first row and must not run on an empty list.
    ASSERT_EQ(list.rows.size(), 1u);
    const SendListRow& row = list.rows[0];
    EXPECT_EQ(row.message, QStringLiteral("Alive"));
    EXPECT_EQ(row.signalValues, (QMap<QString, double> { { QStringLiteral("Counter"), 2 } }));
    // An unknown checksum type falls back to none, and the signal name goes with it although "Crc"
    // itself could be read. The row thus never names a checksum signal without a way to compute
    // it.
    EXPECT_EQ(row.checksumType, ChecksumType::kNone);
    EXPECT_TRUE(row.checksumSignal.isEmpty());
    EXPECT_EQ(row.dataText, QStringLiteral("01"));
}

} // namespace
