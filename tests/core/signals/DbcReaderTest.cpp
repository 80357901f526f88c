// The DBC reader: every construct of a sound file lands where it belongs; each bad line is
// reported with its number while the rest of the file loads; files that must not be read are
// refused; texts in Windows-1252 and GBK come out right.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "SignalTestSupport.h"

namespace {

// Every section a database tool writes, in the order tools write them.
const char* const kSound = R"(VERSION "1.0"


NS_ :
	NS_DESC_
	CM_
	BA_DEF_
	BA_
	VAL_
	SIG_VALTYPE_
	SG_MUL_VAL_

BS_:

BU_: Engine Gateway Dash
VAL_TABLE_ GearTable 3 "D" 2 "N" 1 "R" 0 "P" -1 "SNA" ;


BO_ 256 EngineData: 8 Engine
 SG_ Speed : 0|16@1+ (0.125,0) [0|8031.875] "rpm" Gateway,Dash
 SG_ Temp : 16|8@1- (1,-40) [-40|215] "degC" Dash
 SG_ Gear : 31|3@0- (1,0) [-1|3] "" Dash Gateway
 SG_ Ratio : 32|32@1+ (1,0) [0|0] "" Vector__XXX

BO_ 2566844926 J1939Msg: 8 Engine
 SG_ Load m0 : 8|8@1+ (1,0) [0|250] "%" Vector__XXX
 SG_ Pgn M : 0|8@1+ (1,0) [0|0] "" Vector__XXX

BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX
 SG_ Orphan : 0|8@1+ (1,0) [0|0] "" Vector__XXX

BO_ 16 Mux: 8 Gateway
 SG_ Top M : 0|4@1+ (1,0) [0|0] "" Dash
 SG_ Sub m1M : 8|4@1+ (1,0) [0|0] "" Dash
 SG_ Leaf m2 : 16|8@1+ (1,0) [0|0] "" Dash
 SG_ Plain m3 : 24|8@1+ (1,0) [0|0] "" Dash

BO_TX_BU_ 256 : Engine,Gateway;

EV_ EnvSpeed: 0 [0|100] "" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;
ENVVAR_DATA_ EnvSpeed: 4;
SGTYPE_ TypeA : 8@1+ (1,0) [0|1] "" 0 Table;

CM_ "The whole bus";
CM_ BU_ Engine "Engine control unit";
CM_ BO_ 256 "Sent by the engine; every 10 ms
second line with a \"quote\"";
CM_ SG_ 256 Speed "Crank speed";
BA_DEF_ BO_ "GenMsgCycleTime" INT 0 65535;
BA_DEF_ SG_ "GenSigStartValue" FLOAT -1e+09 1e+09;
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BA_DEF_ "ProtocolType" STRING ;
BA_DEF_ BU_ "NodeLayerModules" STRING ;
BA_DEF_REL_ BU_SG_REL_ "GenSigTimeoutTime" INT 0 65535;
BA_DEF_DEF_ "GenMsgCycleTime" 100;
BA_DEF_DEF_ "GenSigStartValue" 7;
BA_DEF_DEF_ "VFrameFormat" "StandardCAN";
BA_DEF_DEF_ "ProtocolType" "";
BA_DEF_DEF_REL_ "GenSigTimeoutTime" 0;
BA_ "GenMsgCycleTime" BO_ 256 10;
BA_ "VFrameFormat" BO_ 2566844926 3;
BA_ "GenSigStartValue" SG_ 256 Temp 60;
BA_ "NodeLayerModules" BU_ Engine "CANoeILNVector.dll";
BA_REL_ "GenSigTimeoutTime" BU_SG_REL_ Dash SG_ 256 Speed 500;
VAL_ 256 Gear GearTable ;
VAL_ 16 Top 1 "one" 15 "fifteen" ;
VAL_ EnvSpeed 0 "stop" ;
SIG_GROUP_ 256 Group1 1 : Speed Temp;
SIG_VALTYPE_ 256 Ratio : 1;
SG_MUL_VAL_ 16 Sub Top 1-1;
SG_MUL_VAL_ 16 Leaf Sub 2-3, 5-5;
)";

