// Reading a plan: a count must be a whole number in range (never cut to one), and a rate search
// refuses the keys it would ignore, so a plan never passes on a limit other than the one written.
#include <gtest/gtest.h>

#include <ostream>

#include "verify/TestPlan.h"

namespace {

// Feeds small JSON plans to ParseTestPlan and checks both outcomes. One table holds single steps
// that must be refused, each with a piece of the error text they must produce; a second holds
// expect_signal steps that must parse, each with the conditions they must yield. Both
// parameterised tests wrap the step text of a row in the same "steps" array, so a row carries one
// step object and nothing around it. A separate test reads a three-step plan to check that large
// counts stay exact while rates and limits keep their fractions.
struct RefusedCase {
    const char* name;
    const char* step; // one step of a plan
    const char* reason; // part of the one-line reason
};

// GoogleTest finds this overload by the argument's namespace, so it has to stay beside the struct;
// without it a failing case would be shown as the raw bytes of its pointers.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanRefused : public ::testing::TestWithParam<RefusedCase> { };

TEST_P(PlanRefused, NamesTheKey)
{
    const RefusedCase& c = GetParam();
    QString error;
    // The QByteArray around the first literal is what makes + join text, as two plain char
    // pointers cannot be added.
    const std::optional<TestPlan> plan = ParseTestPlan(QByteArray(R"({"steps": [)") + c.step + "]}", &error);
    EXPECT_FALSE(plan.has_value());
    // Only a part of the reason is compared, but it has to name the key at fault, so a plan
    // refused for some other reason still fails the test.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
}

// These four leave the step object open: the literal that follows in a row is joined on by the
// compiler and brings the last key and the closing brace. EXPECT_STEP with "sent_min": -3} becomes
// a whole expect step for window A. They have to be macros, since only literals join this way.
// TEST_STEP already holds a count, so the rows about a bad count write out their whole step.
#define TEST_STEP R"({"action": "test", "window": "A", "count": 5, )"
#define EXPECT_STEP R"({"action": "expect", "window": "A", )"
#define SEARCH_STEP R"({"action": "rate_search", "window": "A", )"
#define SIGNAL_STEP R"({"action": "expect_signal", "window": "A", )"

// Rows that nest an object, such as "expect": {"lost": 0.5}}, need two closing braces, one for the
// object and one for the step. 1e20 is a whole number but lies above the largest 64-bit count,
// about 1.8e19, so it tests the range and not the fraction. The rows on unknown keys use some that
// are valid elsewhere: count and rate belong to a test step, yet rate_search must refuse them.
// Names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, PlanRefused,
    ::testing::Values(RefusedCase { "ExpectLostHalf", TEST_STEP R"("expect": {"lost": 0.5}})", "'lost'" },
        RefusedCase { "ExpectLostHuge", TEST_STEP R"("expect": {"lost": 1e20}})", "'lost'" },
        RefusedCase { "ExpectSentNegative", TEST_STEP R"("expect": {"sent": -1}})", "'sent'" },
        RefusedCase { "CountFractional", R"({"action": "test", "window": "A", "count": 2.5})", "'count'" },
        RefusedCase { "CountHuge", R"({"action": "test", "window": "A", "count": 1e20})", "'count'" },
        RefusedCase { "LengthFractional", TEST_STEP R"("length": 7.5})", "'length'" },
        RefusedCase { "ListSentHalf", EXPECT_STEP R"("list_sent": 0.5})", "'list_sent'" },
        RefusedCase { "ListSentMinHuge", EXPECT_STEP R"("list_sent_min": 1e20})", "'list_sent_min'" },
        RefusedCase { "ReceivedMinFractional", EXPECT_STEP R"("received_min": 2.5})", "'received_min'" },
        RefusedCase { "SentMinNegative", EXPECT_STEP R"("sent_min": -3})", "'sent_min'" },
        RefusedCase {
            "RateSearchCount", SEARCH_STEP R"("count": 100})", "unknown key 'count' for rate_search" },
        RefusedCase {
            "RateSearchSeconds", SEARCH_STEP R"("seconds": 1})", "unknown key 'seconds' for rate_search" },
        RefusedCase {
            "RateSearchRate", SEARCH_STEP R"("rate": 1000})", "unknown key 'rate' for rate_search" },
        RefusedCase { "StartRateAboveMaxRate", SEARCH_STEP R"("start_rate": 5000, "max_rate": 1000})",
            "'start_rate' (5000) is above 'max_rate' (1000)" },
        RefusedCase { "SignalWithoutWindow", R"({"action": "expect_signal", "signal": "M.S"})",
            "step 1: 'window' is needed" },
        RefusedCase { "SignalMissing", SIGNAL_STEP R"("min": 1})", "step 1: 'signal' is needed" },
        RefusedCase { "SignalWithoutMessage", SIGNAL_STEP R"("signal": "Speed"})",
            "'signal' must be Message.Signal, not 'Speed'" },
        RefusedCase { "SignalEndsInDot", SIGNAL_STEP R"("signal": "EngineData."})",
            "'signal' must be Message.Signal, not 'EngineData.'" },
        RefusedCase { "SignalTwoDots", SIGNAL_STEP R"("signal": "A.B.C"})",
            "'signal' must be Message.Signal, not 'A.B.C'" },
        RefusedCase { "SignalWithCondition", SIGNAL_STEP R"("signal": "M.S>3"})",
            "'signal' must be Message.Signal, not 'M.S>3'" },
        RefusedCase { "SignalNotText", SIGNAL_STEP R"("signal": 3})", "'signal' must be a text" },
        RefusedCase {
            "MinAsText", SIGNAL_STEP R"("signal": "M.S", "min": "3000"})", "'min' must be a number" },
        RefusedCase { "MaxNull", SIGNAL_STEP R"("signal": "M.S", "max": null})", "'max' must be a number" },
        RefusedCase {
            "EqualsTrue", SIGNAL_STEP R"("signal": "M.S", "equals": true})", "'equals' must be a number" },
        RefusedCase { "TextNumber", SIGNAL_STEP R"("signal": "M.S", "text": 3})", "'text' must be a text" },
        RefusedCase { "TextEmpty", SIGNAL_STEP R"("signal": "M.S", "text": ""})", "'text' must be a text" },
        RefusedCase { "MinAboveMax", SIGNAL_STEP R"("signal": "M.S", "min": 10, "max": 2})",
            "'min' (10) is above 'max' (2)" },
        RefusedCase { "WithinNegative", SIGNAL_STEP R"("signal": "M.S", "within_seconds": -1})",
            "'within_seconds' must be a number from 0 to 604800" },
        RefusedCase { "SignalUnknownKey", SIGNAL_STEP R"("signal": "M.S", "minimum": 1})",
            "unknown key 'minimum' for expect_signal" },
        RefusedCase { "SignalSeconds", SIGNAL_STEP R"("signal": "M.S", "seconds": 1})",
            "unknown key 'seconds' for expect_signal" }),
    [](const auto& info) { return std::string(info.param.name); });

