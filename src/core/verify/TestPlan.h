#pragma once
// A test plan: the steps a headless run goes through, read from a JSON document. Reading is strict
// (an unknown action or key is an error), so a misspelt limit never passes unnoticed.
//
// {"steps": [
//   {"action": "start", "windows": ["A"], "auto_send": false, "timeout_seconds": 10},
//   {"action": "wait", "seconds": 1},
//   {"action": "test", "name": "echo", "window": "A", "peer": "B", "mode": "echo|pair|receive",
//    "rate": 1000, "count": 1000, "seconds": 0, "id": "100", "extended": false, "length": 8,
//    "max_loss_percent": 0, "max_latency_p99_ms": 50, "expect": {"lost": 0, ...}},
//   {"action": "rate_search", "window": "A", "start_rate": 1000, "factor": 2, "loss_threshold_percent": 0,
//    "step_seconds": 1, "max_rate": 100000, "min_rate": 5000},
//   {"action": "start_list", "windows": ["A"], "until_done": true, "timeout_seconds": 10},
//   {"action": "expect", "window": "A", "received_min": 1, "sent_min": 1, "list_sent": 5},
//   {"action": "stop_list", "windows": ["A"]},
//   {"action": "expect_signal", "window": "A", "signal": "EngineData.EngineSpeed", "min": 800,
//    "max": 3000, "equals": 1500, "text": "D", "within_seconds": 2},
//   {"action": "stop", "windows": ["A"]}]}
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "verify/RateSearch.h"

enum class PlanAction { Start, Wait, Test, RateSearch, Expect, Stop, StartList, StopList, ExpectSignal };

// What an expect_signal step asks of a decoded signal's last value: every condition given.
struct SignalExpectation {
    QString message; // "EngineData" of "EngineData.EngineSpeed"
    QString signal; // "EngineSpeed"
    std::optional<double> minimum; // physical values
    std::optional<double> maximum;
    std::optional<double> equals;
    std::optional<QString> text; // the value text ("D 前进")

    QString Name() const { return message + u'.' + signal; }
};

struct PlanStep {
    PlanAction action = PlanAction::Wait;
    QString name; // for reports: given, or made from the action
    QStringList windows; // start, stop, start_list, stop_list: empty means every window
    QString window; // test, rate_search, expect
    QString peer; // test and rate_search in pair mode: the receiving window
    bool autoSend = false; // start: periodic sending as the window is configured
    bool untilDone = false; // start_list: the step lasts until every list has sent its counts
    double seconds = 0; // wait; start: time allowed to connect; start_list: time allowed to finish;
                        // expect_signal: time allowed for the value (0: it must be there already)
    LinkTestParams test; // test; rate_search: the step parameters
    RateSearchParams search;
    double minRate = -1; // rate_search: fails below this highest lossless rate
    std::map<QString, uint64_t> expect; // test: exact counts; expect: minimum window counters
    std::map<QString, uint64_t> exact; // expect: exact window counters ("list_sent")
    SignalExpectation signal; // expect_signal
};

struct TestPlan {
    std::vector<PlanStep> steps;
};

// Nothing, with one line of reason ("step 3: unknown key 'max_los'"), when the text is not a plan.
std::optional<TestPlan> ParseTestPlan(const QByteArray& json, QString* error);

// A plan is a page of JSON; a file larger than this is not one and is not read into memory.
inline constexpr qint64 kMaxPlanBytes = 4 * 1024 * 1024;

// The plan in the file at path, read only when it is a regular file of at most kMaxPlanBytes (a
// FIFO or a device is never waited on). Nothing, with one line naming the file and the reason.
std::optional<TestPlan> LoadTestPlan(const QString& path, QString* error);

const char* PlanActionName(PlanAction action);
