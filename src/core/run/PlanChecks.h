#pragma once
// The judgements of a plan's steps that need no link: the windows a plan names, a test's exact
// counts and an expect step's window counters. Counters are 64 bits from the connection to the
// report, so a long run at a high rate never wraps a count or a check.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>

#include "signals/SignalStore.h"
#include "verify/LinkTestTypes.h"
#include "verify/RateSearch.h"
#include "verify/TestPlan.h"

class HeadlessProject;
struct HeadlessWindow;

struct WindowCounts {
    uint64_t received = 0;
    uint64_t sent = 0;
    uint64_t listSent = 0; // frames its send list sent since the list started
};

WindowCounts CountsOf(const HeadlessWindow& window);

// Why the plan cannot run on the project's open windows: the first step naming a window that is
// not open ("step 3: window 'B' is not open (open: A.show)"); empty when every name is found.
QString PlanWindowProblem(const TestPlan& plan, HeadlessProject& project);

// Why the plan cannot run on the windows' databases as loaded: the first expect_signal step naming
// a signal none of its window's databases has ("step 2: window 'A.show' has no signal
// 'EngineData.Speed' (…)"); empty when every signal is known.
QString PlanSignalProblem(const TestPlan& plan, HeadlessProject& project);

// The store's entry of the expected signal, nullptr while it has not been seen.
const SignalEntry* FindSignalEntry(const SignalStore& store, const SignalExpectation& expected);

// Why an expect_signal step fails: the signal was never seen (in `seconds`, when it was given
// time) or its last value misses a condition, naming the value seen
// ("EngineData.EngineSpeed = 2500 rpm, expected ≥ 3000"). Empty when it passes. Values agree to
// nine significant digits, as in the message filter, so the scaling's rounding never decides.
QString JudgeSignal(const SignalExpectation& expected, const SignalEntry* entry, double seconds);

// One line per count of a test step's "expect" that differs from what the test counted.
QStringList JudgeTestCounts(const std::map<QString, uint64_t>& expect, const LinkTestCounts& counts);

// Why a finished rate search fails its plan step: it ended early, not even its start rate passed
// (so it found no rate that meets its limits), or its highest passing rate is below minRate (a
// negative minRate: none). Empty when it passes.
QStringList JudgeRateSearch(const RateSearchResult& result, double minRate);

// One line per minimum or exact count of an expect step the window's counters do not meet.
QStringList JudgeWindowCounts(const PlanStep& step, const WindowCounts& counts);

// The counters as an expect step reports them: "received", "sent", "list_sent".
QJsonObject WindowCountsToJson(const WindowCounts& counts);