// The counts are chosen to show a cut to 32 bits: 4294967301 is 2^32 + 5 and would come out as 5.
// A length of 3.0 is accepted because its value is whole, however it is written.
TEST(PlanCounts, WholeNumbersKeepTheirValueAndRatesStayFractional)
{
    QString error;
    const std::optional<TestPlan> plan = ParseTestPlan(R"({"steps": [
        {"action": "test", "window": "A", "rate": 1500.5, "count": 1e12, "length": 3.0,
         "max_loss_percent": 0.25, "expect": {"lost": 0, "received": 999999999999}},
        {"action": "expect", "window": "A", "received_min": 4294967301, "list_sent": 7},
        {"action": "rate_search", "window": "A", "start_rate": 100.5, "step_seconds": 0.5,
         "max_latency_p99_ms": 1.5}]})",
        &error);
    // Has to be an ASSERT, because the lines below read through the optional.
    ASSERT_TRUE(plan.has_value()) << error.toStdString();
    const PlanStep& test = plan->steps[0];
    EXPECT_EQ(test.test.rate, 1500.5);
    EXPECT_EQ(test.test.count, 1'000'000'000'000u);
    EXPECT_EQ(test.test.dataLength, 3);
    EXPECT_EQ(test.expect.at(QStringLiteral("lost")), 0u);
    EXPECT_EQ(test.expect.at(QStringLiteral("received")), 999'999'999'999u);
    const PlanStep& expect = plan->steps[1];
    // received_min is stored in the expect map under its name without the suffix, while list_sent,
    // given without one, goes to the exact map.
    EXPECT_EQ(expect.expect.at(QStringLiteral("received")), 4'294'967'301u);
    EXPECT_EQ(expect.exact.at(QStringLiteral("list_sent")), 7u);
    // A key the plan leaves out must add no entry; an entry of 0 could not be told from a written
    // 0.
    EXPECT_EQ(expect.expect.count(QStringLiteral("sent")), 0u);
    const PlanStep& search = plan->steps[2];
    EXPECT_EQ(search.search.startRate, 100.5);
    // Written as 0.5 seconds and held in milliseconds: 0.5 * 1000 = 500.
    EXPECT_EQ(search.search.step.durationMs, 500);
    EXPECT_EQ(search.search.step.limits.maxLatencyP99Ms, 1.5);
}

// The rows fill expected by position: message, signal, minimum, maximum, equals, text. A {} stands
// for a condition the step does not give.
struct SignalStepCase {
    const char* name;
    const char* step;
    SignalExpectation expected;
    double withinSeconds;
};

void PrintTo(const SignalStepCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanSignalStep : public ::testing::TestWithParam<SignalStepCase> { };

// All six fields are compared in each row, so a condition that was not written but got a value
// fails as surely as one that was lost.
TEST_P(PlanSignalStep, ReadsEveryConditionGiven)
{
    const SignalStepCase& c = GetParam();
    QString error;
    const std::optional<TestPlan> plan = ParseTestPlan(QByteArray(R"({"steps": [)") + c.step + "]}", &error);
    ASSERT_TRUE(plan.has_value()) << error.toStdString();
    const PlanStep& step = plan->steps.at(0);
    EXPECT_EQ(step.action, PlanAction::ExpectSignal);
    EXPECT_EQ(step.window, QStringLiteral("A"));
    const SignalExpectation& e = step.signal;
    EXPECT_EQ(e.message, c.expected.message);
    EXPECT_EQ(e.signal, c.expected.signal);
    EXPECT_EQ(e.minimum, c.expected.minimum);
    EXPECT_EQ(e.maximum, c.expected.maximum);
    EXPECT_EQ(e.equals, c.expected.equals);
    EXPECT_EQ(e.text, c.expected.text);
    // The within_seconds key ends up in the step's general seconds field, and is 0 when left out.
    EXPECT_EQ(step.seconds, c.withinSeconds);
}

// MinEqualsMax marks the edge of the refusal above: 2 and 2 is a valid range, 10 and 2 is not. The
// non-ASCII text checks that UTF-8 comes through the parser unchanged.
INSTANTIATE_TEST_SUITE_P(Table, PlanSignalStep,
    ::testing::Values(
        SignalStepCase { "SeenOnly", SIGNAL_STEP R"("signal": "EngineData.EngineSpeed"})",
            { QStringLiteral("EngineData"), QStringLiteral("EngineSpeed"), {}, {}, {}, {} }, 0 },
        SignalStepCase { "Range", SIGNAL_STEP R"("signal": "EEC1.EngineSpeed", "min": -12.5, "max": 3000})",
            { QStringLiteral("EEC1"), QStringLiteral("EngineSpeed"), -12.5, 3000.0, {}, {} }, 0 },
        SignalStepCase { "MinEqualsMax", SIGNAL_STEP R"("signal": "M.S", "min": 2, "max": 2})",
            { QStringLiteral("M"), QStringLiteral("S"), 2.0, 2.0, {}, {} }, 0 },
        SignalStepCase { "EqualsAndText",
            SIGNAL_STEP R"("signal": "TransmissionStatus.Gear", "equals": 3, "text": "D 前进"})",
            { QStringLiteral("TransmissionStatus"), QStringLiteral("Gear"), {}, {}, 3.0,
                QStringLiteral("D 前进") },
            0 },
        SignalStepCase { "Within", SIGNAL_STEP R"("signal": "M_1.S_2", "within_seconds": 2.5, "name": "n"})",
            { QStringLiteral("M_1"), QStringLiteral("S_2"), {}, {}, {}, {} }, 2.5 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
