// The judgements of plan steps that need no link: window counters and a test's exact counts in
// 64 bits (a long run passes 2^32 frames), when a finished rate search fails its step, and a
// signal's last value against an expect_signal step.
#include <gtest/gtest.h>

#include <ostream>

#include "run/PlanChecks.h"

namespace {

// The first count that no longer fits in 32 bits. The rows add small offsets to it, so a count cut
// to 32 bits would read as just that offset: 2^32 + 5 would become 5.
constexpr uint64_t k2To32 = 4'294'967'296u;

// One row gives a step a single wanted count under `key` and judges it against all three counts.
struct WindowCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* key; // "received", "sent" or "list_sent"
    bool exact; // list_sent (exact) rather than a minimum
    uint64_t wanted;
    // Filled by position in the table: received, sent, then list_sent.
    WindowCounts counts;
    const char* reason; // null: passes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowCountsAbove32Bits : public ::testing::TestWithParam<WindowCase> { };

TEST_P(WindowCountsAbove32Bits, JudgedAndReportedWhole)
{
    const WindowCase& c = GetParam();
    PlanStep step;
    // Only one of the two maps gets an entry, so the other kind of condition cannot add a reason
    // of its own.
    step.action = PlanAction::Expect;
    (c.exact ? step.exact : step.expect)[QLatin1String(c.key)] = c.wanted;
    // The whole list is compared below, so a second, unexpected reason fails the test just as a
    // missing one does.
    const QStringList reasons = JudgeWindowCounts(step, c.counts);
    if (c.reason)
        EXPECT_EQ(reasons, QStringList { QString::fromUtf8(c.reason) });
    else
        EXPECT_TRUE(reasons.isEmpty()) << reasons.join(QLatin1Char('\n')).toStdString();

    // toInteger() returns 0 for a missing key, so a row only proves the keys whose count is not 0.
    // Each of the three keys has such a row in the table.
    const QJsonObject json = WindowCountsToJson(c.counts);
    EXPECT_EQ(json.value(QStringLiteral("received")).toInteger(), qint64(c.counts.received));
    EXPECT_EQ(json.value(QStringLiteral("sent")).toInteger(), qint64(c.counts.sent));
    EXPECT_EQ(json.value(QStringLiteral("list_sent")).toInteger(), qint64(c.counts.listSent));
}

// The last row guards against a false pass: 2^32 + 1 cut to 32 bits is 1, exactly the wanted
// value, so only a comparison in 64 bits reports it.
INSTANTIATE_TEST_SUITE_P(Table, WindowCountsAbove32Bits,
    ::testing::Values(
        WindowCase { "ReceivedMinMet", "received", false, k2To32 + 5, { k2To32 + 5, 0, 0 }, nullptr },
        WindowCase { "ReceivedMinMissedByOne", "received", false, k2To32 + 6, { k2To32 + 5, 0, 0 },
            "received_min: 4294967301 frames received, fewer than 4294967302" },
        // Wrapped at 32 bits, 2^32 + 5 frames would read as 5 and fail a minimum of 6.
        WindowCase { "SentMinAboveTheWrappedValue", "sent", false, 6, { 0, k2To32 + 5, 0 }, nullptr },
        WindowCase { "ListSentExact", "list_sent", true, k2To32 + 1, { 0, 0, k2To32 + 1 }, nullptr },
        WindowCase { "ListSentExactNotTheWrappedValue", "list_sent", true, 1, { 0, 0, k2To32 + 1 },
            "list_sent: 4294967297 frames list_sent, not 1" }),
    [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
    const char* key;
    // A pointer to member lets one test body change a different count for each row.
    uint64_t LinkTestCounts::*field;
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.key;
}

class TestCountOffByOne : public ::testing::TestWithParam<CountCase> { };

// Judges the same counts twice: first against a map that matches them, then with one entry raised
// by 1. The counts stay the same in between, so the reason can only come from that entry.
TEST_P(TestCountOffByOne, FailsWithThatCountOnly)
{
    const CountCase& c = GetParam();
    LinkTestCounts counts;
    counts.sent = counts.received = k2To32 + 10;
    // For `sent` and `received` this replaces 2^32 + 10; for the other five it replaces the count
    // the map expects to be 0.
    counts.*c.field = k2To32 + 3;
    // All seven counts are expected here, so a change that leaks into another count shows up as an
    // extra reason.
    std::map<QString, uint64_t> expect = { { QStringLiteral("sent"), k2To32 + 10 },
        { QStringLiteral("received"), k2To32 + 10 }, { QStringLiteral("lost"), 0 },
        { QStringLiteral("duplicated"), 0 }, { QStringLiteral("out_of_order"), 0 },
        { QStringLiteral("corrupted"), 0 }, { QStringLiteral("foreign"), 0 } };
    expect[QLatin1String(c.key)] = k2To32 + 3;
    EXPECT_TRUE(JudgeTestCounts(expect, counts).isEmpty()) << "every count as counted";

    // The count is 4294967296 + 3 = 4294967299 and the step now wants 4294967300. The high halves
    // are equal, so this also shows that both numbers are printed whole.
    expect[QLatin1String(c.key)] = k2To32 + 4;
    EXPECT_EQ(JudgeTestCounts(expect, counts),
        QStringList { QStringLiteral("expect %1: 4294967299, not 4294967300").arg(QLatin1String(c.key)) });
}

// The key serves as the test name too. It is the plan's spelling, which can differ from the
// field's, as with out_of_order and outOfOrder.
INSTANTIATE_TEST_SUITE_P(Table, TestCountOffByOne,
    ::testing::Values(CountCase { "sent", &LinkTestCounts::sent },
        CountCase { "received", &LinkTestCounts::received }, CountCase { "lost", &LinkTestCounts::lost },
        CountCase { "duplicated", &LinkTestCounts::duplicated },
        CountCase { "out_of_order", &LinkTestCounts::outOfOrder },
        CountCase { "corrupted", &LinkTestCounts::corrupted },
        CountCase { "foreign", &LinkTestCounts::foreign }),
    [](const auto& info) { return std::string(info.param.key); });

struct SearchCase {
    const char* name;
    std::vector<bool> stepsPassed; // at 1000, 2000, 4000 frames/s
    bool stoppedEarly;
    // -1 lies below every rate in the table, so those rows can never fail for their minimum.
    double minRate;
    const char* reason; // null: passes
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class RateSearchVerdict : public ::testing::TestWithParam<SearchCase> { };

// Builds by hand the result a search would leave behind, so no frames have to be sent to judge it.
TEST_P(RateSearchVerdict, FailsWithoutAPassingRateOrBelowMinRate)
{
    const SearchCase& c = GetParam();
    RateSearchResult r;
    r.finished = true;
    r.stoppedEarly = c.stoppedEarly;
    // The rate doubles after each step: { true, true, false } gives steps at 1000, 2000 and 4000
    // frames/s with 2000 as the highest lossless rate.
    double rate = 1000;
    for (bool passed : c.stepsPassed) {
        RateSearchStep step;
        step.rate = rate;
        step.passed = passed;
        // Rates only rise, so the last passing step leaves the highest one. If no step passes,
        // highestLosslessRate keeps its default, and the failed step's reason is what the verdict
        // quotes.
        if (passed)
            r.highestLosslessRate = rate;
        else
            step.reason = QStringLiteral("max_latency_p99_ms: latency p99 42.000 ms is above 1 ms");
        r.steps.push_back(step);
        rate *= 2;
    }
    const QStringList reasons = JudgeRateSearch(r, c.minRate);
    if (c.reason)
        EXPECT_EQ(reasons, QStringList { QString::fromUtf8(c.reason) });
    else
        EXPECT_TRUE(reasons.isEmpty()) << reasons.join(QLatin1Char('\n')).toStdString();
}

// The minimum is inclusive: 2000 found against 2000 wanted passes, while 1000 against 1500 fails.
// EndedEarly fails even though its only step passed.
INSTANTIATE_TEST_SUITE_P(Table, RateSearchVerdict,
    ::testing::Values(SearchCase { "FoundARate", { true, true, false }, false, -1, nullptr },
        SearchCase { "AtOrAboveMinRate", { true, true, false }, false, 2000, nullptr },
        SearchCase { "BelowMinRate", { true, false }, false, 1500,
            "min_rate: highest lossless rate 1000 frames/s is below 1500 frames/s" },
        SearchCase { "StartRateFailed", { false }, false, -1,
            "no rate passed: at 1000 frames/s max_latency_p99_ms: latency p99 42.000 ms is above 1 ms" },
        SearchCase { "EndedEarly", { true }, true, -1, "ended early" }),
    [](const auto& info) { return std::string(info.param.name); });

// An expect_signal step's verdict on a last value: the scaling's rounding never decides a limit
// (0.1 * 3 is 0.30000000000000004, and still at most 0.3), and a failure names the value seen.
struct SignalCase {
    const char* name;
    double physical; // the last value; a value text when `text` is set
    const char* text;
    SignalExpectation expected;
    const char* reason; // null: passes
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignalVerdict : public ::testing::TestWithParam<SignalCase> { };

TEST_P(SignalVerdict, EveryConditionOnTheLastValue)
{
    const SignalCase& c = GetParam();
    // The entry below holds only pointers to the message, the signal and the text, so these locals
    // must outlive the call to JudgeSignal.
    MessageDef message;
    message.name = "M";
    SignalDef signal;
    signal.name = "S";
    signal.unit = "V";
    // A std::string must not be built from a null pointer, hence the empty fallback. It is never
    // seen by the judgement, since entry.text stays null in that case.
    const std::string text = c.text ? c.text : "";
    SignalEntry entry;
    entry.message = &message;
    entry.signal = &signal;
    entry.physical = c.physical;
    entry.text = c.text ? &text : nullptr;
    // The table leaves both names empty, and the parameter is const, so the names go into a copy.
    SignalExpectation expected = c.expected;
    expected.message = QStringLiteral("M");
    expected.signal = QStringLiteral("S");
    const QString reason = JudgeSignal(expected, &entry, 0);
    // A pass is an empty reason; QString treats a null and an empty string as equal here.
    EXPECT_EQ(reason, c.reason ? QString::fromUtf8(c.reason) : QString());
}

// Keeps the table rows short: an argument given as {} sets no condition, and the two names stay
// empty until the test fills them in.
SignalExpectation Expect(std::optional<double> min, std::optional<double> max, std::optional<double> equals,
    std::optional<QString> text = {})
{
    return { QString(), QString(), min, max, equals, text };
}

// Limits are inclusive, as AtMin shows. 0.4 * 3 is 1.2000000000000002 and still has to equal 1.2.
// When several conditions miss, as in TwoMissed, one reason joins them with "and"; a value text is
// shown in brackets only if the entry has one.
INSTANTIATE_TEST_SUITE_P(Table, SignalVerdict,
    ::testing::Values(SignalCase { "NoConditionSeen", 7, nullptr, Expect({}, {}, {}), nullptr },
        SignalCase { "RoundedScalingAtMax", 0.1 * 3, nullptr, Expect({}, 0.3, {}), nullptr },
        SignalCase { "RoundedScalingEquals", 0.4 * 3, nullptr, Expect({}, {}, 1.2), nullptr },
        SignalCase { "AtMin", -40, nullptr, Expect(-40.0, {}, {}), nullptr },
        SignalCase { "BelowMin", 2500, nullptr, Expect(3000.0, {}, {}), "M.S = 2500 V, expected ≥ 3000" },
        SignalCase { "AboveMax", 4.25, nullptr, Expect(0.0, 4.2, {}), "M.S = 4.25 V, expected ≤ 4.2" },
        SignalCase { "NotEqual", 1.5, nullptr, Expect({}, {}, 1.25), "M.S = 1.5 V, expected = 1.25" },
        SignalCase { "OtherText", 3, "D", Expect({}, {}, {}, QStringLiteral("P")),
            "M.S = 3 V (D), expected text 'P'" },
        SignalCase { "NoTextAtAll", 9, nullptr, Expect({}, {}, {}, QStringLiteral("P")),
            "M.S = 9 V, expected text 'P'" },
        SignalCase { "TwoMissed", 3, "D", Expect({}, 2.0, {}, QStringLiteral("P")),
            "M.S = 3 V (D), expected ≤ 2 and text 'P'" },
        SignalCase { "AllMet", 3, "D", Expect(1.0, 3.0, 3.0, QStringLiteral("D")), nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

// A null entry stands for a signal without a last value. A wait of 0 leaves the time out of the
// reason, while 2 adds "in 2 s".
TEST(SignalVerdictNeverSeen, SaysHowLongItWaited)
{
    SignalExpectation expected;
    expected.message = QStringLiteral("EngineData");
    expected.signal = QStringLiteral("Speed");
    EXPECT_EQ(JudgeSignal(expected, nullptr, 0), QStringLiteral("EngineData.Speed never seen"));
    EXPECT_EQ(JudgeSignal(expected, nullptr, 2), QStringLiteral("EngineData.Speed never seen in 2 s"));
}

} // namespace
