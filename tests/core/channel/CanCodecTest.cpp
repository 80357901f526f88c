// The 13-byte record codec: hexadecimal text, committing the send fields, encoding and decoding.
#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <string>
#include <vector>

#include "channel/CanCodec.h"
#include "channel/RecordAssembler.h"

namespace {

// "08 00 00 01 23" -> bytes; written plainly so the expectations do not depend on the parser.
std::vector<uint8_t> Bytes(const std::string& text)
{
    // Spaces are dropped first, so digits may be grouped freely: "08 00000123" gives the five
    // bytes 08 00 00 01 23.
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text) {
        if (c != ' ')
            digits.push_back(c);
    }
    // Digits are taken in pairs. An odd last digit is left out silently, so expectations need an
    // even number of digits.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Only the first nFrameIdLen bytes are compared; what the array holds behind them is not part of
// the expectation.
std::vector<uint8_t> IdBytes(const FrameCtrlData& f) { return {f.byFrameId, f.byFrameId + f.nFrameIdLen}; }
std::vector<uint8_t> DataBytes(const FrameCtrlData& f) { return {f.byFrameData, f.byFrameData + f.nFrameDataLen}; }

// ---------------------------------------------------------------------------------------------
struct HexCase {
    const char* name;
    QString text;
    std::vector<uint8_t> bytes;
};

class ParseHexTextTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(ParseHexTextTest, GivesTheBytes)
{
    EXPECT_EQ(ParseHexText(GetParam().text), GetParam().bytes);
}

// Digits pair up across removed spaces and a missing last digit counts as 0: "a b c" becomes "abc"
// and then AB C0. A character that is no digit still takes up its place, so "12.34" splits into
// 12, .3 and 4, giving 12 03 40. In the same way "1", tab, line break, "2" gives 10 02.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseHexTextTest,
    ::testing::Values(
        HexCase{"SpacedPairs", QStringLiteral("01 02 0a"), Bytes("01 02 0A")},
        HexCase{"OddLengthPadded", QStringLiteral("a b c"), Bytes("AB C0")},
        HexCase{"ThreeDigits", QStringLiteral("7ff"), Bytes("7F F0")},
        HexCase{"FullStopCountsAsZero", QStringLiteral("12.34"), Bytes("12 03 40")},
        HexCase{"Empty", QString(), {}},
        HexCase{"OnlySpaces", QStringLiteral("   "), {}},
        HexCase{"SpacesInARowAllRemoved", QStringLiteral("01  02"), Bytes("01 02")},
        HexCase{"TabAndLineBreakAreNotRemoved", QStringLiteral("1\t\n2"), Bytes("10 02")},
        HexCase{"LetterGIsZero", QStringLiteral("G1"), Bytes("01")},
        HexCase{"LowerAndUpperCase", QStringLiteral("aBcDeF"), Bytes("AB CD EF")},
        // Non-ASCII characters count by the low 8 bits of their code unit: U+4E31 is the digit 1,
        // U+0441 the letter A, U+4E2D (low bits 2D, '-') is 0.
        HexCase{"NonAsciiLowBits", QString::fromUtf16(u"\u4E31\u0441\u4E2D5"), Bytes("1A 05")},
        // Only ASCII letters change case: U+0161 has the low bits of 'a' but stays 0.
        HexCase{"NonAsciiLowercaseNotUpcased", QString::fromUtf16(u"\u01611"), Bytes("01")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
struct CommitCase {
    const char* name;
    QString idText;
    QString dataText;
    // Chooses how the data text is read. The identifier is read as hexadecimal in both modes,
    // which the CharacterMode case shows with 7FF becoming 7F F0.
    bool hexSend;
    std::vector<uint8_t> id;
    std::vector<uint8_t> data;
};

class CommitSendFieldsTest : public ::testing::TestWithParam<CommitCase> {};

TEST_P(CommitSendFieldsTest, FillsTheSendFields)
{
    const CommitCase& c = GetParam();
    FrameCtrlData fields;
    CommitSendFieldsTo(fields, c.idText, c.dataText, c.hexSend);
    EXPECT_EQ(IdBytes(fields), c.id);
    EXPECT_EQ(DataBytes(fields), c.data);
    // The texts are kept exactly as typed next to the bytes made from them, even where the bytes
    // were padded or cut.
    EXPECT_EQ(fields.strFrameId, c.idText.toStdString());
    EXPECT_EQ(fields.strFrameData, c.dataText.toStdString());
}

// Ten identifier digits make five bytes, of which the first four stay: 1122334455 gives 11 22 33
// 44. The text "AB" is the two bytes 41 42 in character mode but the single byte AB in hexadecimal
// mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommitSendFieldsTest,
    ::testing::Values(
        CommitCase{"EmptyId", QString(), QStringLiteral("01"), true, {}, Bytes("01")},
        CommitCase{"TwoIdBytes", QStringLiteral("0123"), QString(), true, Bytes("01 23"), {}},
        CommitCase{"EightDigitsFourBytes", QStringLiteral("18FF0102"), QString(), true, Bytes("18 FF 01 02"), {}},
        CommitCase{"LongIdKeepsFirstFour", QStringLiteral("1122334455"), QString(), true, Bytes("11 22 33 44"), {}},
        CommitCase{"CharacterMode", QStringLiteral("7FF"), QStringLiteral("AB"), false, Bytes("7F F0"), Bytes("41 42")},
        CommitCase{"CharacterModeLowBits", QString(), QString::fromUtf16(u"\u4E2DA"), false, {}, Bytes("2D 41")},
        CommitCase{"HexModeReadsTextAsHex", QString(), QStringLiteral("AB"), true, {}, Bytes("AB")}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit applies to bytes, not to characters of text: in hexadecimal mode 2000 bytes take 4000
// digits.
TEST(CommitSendFields, DataIsCutAt2000BytesInBothModes)
{
    FrameCtrlData fields;
    CommitSendFieldsTo(fields, QString(), QString(2500, QLatin1Char('x')), false);
    EXPECT_EQ(fields.nFrameDataLen, 2000);
    EXPECT_EQ(fields.byFrameData[1999], 'x');

    // Each byte holds its own position modulo 256, so the check on the last byte also shows that
    // the end was cut and not the start: position 1999 holds 1999 - 7 * 256 = 207.
    QString hex;
    for (int i = 0; i < 2100; ++i)
        hex += QString::asprintf("%02x", i & 0xFF);
    CommitSendFieldsTo(fields, QString(), hex, true);
    ASSERT_EQ(fields.nFrameDataLen, 2000);
    EXPECT_EQ(fields.byFrameData[0], 0x00);
    EXPECT_EQ(fields.byFrameData[1999], uint8_t(1999 & 0xFF));
}

// ---------------------------------------------------------------------------------------------
struct EncodeCase {
    const char* name;
    uint8_t frameType;
    uint8_t frameGeshi;
    QString idText;
    QString dataText;
    bool hexSend;
    bool idAutoInc;
    std::vector<uint8_t> buffer;  // every record, in order
    QString idAfter;              // identifier text after the send; null when not increased
};

class EncodeSendFieldsTest : public ::testing::TestWithParam<EncodeCase> {};

// Runs the two steps of a send, committing the texts and then encoding the fields. It checks three
// results against each other: the record buffer, the frames handed to the callback and the
// identifier left for the next send.
TEST_P(EncodeSendFieldsTest, BuildsTheRecords)
{
    const EncodeCase& c = GetParam();
    FrameCtrlData fields;
    // Type and format are set directly because CommitSendFieldsTo takes only the two texts and the
    // mode.
    fields.FrameType = c.frameType;
    fields.FrameGeshi = c.frameGeshi;
    CommitSendFieldsTo(fields, c.idText, c.dataText, c.hexSend);

    std::vector<CanFrame> frames;
    std::vector<uint8_t> buffer = Bytes("FF FF");  // stale content must go
    const QString idAfter =
        EncodeSendFields(fields, c.idAutoInc, buffer, [&](const CanFrame& f) { frames.push_back(f); });

    EXPECT_EQ(buffer, c.buffer);
    EXPECT_EQ(idAfter, c.idAfter);
    // Two QStrings compare equal when one is null and the other empty, so the equality above
    // cannot tell "not increased" from an empty text. This line can.
    EXPECT_EQ(idAfter.isNull(), c.idAfter.isNull());

    // One frame per record, carrying what the record carries.
    ASSERT_EQ(frames.size() * kRecordSize, buffer.size());
    for (size_t k = 0; k < frames.size(); ++k) {
        // A record is one byte of flags and length, four identifier bytes and eight data bytes, so
        // record k starts at k * 13.
        const uint8_t* record = buffer.data() + k * kRecordSize;
        const CanFrame& f = frames[k];
        EXPECT_EQ(f.bSend, 1);
        EXPECT_EQ(f.bExtended, c.frameType);
        EXPECT_EQ(f.bRemote, c.frameGeshi);
        // The low four bits of the first byte hold the length. The flags above them are compared
        // through the buffer as a whole.
        EXPECT_EQ(f.nLen, record[0] & 0x0F);
        EXPECT_EQ(0, std::memcmp(f.byId, record + 1, 4));
        // Only nLen bytes are compared; the zero padding of a short record is covered by the
        // buffer comparison.
        EXPECT_EQ(0, std::memcmp(f.byData, record + 5, f.nLen));
    }
    if (!c.idAfter.isNull()) {
        // The increased identifier is written back for the next send.
        FrameCtrlData again;
        CommitSendFieldsTo(again, c.idAfter, QString(), true);
        EXPECT_EQ(IdBytes(fields), IdBytes(again));
    }
}

// The first byte is 80 for extended plus 40 for remote plus the length, so an extended remote
// frame with two bytes starts with C2. Identifier bytes are right-aligned in four: 0123 gives
// 00000123, and "1", padded to 10, gives 00000010. With auto-increment each record moves the
// identifier on by one, so two records from 123 use 123 and 124 and leave 125. FFFFFFFF wraps to
// zero. Without data there is no record and no increment.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeSendFieldsTest,
    ::testing::Values(
        EncodeCase{"TenBytesTwoRecords", 0, 0, QStringLiteral("0123"), QStringLiteral("01 02 03 04 05 06 07 08 09 0A"),
                   true, false,
                   Bytes("08 00000123 0102030405060708"
                         "02 00000123 090A000000000000"),
                   QString()},
        EncodeCase{"TenBytesAutoIncrement", 0, 0, QStringLiteral("0123"),
                   QStringLiteral("01 02 03 04 05 06 07 08 09 0A"), true, true,
                   Bytes("08 00000123 0102030405060708"
                         "02 00000124 090A000000000000"),
                   QStringLiteral("00000125")},
        EncodeCase{"ExtendedRemote", 1, 1, QStringLiteral("18FF0102"), QStringLiteral("AA BB"), true, false,
                   Bytes("C2 18FF0102 AABB000000000000"), QString()},
        EncodeCase{"CharacterModeOddId", 0, 0, QStringLiteral("7FF"), QStringLiteral("AB"), false, false,
                   Bytes("02 00007FF0 4142000000000000"), QString()},
        EncodeCase{"EmptyIdIsZero", 0, 0, QString(), QStringLiteral("11"), true, false,
                   Bytes("01 00000000 1100000000000000"), QString()},
        EncodeCase{"IdWrapsToZero", 0, 0, QStringLiteral("FFFFFFFF"), QStringLiteral("01 02 03 04 05 06 07 08 09"),
                   true, true,
                   Bytes("08 FFFFFFFF 0102030405060708"
                         "01 00000000 0900000000000000"),
                   QStringLiteral("00000001")},
        EncodeCase{"WrapOnLastRecord", 0, 0, QStringLiteral("FFFFFFFF"), QStringLiteral("01"), true, true,
                   Bytes("01 FFFFFFFF 0100000000000000"), QStringLiteral("00000000")},
        EncodeCase{"EightBytesOneRecord", 0, 0, QStringLiteral("1"), QStringLiteral("0102030405060708"), true, false,
                   Bytes("08 00000010 0102030405060708"), QString()},
        EncodeCase{"SixteenBytesTwoRecords", 0, 0, QStringLiteral("1"),
                   QStringLiteral("0102030405060708 1112131415161718"), true, false,
                   Bytes("08 00000010 0102030405060708"
                         "08 00000010 1112131415161718"),
                   QString()},
        EncodeCase{"NoDataNoRecordNoIncrement", 1, 0, QStringLiteral("12"), QString(), true, true, {}, QString()},
        EncodeCase{"RemoteFrameKeepsDataLength", 0, 1, QStringLiteral("10"), QStringLiteral("AABBCC"), true, false,
                   Bytes("43 00000010 AABBCC0000000000"), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest send: 2000 bytes at 8 per record make 250 records.
TEST(EncodeSendFields, A2000ByteSendKeepsAll250Records)
{
    FrameCtrlData fields;
    CommitSendFieldsTo(fields, QStringLiteral("00000001"), QString(2000, QLatin1Char('z')), false);
    std::vector<uint8_t> buffer;
    int frames = 0;
    const QString idAfter = EncodeSendFields(fields, true, buffer, [&](const CanFrame&) { ++frames; });
    EXPECT_EQ(frames, 250);
    ASSERT_EQ(buffer.size(), 250u * kRecordSize);
    const uint8_t* last = buffer.data() + 249 * kRecordSize;
    // Starting from identifier 1, the record at position 249 carries 1 + 249 = 250, which is FA.
    // 7A is the character z.
    EXPECT_EQ(std::vector<uint8_t>(last, last + kRecordSize), Bytes("08 000000FA 7A7A7A7A7A7A7A7A"));
    // One past the last identifier used, 251, as eight lowercase hexadecimal digits.
    EXPECT_EQ(idAfter, QStringLiteral("000000fb"));
}

// ---------------------------------------------------------------------------------------------
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> record;
    uint8_t extended;
    uint8_t remote;
    std::vector<uint8_t> id;
    std::vector<uint8_t> data;
};

class DecodeRecordTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRecordTest, GivesTheFrame)
{
    const DecodeCase& c = GetParam();
    // DecodeRecord gets a bare pointer and no length, so a case of the wrong size has to stop here
    // before it is read past its end.
    ASSERT_EQ(c.record.size(), size_t(kRecordSize));
    const CanFrame f = DecodeRecord(c.record.data());
    // A record carries no direction. Decoding marks the frame as received, while encoding marks it
    // as sent.
    EXPECT_EQ(f.bSend, 0);
    EXPECT_EQ(f.bExtended, c.extended);
    EXPECT_EQ(f.bRemote, c.remote);
    EXPECT_EQ(std::vector<uint8_t>(f.byId, f.byId + 4), c.id);
    // The data is compared over nLen, so this also checks the length after it has been limited to
    // 8.
    EXPECT_EQ(std::vector<uint8_t>(f.byData, f.byData + f.nLen), c.data);
}

// 4F is the remote flag with length 15, which is limited to 8. B3 is 80 + 30 + 3: the 30 is
// ignored, leaving an extended frame of three bytes. A standard frame keeps all 32 identifier
// bits, so FFFFFFFF comes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRecordTest,
    ::testing::Values(
        DecodeCase{"ExtendedData", Bytes("88 000007FF 1122334455667788"), 1, 0, Bytes("00 00 07 FF"),
                   Bytes("11 22 33 44 55 66 77 88")},
        DecodeCase{"StandardRemoteLength15IsEight", Bytes("4F 00000010 0102030405060708"), 0, 1, Bytes("00 00 00 10"),
                   Bytes("01 02 03 04 05 06 07 08")},
        DecodeCase{"Bits5And4Ignored", Bytes("B3 12345678 AABBCCDDEEFF0011"), 1, 0, Bytes("12 34 56 78"),
                   Bytes("AA BB CC")},
        DecodeCase{"LengthZeroNoData", Bytes("00 00000001 FFFFFFFFFFFFFFFF"), 0, 0, Bytes("00 00 00 01"), {}},
        DecodeCase{"Length9IsEight", Bytes("09 00000001 0102030405060708"), 0, 0, Bytes("00 00 00 01"),
                   Bytes("01 02 03 04 05 06 07 08")},
        DecodeCase{"IdNotMasked", Bytes("01 FFFFFFFF 5500000000000000"), 0, 0, Bytes("FF FF FF FF"), Bytes("55")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A stream of three records cut into two reads at every position gives the same records.
TEST(RecordAssembler, EveryCutPositionGivesTheSameRecords)
{
    // 7 and 256 have no common factor, so the 39 bytes all differ, and a byte lost, repeated or
    // moved at the cut shows up in the comparison.
    std::vector<uint8_t> stream;
    for (int i = 0; i < 3 * kRecordSize; ++i)
        stream.push_back(uint8_t(i * 7 + 1));

    // Both ends are included, so the first or the second read may be empty; neither may lead to an
    // empty call of the callback.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        RecordAssembler assembler;
        std::vector<uint8_t> out;
        // The callback may get several records at once, but only whole ones and never an empty
        // block.
        auto collect = [&](const uint8_t* p, size_t n) {
            EXPECT_EQ(n % kRecordSize, 0u);
            EXPECT_GT(n, 0u);
            out.insert(out.end(), p, p + n);
        };
        assembler.Feed(stream.data(), cut, collect);
        // The first read hands on its whole records at once and keeps the rest. A cut at 20 gives
        // 13 bytes out and 7 pending.
        EXPECT_EQ(out.size(), cut / kRecordSize * kRecordSize);
        EXPECT_EQ(assembler.Pending(), cut % kRecordSize);
        // The second read must first complete the record held back, then go on with its own bytes;
        // nothing may stay pending after 39 bytes.
        assembler.Feed(stream.data() + cut, stream.size() - cut, collect);
        EXPECT_EQ(out, stream);
        EXPECT_EQ(assembler.Pending(), 0u);
    }
}

// Covers the smallest possible reads, then a reset in the middle of a record, as is needed when a
// new stream starts.
TEST(RecordAssembler, ByteByByteAndResetDropsTheRemainder)
{
    const std::vector<uint8_t> stream = Bytes("01 00000001 AA00000000000000 02 00000002 BBCC000000000000");
    RecordAssembler assembler;
    std::vector<uint8_t> out;
    auto collect = [&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); };
    // The address passed is that of the loop variable, which changes with each step, so the
    // assembler has to copy the bytes it holds back.
    for (uint8_t b : stream)
        assembler.Feed(&b, 1, collect);
    EXPECT_EQ(out, stream);

    out.clear();
    assembler.Feed(stream.data(), 20, collect);  // one record and 7 bytes of the next
    // Without the reset, the 7 bytes held back and the first 6 of the next read would be joined
    // into one wrong record.
    assembler.Reset();
    assembler.Feed(stream.data(), 13, collect);
    // The first record appears twice, once from each read, with nothing of the dropped second
    // record between them.
    EXPECT_EQ(out, Bytes("01 00000001 AA00000000000000 01 00000001 AA00000000000000"));
}

}  // namespace
