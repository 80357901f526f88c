// Message names and signal conditions in the frame filter: how the text is read (or why not), and
// which frames the filter then lets through, decoded with hand-built databases whose values are
// worked out by hand below.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "HandBuiltDatabases.h"
#include "signals/MessageFilter.h"
#include "trace/FrameFilter.h"

namespace {

using namespace hand_built;

// EngineData 0x100: Speed = bytes 0-1 (Intel) * 0.1, Temp = byte 2 signed.
// Body 0x200: Sel (byte 0) selects Door (Sel 1) or Lamp (Sel 2), both in byte 1.
// EEC1: J1939 PGN 0xF004, Rpm = bytes 3-4 * 0.125.
// The second file: Shadow at 0x100 (the first file's EngineData wins there) and Other at 0x300.
std::shared_ptr<const SignalDatabases> TestDatabases()
{
    // Sel stays first in Body's signal list, since Door and Lamp name their switch by index 0.
    // Putting another signal before it means checking those indices again.
    SignalDef sel = Signal("Sel", 0, 8);
    sel.isMultiplexer = true;
    // Start bits count from bit 0 of byte 0, so 16 is byte 2 (Temp) and 24 is byte 3 (Rpm). EEC1
    // is defined with priority 3 and source address 0, so a frame sent with other values tests the
    // match by PGN rather than by the whole identifier. The order of the two inner lists is the
    // order of the files.
    return Databases({
        {
            Message(0x100, false, "EngineData",
                { Signal("Speed", 0, 16, 0.1, 0, "rpm"), Signal("Temp", 16, 8, 1, 0, "°C", true) }),
            Message(0x200, false, "Body",
                { sel, Multiplexed(Signal("Door", 8, 8), 0, 1), Multiplexed(Signal("Lamp", 8, 8), 0, 2) }),
            Message(0x0CF00400, true, "EEC1", { Signal("Rpm", 24, 16, 0.125, 0, "rpm") }, true),
        },
        {
            Message(0x100, false, "Shadow", { Signal("X", 0, 8) }),
            Message(0x300, false, "Other", { Signal("X", 0, 8) }),
        },
    });
}

// Turns a parsed term back into one compact text, so expectations can be plain strings:
// "EngineData.Speed < 1" comes back as "EngineData.Speed<1". A negative signal index means the
// term names only the message, and kNone means the signal need only be present.
std::string Describe(const MessageTerm& t)
{
    // Indexed by the numeric value of CompareOp, so the entries must keep the enum's order. The
    // empty first entry only holds the place of kNone, which is never looked up.
    static const char* const kOps[] = { "", "<", "<=", ">", ">=", "==", "!=" };
    std::string text = t.message ? t.message->name : "?";
    if (t.signal >= 0) {
        text += "." + t.message->signals[size_t(t.signal)].name;
        // QString::number writes at most six significant digits: 1e2 becomes "100" and -4.5 stays
        // "-4.5". A longer value in a new case would be rounded in the expected text too.
        if (t.op != CompareOp::kNone)
            text += kOps[int(t.op)] + QString::number(t.value).toStdString();
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
struct TextCase {
    const char* name;
    const char16_t* text;
    std::vector<std::string> terms; // as Describe writes them, when the text is good
    const char16_t* error; // the reason, when it is not
    // Last and defaulted, so that only the cases about a missing database need to spell it out.
    bool withDatabases = true;
};

// GoogleTest finds this by the argument's namespace and prints the case name on failure instead of
// the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageFilterTextTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(MessageFilterTextTest, ReadsTheTermsOrSaysWhy)
{
    const TextCase& c = GetParam();
    const auto databases = TestDatabases();
    // The parser gets a bare pointer, so the local `databases` must stay alive until Describe has
    // read the messages the terms refer to.
    const MessageFilterResult r
        = ParseMessageFilter(QString::fromUtf16(c.text), c.withDatabases ? databases.get() : nullptr);
    // Qt compares a null and an empty QString as equal, so a good text passes with either kind of
    // empty error.
    EXPECT_EQ(r.error, c.error ? QString::fromUtf16(c.error) : QString());
    std::vector<std::string> terms;
    for (const MessageTerm& t : r.terms)
        terms.push_back(Describe(t));
    // What an unreadable text leaves in the terms is not pinned down: "EngineData, Engine" has a
    // good term before the bad one.
    if (!c.error) {
        EXPECT_EQ(terms, c.terms);
    }
}

// A comma, a semicolon, a blank and the full-width comma all separate terms, yet blanks around an
// operator stay inside one term. Blank text gives no terms and no error, even without a database.
// Positions in messages count from 1: "EngineData" has ten characters, so the "#" is the 11th.
// Names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, MessageFilterTextTest,
    ::testing::Values(TextCase { "Empty", u"  ", {}, nullptr },
        TextCase { "EmptyWithoutDatabases", u"", {}, nullptr, false },
        TextCase { "MessageName", u"EngineData", { "EngineData" }, nullptr },
        TextCase { "SignalPresent", u"Body.Door", { "Body.Door" }, nullptr },
        TextCase { "ConditionFromTheHelp", u"EngineData.Speed>3000", { "EngineData.Speed>3000" }, nullptr },
        TextCase { "EveryOperatorWithBlanks",
            u"EngineData.Speed < 1, EngineData.Speed <= 2; EngineData.Speed>=3 EngineData.Temp != -4.5，"
            u"EngineData.Temp==1e2",
            { "EngineData.Speed<1", "EngineData.Speed<=2", "EngineData.Speed>=3", "EngineData.Temp!=-4.5",
                "EngineData.Temp==100" },
            nullptr },
        TextCase { "SingleEqualsSign", u"Body.Lamp=1", { "Body.Lamp==1" }, nullptr },
        TextCase { "NameFromTheSecondFile", u"Other", { "Other" }, nullptr },
        TextCase { "UnknownMessage", u"EngineData, Engine", {}, u"没有名为“Engine”的报文" },
        TextCase { "NamesAreExact", u"enginedata", {}, u"没有名为“enginedata”的报文" },
        TextCase { "UnknownSignal", u"EngineData.Spd>1", {}, u"报文“EngineData”没有名为“Spd”的信号" },
        TextCase { "DotWithoutSignal", u"EngineData.", {}, u"“EngineData.”后缺少信号名" },
        TextCase { "OperatorWithoutValue", u"EngineData.Speed >", {}, u"“EngineData.Speed>”后缺少数值" },
        TextCase { "NotAnOperator", u"EngineData.Speed=>3", {}, u"“=>”不是比较符：可用 <、<=、>、>=、==、!=" },
        TextCase { "ValueNotANumber", u"EngineData.Speed>fast", {}, u"“fast”不是数值" },
        TextCase { "StrayCharacter", u"EngineData#", {}, u"第11个字符“#”无法识别" },
        TextCase { "NoDatabaseLoaded", u"EngineData", {}, u"没有载入数据库，无法按报文名筛选", false }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
struct MatchCase {
    const char* name;
    const char16_t* text;
    CanFrame frame;
    bool shown;
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageFilterMatchTest : public ::testing::TestWithParam<MatchCase> { };

TEST_P(MessageFilterMatchTest, LetsThroughTheFramesNamed)
{
    const MatchCase& c = GetParam();
    FilterTexts texts;
    // The other criteria keep their defaults, so the outcome depends on the message text alone.
    texts.messages = QString::fromUtf16(c.text);
    // The temporary owner of the databases ends with this statement; Matches below decodes with
    // what the filter itself keeps.
    const FilterBuild build = BuildFilter(texts, TestDatabases());
    // Stops here because an unreadable text leaves the message criterion inactive, and the cases
    // expecting a frame to be shown would then pass for the wrong reason.
    ASSERT_EQ(build.messageError, QString());
    ASSERT_TRUE(build.filter.IsActive());
    EXPECT_EQ(build.filter.Matches(c.frame), c.shown);
}

// RemoteFrameHasNoValues asks for >=0 so that a missing value read as 0 would be noticed. Door and
// Lamp share byte 1, so in OneTermsConditionFailsAnotherHolds that byte is 1 for both, but Sel 2
// rules out Door and only the Lamp term holds.
INSTANTIATE_TEST_SUITE_P(Frames, MessageFilterMatchTest,
    ::testing::Values(MatchCase { "MessageOfTheFrame", u"EngineData", Frame(0x100, false, { 0, 0, 0 }), true },
        MatchCase { "SameNumberExtendedIsAnotherFrame", u"EngineData", Frame(0x100, true, { 0, 0, 0 }), false },
        MatchCase { "OtherIdentifier", u"EngineData", Frame(0x101, false, { 0, 0, 0 }), false },
        MatchCase { "AnyTermMatches", u"Body, EngineData", Frame(0x100, false, { 0 }), true },
        MatchCase { "RemoteFrameOfTheMessage", u"EngineData", Frame(0x100, false, {}, false, true), true },
        // 0x7531 = 30001: 3000.1 rpm
        MatchCase { "ValueAboveTheLimit", u"EngineData.Speed>3000", Frame(0x100, false, { 0x31, 0x75, 0 }), true },
        // 0x7530 = 30000: 3000 rpm is not above 3000
        MatchCase { "ValueAtTheLimit", u"EngineData.Speed>3000", Frame(0x100, false, { 0x30, 0x75, 0 }), false },
        MatchCase { "ValueAtTheLimitInclusive", u"EngineData.Speed>=3000", Frame(0x100, false, { 0x30, 0x75, 0 }),
            true },
        // raw 3 * 0.1 is 0.30000000000000004 in double: still equal to 0.3
        MatchCase { "ScalingRoundingIsEqual", u"EngineData.Speed==0.3", Frame(0x100, false, { 3, 0, 0 }), true },
        MatchCase { "ScalingRoundingIsNotBelow", u"EngineData.Speed<0.3", Frame(0x100, false, { 3, 0, 0 }), false },
        MatchCase { "NotEqual", u"EngineData.Speed!=0.3", Frame(0x100, false, { 4, 0, 0 }), true },
        // 0xF6 as a signed byte is -10
        MatchCase { "SignedValue", u"EngineData.Temp<0", Frame(0x100, false, { 0, 0, 0xF6 }), true },
        MatchCase { "SignedValueAboveZero", u"EngineData.Temp<0", Frame(0x100, false, { 0, 0, 0x05 }), false },
        MatchCase { "FrameTooShortForTheSignal", u"EngineData.Temp<0", Frame(0x100, false, { 0, 0 }), false },
        MatchCase { "RemoteFrameHasNoValues", u"EngineData.Speed>=0", Frame(0x100, false, {}, false, true), false },
        MatchCase { "MultiplexedSignalSelected", u"Body.Door", Frame(0x200, false, { 1, 0 }), true },
        MatchCase { "MultiplexedSignalNotSelected", u"Body.Door", Frame(0x200, false, { 2, 0 }), false },
        MatchCase { "ConditionOnTheSelectedSignal", u"Body.Lamp==1", Frame(0x200, false, { 2, 1 }), true },
        MatchCase { "OneTermsConditionFailsAnotherHolds", u"Body.Door==1, Body.Lamp==1", Frame(0x200, false, { 2, 1 }),
            true },
        // priority 6, source address 0x17: the J1939 message of PGN 0xF004
        MatchCase { "J1939FromAnotherSource", u"EEC1", Frame(0x18F00417, true, { 0, 0, 0, 0, 0 }), true },
        // 0x3E80 = 16000: 2000 rpm
        MatchCase { "J1939Condition", u"EEC1.Rpm==2000", Frame(0x18F00417, true, { 0, 0, 0, 0x80, 0x3E }), true },
        MatchCase { "MessageOfTheSecondFile", u"Other", Frame(0x300, false, { 1 }), true },
        MatchCase { "TheFirstFileKnowingTheFrameDecides", u"Shadow", Frame(0x100, false, { 1 }), false }),
    [](const auto& info) { return std::string(info.param.name); });

// Terms within one message text are alternatives, while separate criteria must hold together. The
// two frames differ only in direction, so the second is rejected by that criterion alone.
TEST(MessageFilterWithOtherCriteria, EveryCriterionMustHold)
{
    FilterTexts texts;
    texts.messages = QStringLiteral("EngineData");
    texts.direction = DirectionChoice::kSend;
    const FilterBuild build = BuildFilter(texts, TestDatabases());
    EXPECT_TRUE(build.filter.Matches(Frame(0x100, false, { 0 }, true)));
    EXPECT_FALSE(build.filter.Matches(Frame(0x100, false, { 0 }, false))) << "received, not sent";
}

TEST(MessageFilterWithOtherCriteria, AnUnreadableTextFiltersNothingAndSaysWhy)
{
    FilterTexts texts;
    // "Engine" is only the beginning of a known name, which is not enough to match.
    texts.messages = QStringLiteral("Engine");
    // Read as hexadecimal: the frame 0x100 below passes, which decimal 100 (0x64) would not allow.
    texts.identifiers = QStringLiteral("100");
    const FilterBuild build = BuildFilter(texts, TestDatabases());
    EXPECT_EQ(build.messageError, QStringLiteral("没有名为“Engine”的报文"));
    // Asks the message criterion alone, as the filter as a whole is still active through the
    // identifier.
    EXPECT_FALSE(build.filter.messages.IsActive());
    EXPECT_TRUE(build.filter.Matches(Frame(0x100, false, { 0 }))) << "the identifier criterion still applies";
    // Without this rejection, a filter that dropped every criterion after the error would pass the
    // check above as well.
    EXPECT_FALSE(build.filter.Matches(Frame(0x200, false, { 0 })));
}

} // namespace
