// The judgements of plan steps that need no link: window counters and a test's exact counts in
// 64 bits (a long run passes 2^32 frames), and when a finished rate search fails its step.
#include <gtest/gtest.h>

#include <ostream>

#include "run/PlanChecks.h"

namespace {

constexpr uint64_t k2To32 = 4'294'967'296u;

struct WindowCase {
    const char* name;
    const char* key; // "received", "sent" or "list_sent"
    bool exact; // list_sent (exact) rather than a minimum
    uint64_t wanted;
    WindowCounts counts;
    const char* reason; // null: passes
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowCountsAbove32Bits : public ::testing::TestWithParam<WindowCase> { };

TEST_P(WindowCountsAbove32Bits, JudgedAndReportedWhole)
{
    const WindowCase& c = GetParam();
    PlanStep step;
    step.action = PlanAction::Expect;
    (c.exact ? step.exact : step.expect)[QLatin1String(c.key)] = c.wanted;
    const QStringList reasons = JudgeWindowCounts(step, c.counts);
    if (c.reason)
        EXPECT_EQ(reasons, QStringList { QString::fromUtf8(c.reason) });
    else
        EXPECT_TRUE(reasons.isEmpty()) << reasons.join(QLatin1Char('\n')).toStdString();

    const QJsonObject json = WindowCountsToJson(c.counts);
    EXPECT_EQ(json.value(QStringLiteral("received")).toInteger(), qint64(c.counts.received));
    EXPECT_EQ(json.value(QStringLiteral("sent")).toInteger(), qint64(c.counts.sent));
    EXPECT_EQ(json.value(QStringLiteral("list_sent")).toInteger(), qint64(c.counts.listSent));
}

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
    uint64_t LinkTestCounts::*field;
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.key;
}

class TestCountOffByOne : public ::testing::TestWithParam<CountCase> { };

TEST_P(TestCountOffByOne, FailsWithThatCountOnly)
{
    const CountCase& c = GetParam();
    LinkTestCounts counts;
    counts.sent = counts.received = k2To32 + 10;
    counts.*c.field = k2To32 + 3;
    std::map<QString, uint64_t> expect = { { QStringLiteral("sent"), k2To32 + 10 },
        { QStringLiteral("received"), k2To32 + 10 }, { QStringLiteral("lost"), 0 },
        { QStringLiteral("duplicated"), 0 }, { QStringLiteral("out_of_order"), 0 },
        { QStringLiteral("corrupted"), 0 }, { QStringLiteral("foreign"), 0 } };
    expect[QLatin1String(c.key)] = k2To32 + 3;
    EXPECT_TRUE(JudgeTestCounts(expect, counts).isEmpty()) << "every count as counted";

    expect[QLatin1String(c.key)] = k2To32 + 4;
    EXPECT_EQ(JudgeTestCounts(expect, counts),
        QStringList { QStringLiteral("expect %1: 4294967299, not 4294967300").arg(QLatin1String(c.key)) });
}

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
    double minRate;
    const char* reason; // null: passes
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class RateSearchVerdict : public ::testing::TestWithParam<SearchCase> { };

TEST_P(RateSearchVerdict, FailsWithoutAPassingRateOrBelowMinRate)
{
    const SearchCase& c = GetParam();
    RateSearchResult r;
    r.finished = true;
    r.stoppedEarly = c.stoppedEarly;
    double rate = 1000;
    for (bool passed : c.stepsPassed) {
        RateSearchStep step;
        step.rate = rate;
        step.passed = passed;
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

INSTANTIATE_TEST_SUITE_P(Table, RateSearchVerdict,
    ::testing::Values(SearchCase { "FoundARate", { true, true, false }, false, -1, nullptr },
        SearchCase { "AtOrAboveMinRate", { true, true, false }, false, 2000, nullptr },
        SearchCase { "BelowMinRate", { true, false }, false, 1500,
            "min_rate: highest lossless rate 1000 frames/s is below 1500 frames/s" },
        SearchCase { "StartRateFailed", { false }, false, -1,
            "no rate passed: at 1000 frames/s max_latency_p99_ms: latency p99 42.000 ms is above 1 ms" },
        SearchCase { "EndedEarly", { true }, true, -1, "ended early" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