// Throws instead of returning null, so callers can bind a reference and a missing signal fails the
// test with its name. The reference is valid only as long as the message.
const SignalDef& Sig(const MessageDef& m, const char* name)
{
    for (const SignalDef& s : m.signals) {
        if (s.name == name)
            return s;
    }
    throw std::runtime_error(std::string("no signal ") + name);
}

TEST(DbcReader, ReadsEveryConstructOfASoundFile)
{
    const auto db = CleanDatabase(kSound);
    ASSERT_TRUE(db);
    ASSERT_EQ(db->Messages().size(), 3u); // the pseudo message of independent signals is no frame
    EXPECT_EQ(db->Comment(), "The whole bus");
    ASSERT_EQ(db->NodeComments().size(), 1u);
    EXPECT_EQ(
        db->NodeComments()[0], (std::pair<std::string, std::string> { "Engine", "Engine control unit" }));
    EXPECT_FALSE(db->IsJ1939());

    // The lookup takes the identifier and the frame format separately; the file's marker bit for
    // extended identifiers is not part of the number.
    const MessageDef& engine = *db->Find(256, false);
    EXPECT_EQ(engine.name, "EngineData");
    EXPECT_EQ(engine.dlc, 8);
    EXPECT_EQ(engine.sender, "Engine");
    // A quoted text may run over several lines: the line break stays in the comment, and each \"
    // becomes a plain quote.
    EXPECT_EQ(engine.comment, "Sent by the engine; every 10 ms\nsecond line with a \"quote\"");
    // The message's own BA_ value of 10 wins over the default of 100.
    EXPECT_EQ(engine.cycleTimeMs, 10);
    EXPECT_FALSE(engine.j1939);
    const SignalDef& speed = Sig(engine, "Speed");
    EXPECT_EQ(speed.startBit, 0u);
    EXPECT_EQ(speed.length, 16);
    EXPECT_EQ(speed.byteOrder, ByteOrder::kIntel);
    EXPECT_FALSE(speed.isSigned);
    EXPECT_EQ(speed.factor, 0.125);
    EXPECT_EQ(speed.maximum, 8031.875);
    EXPECT_EQ(speed.unit, "rpm");
    EXPECT_EQ(speed.receivers, (std::vector<std::string> { "Gateway", "Dash" }));
    EXPECT_EQ(speed.comment, "Crank speed");
    EXPECT_EQ(speed.startValue, 7.0); // the default
    const SignalDef& temp = Sig(engine, "Temp");
    EXPECT_TRUE(temp.isSigned);
    EXPECT_EQ(temp.offset, -40);
    EXPECT_EQ(temp.minimum, -40);
    // Start values are kept as the file writes them: with factor 1 and offset -40, a scaled value
    // would be 20.
    EXPECT_EQ(temp.startValue, 60.0);
    const SignalDef& gear = Sig(engine, "Gear");
    EXPECT_EQ(gear.byteOrder, ByteOrder::kMotorola);
    // The start bit of a Motorola signal stays as written and names its most significant bit: 31
    // with length 3 covers bits 31, 30 and 29 of the data.
    EXPECT_EQ(gear.startBit, 31u);
    // Speed separates its receivers by a comma, Gear by a space; both forms must split.
    EXPECT_EQ(gear.receivers, (std::vector<std::string> { "Dash", "Gateway" }));
    // VAL_ names a table here instead of listing values. The table is written from 3 down to -1,
    // so finding -1 first shows the sorting.
    ASSERT_EQ(gear.valueTexts.size(), 5u); // from the value table, sorted
    EXPECT_EQ(gear.valueTexts[0].raw, -1);
    EXPECT_EQ(gear.valueTexts[0].text, "SNA");
    ASSERT_NE(gear.TextOf(3), nullptr);
    EXPECT_EQ(*gear.TextOf(3), "D");
    EXPECT_EQ(gear.TextOf(4), nullptr);
    const SignalDef& ratio = Sig(engine, "Ratio");
    EXPECT_EQ(ratio.valueType, ValueType::kFloat);
    // Vector__XXX is the format's placeholder for no node, so it must not show up as a receiver.
    EXPECT_TRUE(ratio.receivers.empty());

    // The file's 2566844926 is 0x98FEF1FE: bit 31 marks an extended identifier, and the remaining
    // bits are 0x18FEF1FE.
    const MessageDef& j1939 = *db->Find(0x18FEF1FE, true);
    EXPECT_EQ(j1939.name, "J1939Msg");
    EXPECT_TRUE(j1939.extended);
    EXPECT_EQ(j1939.id, 0x18FEF1FEu);
    EXPECT_TRUE(j1939.j1939); // VFrameFormat 3 = "J1939PG"
    EXPECT_EQ(j1939.cycleTimeMs, 100); // the default
    // Standard and extended identifiers are separate ranges, so the same number without the flag
    // finds nothing.
    EXPECT_EQ(db->Find(0x18FEF1FE, false), nullptr);
    EXPECT_TRUE(Sig(j1939, "Pgn").isMultiplexer);
    EXPECT_EQ(Sig(j1939, "Load").multiplexValue, 0u);
    // The index counts the message's signals in file order, Load being 0 and Pgn 1. The switch may
    // follow the signals it selects, so it cannot be settled while the selected signal's line is
    // being read.
    EXPECT_EQ(Sig(j1939, "Load").switchIndex, 1); // the "M" written after it

    const MessageDef& mux = *db->Find(16, false);
    EXPECT_FALSE(mux.j1939);
    const SignalDef& sub = Sig(mux, "Sub");
    EXPECT_TRUE(sub.isMultiplexer);
    // "m1M" is both at once: selected by value 1 of its own switch, and a switch for others.
    EXPECT_EQ(sub.multiplexValue, 1u);
    EXPECT_EQ(sub.switchIndex, 0);
    const SignalDef& leaf = Sig(mux, "Leaf");
    EXPECT_EQ(leaf.switchIndex, 1);
    // The ranges of SG_MUL_VAL_ replace the single value of "m2", and its named switch, Sub at
    // index 1, replaces the default one.
    EXPECT_EQ(leaf.switchRanges, (std::vector<SwitchRange> { { 2, 3 }, { 5, 5 } }));
    const SignalDef& plain = Sig(mux, "Plain");
    EXPECT_EQ(plain.switchIndex, 0); // no SG_MUL_VAL_: the message's "M"
    EXPECT_EQ(plain.switchRanges, (std::vector<SwitchRange> { { 3, 3 } }));
    ASSERT_NE(Sig(mux, "Top").TextOf(15), nullptr);
}

