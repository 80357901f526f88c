// socketcand's raw-mode texts: frame lines as clients parse them, and the commands clients send.
#include <gtest/gtest.h>

#include <string>

#include "bridge/SocketcandText.h"

namespace {

// Checks the text side of the socketcand protocol without any socket: writing one frame as a line,
// reading the inside of one command, and cutting the next command out of a run of bytes. Each of
// the three has a struct of cases, a parameterized fixture and a table, and one test body compares
// the function's result with the row. The cutting returns the text between the brackets, which is
// the form the command parser is given in its own table, so the two tables have to agree on that
// form.
CanFrame Frame(uint32_t id, bool extended, std::initializer_list<uint8_t> data, bool remote = false)
{
    CanFrame f;
    f.bExtended = extended;
    f.bRemote = remote;
    // The identifier is stored with its highest byte first: 0x18FF0102 becomes 18, FF, 01, 02
    // through shifts of 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i)
        f.byId[i] = uint8_t(id >> (24 - 8 * i));
    // nLen is the write index and ends as the length, so it must start at zero. No row gives more
    // than eight bytes.
    for (uint8_t b : data)
        f.byData[f.nLen++] = b;
    return f;
}

struct LineCase {
    const char* name;
    CanFrame frame;
    // Microseconds, written as seconds, a point and six padded digits: 2000001 becomes 2.000001.
    int64_t wallUs;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameLine : public ::testing::TestWithParam<LineCase> { };

TEST_P(FrameLine, IsWrittenAsSocketcandWritesIt)
{
    char out[kFrameLineMax];
    // The string is built from the returned length, so the check does not rely on a terminating
    // zero in the buffer.
    const size_t n = FormatFrameLine(GetParam().frame, GetParam().wallUs, out);
    EXPECT_EQ(std::string(out, n), GetParam().line);
}

// Identifiers take three digits or eight, padded with zeros. A value above 7FF takes eight even
// when the frame is marked standard, as 0x1234 shows. Without data both spaces around the empty
// field stay, and a remote frame of length 2 still prints no bytes.
INSTANTIATE_TEST_SUITE_P(Frames, FrameLine,
    ::testing::Values(
        LineCase { "StandardThreeDigits", Frame(0x123, false, { 0x01, 0xAB, 0xff }), 1734500000123456,
            "< frame 123 1734500000.123456 01ABFF >" },
        LineCase { "StandardLowIdPadded", Frame(0x5, false, { 0x00 }), 2000001, "< frame 005 2.000001 00 >" },
        LineCase { "ExtendedEightDigits", Frame(0x18FF0102, true, { 1, 2, 3, 4, 5, 6, 7, 8 }), 1000000,
            "< frame 18FF0102 1.000000 0102030405060708 >" },
        LineCase { "ExtendedLowIdPadded", Frame(0x7F, true, {}), 0, "< frame 0000007F 0.000000  >" },
        LineCase { "EmptyKeepsTheSpaceBeforeTheBracket", Frame(0x7FF, false, {}), 999999,
            "< frame 7FF 0.999999  >" },
        LineCase { "RemoteCarriesNoData", Frame(0x100, false, { 0, 0 }, true), 1, "< frame 100 0.000001  >" },
        LineCase { "StandardIdBeyondElevenBitsIsNotCut", Frame(0x1234, false, { 9 }), 5000000,
            "< frame 00001234 5.000000 09 >" }),
    [](const auto& info) { return std::string(info.param.name); });

struct CommandCase {
    const char* name;
    const char* text;
    SocketcandCommand::Kind kind;
    // Compared for Send rows only, so the other rows leave these three at their defaults.
    uint32_t id = 0;
    bool extended = false;
    std::vector<uint8_t> data = {};
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class Command : public ::testing::TestWithParam<CommandCase> { };

TEST_P(Command, IsReadAsTheClientMeantIt)
{
    const CommandCase& c = GetParam();
    const SocketcandCommand got = ParseSocketcandCommand(QByteArrayView(c.text));
    // A wrong kind ends the test here, before frame fields that would mean nothing are compared;
    // the parser's own reason is printed.
    ASSERT_EQ(got.kind, c.kind) << got.error.constData();
    if (c.kind == SocketcandCommand::Kind::Bad) {
        EXPECT_FALSE(got.error.isEmpty());
    }
    if (c.kind != SocketcandCommand::Kind::Send)
        return;
    EXPECT_EQ(IdentifierOf(got.frame), c.id);
    EXPECT_EQ(bool(got.frame.bExtended), c.extended);
    EXPECT_EQ(got.frame.bRemote, 0);
    // Taking exactly nLen bytes checks length and content in one comparison.
    EXPECT_EQ(std::vector<uint8_t>(got.frame.byData, got.frame.byData + got.frame.nLen), c.data);
}

using K = SocketcandCommand::Kind;
// More than three digits, or a value above 7FF, makes an identifier extended: 0123 is extended
// though its value is 0x123. Eight digits and 1FFFFFFF are the upper bounds, so 20000000 is
// refused by value and 000000001 by its digits. The byte count must match the stated length
// exactly.
INSTANTIATE_TEST_SUITE_P(Commands, Command,
    ::testing::Values(CommandCase { "Open", " open demo_1 ", K::Open },
        CommandCase { "RawMode", "rawmode", K::RawMode }, CommandCase { "Echo", " echo ", K::Echo },
        CommandCase { "SendStandard", " send 123 3 01 02 03 ", K::Send, 0x123, false, { 1, 2, 3 } },
        // python-can writes the length and each byte without leading zeros, in lower case.
        CommandCase { "SendShortLowerCaseBytes", "send 7ff 3 1 a ff", K::Send, 0x7FF, false, { 1, 0xA, 0xFF } },
        CommandCase { "SendEmpty", "send 001 0", K::Send, 0x1, false, {} },
        CommandCase { "SendEightDigitsIsExtended", "send 00000123 1 00", K::Send, 0x123, true, { 0 } },
        CommandCase { "SendFourDigitsIsExtended", "send 0123 0", K::Send, 0x123, true, {} },
        CommandCase { "SendAbove7FFIsExtended", "send 800 0", K::Send, 0x800, true, {} },
        CommandCase { "SendSevenDigitsFromPythonCan", "send CF00400 2 11 22", K::Send, 0xCF00400, true,
            { 0x11, 0x22 } },
        CommandCase { "SendEightBytes", "send 1FFFFFFF 8 1 2 3 4 5 6 7 8", K::Send, 0x1FFFFFFF, true,
            { 1, 2, 3, 4, 5, 6, 7, 8 } },
        CommandCase { "Empty", "   ", K::Bad }, CommandCase { "Unknown", "bcmmode", K::Bad },
        CommandCase { "OpenWithoutName", "open", K::Bad }, CommandCase { "OpenTwoNames", "open a b", K::Bad },
        CommandCase { "EchoWithArgument", "echo 1", K::Bad },
        CommandCase { "SendBadHexId", "send 12G 1 00", K::Bad },
        CommandCase { "SendIdBeyond29Bits", "send 20000000 0", K::Bad },
        CommandCase { "SendIdOfNineDigits", "send 000000001 0", K::Bad },
        CommandCase { "SendBadHexByte", "send 123 1 zz", K::Bad },
        CommandCase { "SendByteOfThreeDigits", "send 123 1 100", K::Bad },
        CommandCase { "SendLengthAbove8", "send 123 9 1 2 3 4 5 6 7 8 9", K::Bad },
        CommandCase { "SendFewerBytesThanLength", "send 123 2 01", K::Bad },
        CommandCase { "SendMoreBytesThanLength", "send 123 1 01 02", K::Bad },
        CommandCase { "SendWithoutLength", "send 123", K::Bad },
        CommandCase { "SendSignedLength", "send 123 -1", K::Bad }),
    [](const auto& info) { return std::string(info.param.name); });

struct InputCase {
    const char* name;
    const char* buffer;
    SocketcandInput::Kind kind;
    const char* text;
    // How many bytes the caller can drop from the front of its buffer before asking again.
    qsizetype consumed;
};

void PrintTo(const InputCase& c, std::ostream* os)
{
    *os << c.name;
}

class Input : public ::testing::TestWithParam<InputCase> { };

TEST_P(Input, IsCutAtTheCommandsEnd)
{
    const InputCase& c = GetParam();
    const SocketcandInput in = NextSocketcandInput(QByteArrayView(c.buffer), 16);
    EXPECT_EQ(in.kind, c.kind);
    EXPECT_EQ(in.text.toStdString(), c.text);
    EXPECT_EQ(in.consumed, c.consumed);
}

using I = SocketcandInput::Kind;
// Only the first command is taken: "< echo >" uses 8 bytes and the next one stays. Leading
// whitespace counts, so " \r\n" before it makes 11, and it is used up even when the command is
// still incomplete: "  < ech" gives 2. Garbage takes its line end along (6) but leaves a following
// bracket in place (5), so the command after it can still be read.
INSTANTIATE_TEST_SUITE_P(Inputs, Input,
    ::testing::Values(InputCase { "Whole", "< echo >< rawmode >", I::Command, " echo ", 8 },
        InputCase { "AfterWhitespace", " \r\n< echo >", I::Command, " echo ", 11 },
        InputCase { "OnlyWhitespace", " \n ", I::Incomplete, "", 3 },
        InputCase { "Piece", "  < ech", I::Incomplete, "", 2 },
        InputCase { "GarbageToLineEnd", "hello\n< echo >", I::Garbage, "hello", 6 },
        InputCase { "GarbageToBracket", "hello< echo >", I::Garbage, "hello", 5 },
        InputCase { "GarbageWithoutEndYet", "hello", I::Incomplete, "", 0 },
        // The limit is 16 bytes here: a command of 16 bytes fits, 17 does not.
        InputCase { "AtTheLimit", "<12345678901234>", I::Command, "12345678901234", 16 },
        InputCase { "OverTheLimit", "<123456789012345>", I::TooLong, "", 0 },
        InputCase { "OverTheLimitWithoutEnd", "<1234567890123456", I::TooLong, "", 0 },
        InputCase { "GarbageOverTheLimit", "abcdefghijklmnopq", I::TooLong, "", 0 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