// Three messages take three ways: EEC1 has no frame format of its own and follows the database's
// protocol, Own overrides it with entry 1, "ExtendedCAN", and Standard has no extended identifier,
// which a parameter group needs.
TEST(DbcReader, ProtocolTypeMakesExtendedMessagesParameterGroups)
{
    const auto db = CleanDatabase(R"(
BO_ 2364540158 EEC1: 8 Vector__XXX
 SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Vector__XXX
BO_ 2364540159 Own: 8 Vector__XXX
BO_ 100 Standard: 8 Vector__XXX
BA_DEF_ "ProtocolType" STRING ;
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BA_DEF_DEF_ "ProtocolType" "";
BA_ "ProtocolType" "J1939";
BA_ "VFrameFormat" BO_ 2364540159 1;
)");
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->IsJ1939());
    EXPECT_TRUE(db->FindByName("EEC1")->j1939);
    EXPECT_FALSE(db->FindByName("Own")->j1939); // its own frame format decides
    EXPECT_FALSE(db->FindByName("Standard")->j1939);
}

// --- bad lines ---------------------------------------------------------------------------------

// A sound file of 6 lines, the bad text inserted before line `at` (0: appended).
const char* const kBase = "BO_ 100 First: 8 X\n"
                          " SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n"
                          "\n"
                          "BO_ 2147484160 Second: 8 X\n"
                          " SG_ B : 7|16@0- (2,1) [0|0] \"\" X\n"
                          "CM_ SG_ 100 A \"kept\";\n";

// A literal's bytes, NULs included.
template <size_t N> std::string Bytes(const char (&literal)[N])
{
    // N counts the closing NUL, so N - 1 drops just that one. Building the string from the pointer
    // alone would stop at the first NUL inside, after four bytes in the binary_garbage case.
    return std::string(literal, N - 1);
}

struct BadCase {
    const char* name;
    std::string bad; // one line, or several when the fault spans them
    int at; // the base line it goes before; 0: at the end
    uint64_t line; // the problem's line
    const char* text; // part of the problem's text
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Insert(const BadCase& c)
{
    std::string base = kBase;
    if (c.at == 0)
        return base + c.bad;
    // Skips at - 1 line ends: for 3, the position just after the second one. The number must stay
    // within the base's lines, because npos + 1 wraps round to 0.
    size_t pos = 0;
    for (int line = 1; line < c.at; ++line)
        pos = base.find('\n', pos) + 1;
    return base.insert(pos, c.bad);
}

const BadCase kBadCases[] = {
    { "malformed_signal", " SG_ Broken : 3|x@1+ (1,0) [0|0] \"\" X\n", 3, 3, "信号定义无效: Broken" },
    { "signal_without_unit", " SG_ NoUnit : 8|8@1+ (1,0) [0|0] X\n", 3, 3, "信号定义无效: NoUnit" },
    { "signal_bad_mux", " SG_ Mx q5 : 8|8@1+ (1,0) [0|0] \"\" X\n", 3, 3, "信号定义无效: Mx" },
    { "message_id_not_a_number", "BO_ 0x10 Hex: 8 X\n SG_ H : 0|8@1+ (1,0) [0|0] \"\" X\n", 3, 3,
        "报文 ID 无效" },
    { "message_id_beyond_32_bits", "BO_ 4294967296 Big: 8 X\n", 0, 7, "报文 ID 无效: Big" },
    { "extended_id_beyond_29_bits", "BO_ 2684354560 Wide: 8 X\n", 0, 7, "报文 ID 无效: Wide" },
    { "message_without_colon", "BO_ 300 NoColon 8 X\n", 0, 7, "报文定义无效" },
    { "message_id_twice", "BO_ 100 Again: 8 X\n SG_ C : 0|8@1+ (1,0) [0|0] \"\" X\n", 3, 3, "报文 ID 重复" },
    { "signal_length_0", " SG_ Zero : 8|0@1+ (1,0) [0|0] \"\" X\n", 3, 3, "信号长度必须为 1 到 64 位: Zero" },
    { "signal_length_65", " SG_ Long : 0|65@1+ (1,0) [0|0] \"\" X\n", 3, 3,
        "信号长度必须为 1 到 64 位: Long" },
    { "signal_starting_beyond_64_bytes", " SG_ Far : 512|1@1+ (1,0) [0|0] \"\" X\n", 3, 3,
        "信号超出 64 字节的数据: Far" },
    { "motorola_signal_running_past_64_bytes", " SG_ Past : 503|17@0+ (1,0) [0|0] \"\" X\n", 3, 3,
        "信号超出 64 字节的数据: Past" },
    { "signal_name_twice", " SG_ A : 8|8@1+ (1,0) [0|0] \"\" X\n", 3, 3, "信号名重复" },
    { "signal_before_any_message", " SG_ Lost : 0|8@1+ (1,0) [0|0] \"\" X\n", 1, 1, "信号不属于任何报文" },
    { "mul_val_for_unknown_signal", "SG_MUL_VAL_ 100 Nobody A 1-1;\n", 0, 7, "未知的信号: Nobody" },
    { "mul_val_unknown_switch", "SG_MUL_VAL_ 100 A Nobody 1-1;\n", 0, 7, "未知的多路复用器: Nobody" },
    { "mul_val_bad_range", "SG_MUL_VAL_ 2147484160 B B 5-2;\n", 0, 7, "多路复用值无效: B" },
    { "selected_signal_without_switch", "BO_ 300 NoSwitch: 8 X\n SG_ Sel m1 : 0|8@1+ (1,0) [0|0] \"\" X\n", 0,
        8, "信号的多路复用器不存在: Sel" },
    { "unterminated_comment_at_end", "CM_ BO_ 100 \"never closed;\nsecond line\n", 0, 7, "引号未闭合: CM_" },
    { "binary_garbage", Bytes("\x01\x02\xFF\xFE\x00garbage\x7F\n"), 3, 3, "无法识别的内容" },
    { "value_text_not_quoted", "VAL_ 100 A 1 one ;\n", 0, 7, "值描述无效: A" },
    { "unknown_value_table", "VAL_ 100 A NoSuchTable ;\n", 0, 7, "未知的值表: NoSuchTable" },
    { "values_of_unknown_message", "VAL_ 999 A 1 \"x\" ;\n", 0, 7, "未知的报文: 999" },
    { "float_of_16_bits", "SIG_VALTYPE_ 2147484160 B : 1;\n", 0, 7, "浮点信号的长度必须为 32 位" },
    { "comment_of_unknown_signal", "CM_ SG_ 100 Nobody \"x\";\n", 0, 7, "未知的信号: Nobody" },
    { "attribute_of_unknown_message", "BA_ \"GenMsgCycleTime\" BO_ 999 10;\n", 0, 7, "未知的报文: 999" },
    { "attribute_value_not_a_number", "BA_ \"GenMsgCycleTime\" BO_ 100 fast;\n", 0, 7,
        "属性值无效: GenMsgCycleTime" },
};

class BadLine : public ::testing::TestWithParam<BadCase> { };

TEST_P(BadLine, IsReportedWithItsNumberAndTheRestLoads)
{
    const BadCase& c = GetParam();
    const DbcReadResult read = ReadDbc(Insert(c));
    // A bad line is a problem, not an error; error is for input that is not read at all.
    EXPECT_EQ(read.error, "");
    // Exactly one: a fault must not set off others. When a BO_ line is refused, the signals below
    // it go with it silently, instead of being reported as belonging to no message.
    ASSERT_EQ(read.problems.size(), 1u) << AllProblems(read);
    EXPECT_EQ(read.problemCount, 1u);
    EXPECT_EQ(read.problems[0].line, c.line) << read.problems[0].text;
    EXPECT_NE(read.problems[0].text.find(c.text), std::string::npos) << read.problems[0].text;
    ASSERT_TRUE(read.database);
    const MessageDef* first = read.database->Find(100, false);
    // The base file's 2147484160 is 0x80000200, the extended identifier 0x200.
    const MessageDef* second = read.database->Find(0x200, true);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "First");
    // Still one signal, so those under a refused BO_ line must not fall to the message before it.
    ASSERT_EQ(first->signals.size(), 1u);
    EXPECT_EQ(first->signals[0].name, "A");
    // This comment is on the base's last line, so for text inserted earlier it shows that reading
    // went on to the end.
    EXPECT_EQ(first->signals[0].comment, "kept");
    ASSERT_EQ(second->signals.size(), 1u);
    EXPECT_EQ(second->signals[0].factor, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadLine, ::testing::ValuesIn(kBadCases),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(DbcReader, EmptyFileIsAnEmptyDatabase)
{
    // Empty input is a valid database without messages, unlike a refused file, which gives an
    // error and no database.
    const DbcReadResult read = ReadDbc("");
    EXPECT_EQ(read.error, "");
    EXPECT_TRUE(read.problems.empty());
    ASSERT_TRUE(read.database);
    EXPECT_TRUE(read.database->Messages().empty());
    EXPECT_EQ(read.database->Find(0, false), nullptr);
}

TEST(DbcReader, KeepsABoundedNumberOfProblemsAndCountsThemAll)
{
    std::string text = "BO_ 1 M: 8 X\n";
    for (int i = 0; i < 3000; ++i)
        text += "?\n";
    const DbcReadResult read = ReadDbc(text);
    // The list stops at its limit while the counter goes on to 3000. The earliest problems are the
    // ones kept, as the line number of the front entry shows.
    EXPECT_EQ(read.problems.size(), DbcReadResult::kMaxProblems);
    EXPECT_EQ(read.problemCount, 3000u);
    EXPECT_EQ(read.problems.front().line, 2u);
    ASSERT_NE(read.database->Find(1, false), nullptr);
}

// Every prefix of a sound file reads without a crash (run under the sanitizers, also without a
// read outside the bytes), and keeps the messages it has whole.
TEST(DbcReader, EveryPrefixOfASoundFileReads)
{
    const std::string sound = kSound;
    for (size_t n = 0; n <= sound.size(); ++n) {
        // The view ends in the middle of a larger buffer with no NUL behind it, so the reader has
        // to go by the length it is given.
        const DbcReadResult read = ReadDbc(std::string_view(sound).substr(0, n));
        ASSERT_TRUE(read.database) << n;
        // A cut can fall inside a statement, so problems are allowed for the shorter prefixes;
        // only the complete text must have none.
        if (n == sound.size()) {
            EXPECT_EQ(read.problemCount, 0u);
        }
    }
}

// A quoted text without its end makes every later statement stop its texts at the line's end, so
// a file of many such lines reads in one pass instead of one pass per line.
TEST(DbcReader, ManyUnclosedQuotesReadInOnePass)
{
    // If each of the 100000 lines searched the rest of the text for a closing quote, the work
    // would grow with the square of the line count.
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "CM_ \\\"\n";
    text += "BO_ 5 Last: 8 X\n";
    const DbcReadResult read = ReadDbc(text);
    // The exact count is left open. What matters is that the message on the last line is found and
    // not swallowed by an open quote.
    EXPECT_GE(read.problemCount, 1u);
    EXPECT_NE(read.database->Find(5, false), nullptr);
}

// --- text encodings ----------------------------------------------------------------------------

struct EncodingCase {
    const char* name;
    // Built from a literal, the view ends at the first NUL, so a case cannot contain one.
    std::string_view bytes; // a comment's text as the file holds it
    DbcEncoding encoding;
    const char* utf8;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Some literals are split because a hex escape takes every hex digit after it: "\xB0C" would be
// one escape, not a degree sign and a C. In the backslash case, a reader that took byte 0x5C for
// an escape would treat the closing quote as part of the text and miss its end.
const EncodingCase kEncodingCases[] = {
    { "utf8",
        "Temperatur \xC2\xB0"
        "C \xE6\xB5\x8B\xE8\xAF\x95",
        DbcEncoding::kAuto, "Temperatur °C 测试" },
    // Not UTF-8: read as Windows-1252 (0x80 is the euro sign there, 0xB0 the degree sign).
    { "windows_1252",
        "Temperatur \xB0"
        "C \x80 M\xFCller \x93quoted\x94",
        DbcEncoding::kAuto, "Temperatur °C € Müller “quoted”" },
    { "gbk", "\xB2\xE2\xCA\xD4 \xB5\xE7\xBB\xFA", DbcEncoding::kGbk, "测试 电机" },
    // A GBK character whose second byte is a backslash, before the closing quote.
    { "gbk_backslash_second_byte", "\x95\x5C", DbcEncoding::kGbk, "昞" },
    { "gbk_chosen_for_ascii", "plain", DbcEncoding::kGbk, "plain" },
};

class TextEncoding : public ::testing::TestWithParam<EncodingCase> { };

TEST_P(TextEncoding, CommentsNamesAndUnitsComeOutAsUtf8)
{
    // The same bytes go into a unit, a message comment and a value text, each directly before a
    // closing quote, so all three places must find the end of the text in the given encoding.
    const EncodingCase& c = GetParam();
    std::string file = "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"";
    file.append(c.bytes);
    file += "\" X\nCM_ BO_ 1 \"";
    file.append(c.bytes);
    file += "\";\nVAL_ 1 S 1 \"";
    file.append(c.bytes);
    file += "\";\n";
    const DbcReadResult read = ReadDbc(file, c.encoding);
    EXPECT_EQ(read.problemCount, 0u) << AllProblems(read);
    const MessageDef* m = read.database->Find(1, false);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->signals.size(), 1u);
    EXPECT_EQ(m->comment, c.utf8);
    EXPECT_EQ(m->signals[0].unit, c.utf8);
    ASSERT_EQ(m->signals[0].valueTexts.size(), 1u);
    EXPECT_EQ(m->signals[0].valueTexts[0].text, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextEncoding, ::testing::ValuesIn(kEncodingCases),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(DbcReader, Utf8ByteOrderMarkIsPassedOver)
{
    // Split so that the B of BO_ is not read as a further digit of \xBF. If the mark were left in
    // place, the first keyword would not be recognised.
    const auto db = CleanDatabase("\xEF\xBB\xBF"
                                  "BO_ 7 M: 8 X\n");
    ASSERT_TRUE(db);
    EXPECT_NE(db->Find(7, false), nullptr);
}

// --- files ---------------------------------------------------------------------------------------

class DbcFile : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Each test has its own fixture object and so its own folder, which is removed with it; the
    // fixed file names cannot clash between tests.
    QTemporaryDir dir;
};

TEST_F(DbcFile, ReadsARegularFile)
{
    ASSERT_TRUE(WriteFile(Path("a.dbc"), "BO_ 9 M: 8 X\n"));
    const DbcReadResult read = ReadDbcFile(Path("a.dbc"));
    EXPECT_EQ(read.error, "");
    EXPECT_NE(read.database->Find(9, false), nullptr);
}

struct RefusedCase {
    const char* name;
    // Returns whether the preparation worked, so that a failed one stops the test instead of
    // passing for a refusal.
    std::function<bool(const QString&)> make; // makes the path
    const char* why;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

// The missing case creates nothing and reports success. Its expected text is the platform's own
// error message, in English.
const RefusedCase kRefused[] = {
    { "missing", [](const QString&) { return true; }, "No such file" },
    { "folder", [](const QString& p) { return QDir().mkdir(p); }, "不是普通文件" },
    // A FIFO without a writer: opening it for reading would wait forever.
    { "fifo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
        "不是普通文件" },
    // Sparse: 65 MiB on paper, nothing on the disk.
    { "larger_than_64_mib",
        [](const QString& p) {
            QFile f(p);
            // 65 << 20 is 68157440 bytes, one MiB above the limit. The file is closed when f goes
            // out of scope, before the reader opens it.
            return f.open(QIODevice::WriteOnly) && f.resize(qint64(65) << 20);
        },
        "文件大于 64 MiB" },
};

// DbcFile is already a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class RefusedFile : public DbcFile, public ::testing::WithParamInterface<RefusedCase> { };

TEST_P(RefusedFile, IsNotReadAndSaysWhy)
{
    const QString path = Path("refused.dbc");
    ASSERT_TRUE(GetParam().make(path));
    const DbcReadResult read = ReadDbcFile(path);
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.error.find(GetParam().why), std::string::npos) << read.error;
    // The message must also name the file, not just the reason.
    EXPECT_NE(read.error.find("refused.dbc"), std::string::npos) << read.error;
    EXPECT_FALSE(read.database);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedFile, ::testing::ValuesIn(kRefused),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(DbcFile, Exactly64MibIsRead)
{
    QFile f(Path("big.dbc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The limit itself is still allowed. The zeros contain no line end, which is why the whole
    // file counts as a single problem below.
    ASSERT_TRUE(f.resize(kMaxDbcBytes)); // zero bytes: one line of garbage
    f.close();
    const DbcReadResult read = ReadDbcFile(Path("big.dbc"));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.problemCount, 1u);
}

} // namespace
