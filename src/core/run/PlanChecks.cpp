/*
 * Decides whether a plan can run and whether its steps passed, and words the reasons. The plan
 * checks look up each step's windows and signals in the project before a run; the Judge functions
 * compare values already collected with what a step expects. An empty string or list means there
 * is nothing to object to. The functions keep no state, so they can be called again while a step
 * polls.
 */
#include "run/PlanChecks.h"

#include "run/HeadlessProject.h"
#include "signals/MessageFilter.h"
#include "signals/SignalText.h"

namespace {

// These keys are the counter names a plan may use as well as those in the JSON report, so renaming
// one changes both.
std::map<QString, uint64_t> CountMap(const WindowCounts& c)
{
    return { { QStringLiteral("received"), c.received }, { QStringLiteral("sent"), c.sent },
        { QStringLiteral("list_sent"), c.listSent } };
}

} // namespace

WindowCounts CountsOf(const HeadlessWindow& window)
{
    // A copy of the counters at this moment; later frames do not change it.
    WindowCounts c;
    c.received = uint64_t(window.connection->RecvCount());
    c.sent = uint64_t(window.connection->SendCount());
    c.listSent = window.listRunner->FramesSent();
    return c;
}

QString PlanWindowProblem(const TestPlan& plan, HeadlessProject& project)
{
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const PlanStep& step = plan.steps[i];
        // Gathers the window list, the single window and the peer, so one loop covers each way a
        // step can name a window.
        QStringList names = step.windows;
        if (!step.window.isEmpty())
            names << step.window;
        if (!step.peer.isEmpty())
            names << step.peer;
        for (const QString& name : names) {
            if (project.Find(name))
                continue;
            QStringList open;
            for (const HeadlessWindow& w : project.Windows())
                open << w.name;
            // The step number is filled in first, then both texts in one call, so a window name
            // containing "%3" is not taken for a place marker.
            return QStringLiteral("step %1: window '%2' is not open (open: %3)")
                .arg(i + 1)
                .arg(name, open.join(QStringLiteral(", ")));
        }
    }
    return QString();
}

QString PlanSignalProblem(const TestPlan& plan, HeadlessProject& project)
{
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const PlanStep& step = plan.steps[i];
        if (step.action != PlanAction::ExpectSignal)
            continue;
        // A window that is not open is passed over here, so PlanWindowProblem has to be asked as
        // well.
        const HeadlessWindow* window = project.Find(step.window);
        if (!window)
            continue; // PlanWindowProblem names it
        // The message filter looks names up in the databases as the window's filter field does.
        const MessageFilterResult found
            = ParseMessageFilter(step.signal.Name(), window->databases->Databases().get());
        if (!found.Ok())
            return QStringLiteral("step %1: window '%2' has no signal '%3' (%4)")
                .arg(i + 1)
                .arg(window->name, step.signal.Name(), found.error);
    }
    return QString();
}

// Both names must match exactly, and the first match wins. The result points into the store's
// entries, so look it up again after frames have arrived instead of keeping it.
const SignalEntry* FindSignalEntry(const SignalStore& store, const SignalExpectation& expected)
{
    const std::string message = expected.message.toStdString();
    const std::string signal = expected.signal.toStdString();
    for (const SignalEntry& entry : store.Entries()) {
        if (entry.message->name == message && entry.signal->name == signal)
            return &entry;
    }
    return nullptr;
}

QString JudgeSignal(const SignalExpectation& expected, const SignalEntry* entry, double seconds)
{
    // The time is mentioned only when the step had some to wait.
    if (!entry)
        return seconds > 0 ? QStringLiteral("%1 never seen in %2 s").arg(expected.Name()).arg(seconds)
                           : QStringLiteral("%1 never seen").arg(expected.Name());
    // Uses the comparison of the message filter, so a plan and a filter agree on borderline
    // values.
    auto holds = [entry](CompareOp op, double value) {
        return MessageTerm { nullptr, -1, op, value }.Holds(entry->physical);
    };
    // Fifteen digits print 2500000 in full, where the default of six would give 2.5e+06.
    auto number = [](double value) { return QString::number(value, 'g', 15); };
    // Each missed condition is collected, not just the first. A value of 5 with minimum 10 and a
    // wrong text ends in "expected ≥ 10 and text 'On'".
    QStringList missed;
    if (expected.minimum && !holds(CompareOp::kGreaterEqual, *expected.minimum))
        missed << QStringLiteral("≥ %1").arg(number(*expected.minimum));
    if (expected.maximum && !holds(CompareOp::kLessEqual, *expected.maximum))
        missed << QStringLiteral("≤ %1").arg(number(*expected.maximum));
    if (expected.equals && !holds(CompareOp::kEqual, *expected.equals))
        missed << QStringLiteral("= %1").arg(number(*expected.equals));
    const QString text = entry->text ? QString::fromStdString(*entry->text) : QString();
    // The test for a missing text is separate because text is empty in that case and would
    // otherwise equal an expected empty text.
    if (expected.text && (!entry->text || text != *expected.text))
        missed << QStringLiteral("text '%1'").arg(*expected.text);
    if (missed.isEmpty())
        return QString();
    QString seen = QStringLiteral("%1 = %2").arg(
        expected.Name(), QString::fromStdString(PhysicalValueText(*entry->signal, entry->physical)));
    if (!entry->signal->unit.empty())
        seen += u' ' + QString::fromStdString(entry->signal->unit);
    if (entry->text)
        seen += QStringLiteral(" (%1)").arg(text);
    return QStringLiteral("%1, expected %2").arg(seen, missed.join(QStringLiteral(" and ")));
}

QStringList JudgeTestCounts(const std::map<QString, uint64_t>& expect, const LinkTestCounts& counts)
{
    const std::map<QString, uint64_t> actual = { { QStringLiteral("sent"), counts.sent },
        { QStringLiteral("received"), counts.received }, { QStringLiteral("lost"), counts.lost },
        { QStringLiteral("duplicated"), counts.duplicated },
        { QStringLiteral("out_of_order"), counts.outOfOrder },
        { QStringLiteral("corrupted"), counts.corrupted }, { QStringLiteral("foreign"), counts.foreign } };
    QStringList reasons;
    // Counts the plan does not mention are not judged, so a test with losses passes here if "lost"
    // is not listed.
    for (const auto& [key, value] : expect) {
        const auto it = actual.find(key);
        // An unknown key is a reason to fail, so a misspelt count does not pass unnoticed.
        if (it == actual.end())
            reasons << QStringLiteral("expect %1: no such count").arg(key);
        else if (it->second != value)
            reasons << QStringLiteral("expect %1: %2, not %3").arg(key).arg(it->second).arg(value);
    }
    return reasons;
}

QStringList JudgeRateSearch(const RateSearchResult& r, double minRate)
{
    // Comes first because a search cut short has no final rate to compare with minRate.
    if (r.stoppedEarly)
        return { QStringLiteral("ended early") };
    if (r.highestLosslessRate <= 0) {
        // Without this test, front() below would be called on an empty list.
        if (r.steps.empty())
            return { QStringLiteral("no rate passed") };
        return { QStringLiteral("no rate passed: at %1 frames/s %2")
                     .arg(r.steps.front().rate)
                     .arg(r.steps.front().reason) };
    }
    // With minRate 1000, a highest rate of 800 fails and exactly 1000 passes.
    if (minRate >= 0 && r.highestLosslessRate < minRate)
        return { QStringLiteral("min_rate: highest lossless rate %1 frames/s is below %2 frames/s")
                     .arg(r.highestLosslessRate)
                     .arg(minRate) };
    return {};
}

QStringList JudgeWindowCounts(const PlanStep& step, const WindowCounts& counts)
{
    const std::map<QString, uint64_t> actual = CountMap(counts);
    QStringList reasons;
    // These are lower limits: received 5 with a minimum of 10 gives "received_min: 5 frames
    // received, fewer than 10". Both uses of %1 take the key.
    for (const auto& [key, minimum] : step.expect) {
        const auto it = actual.find(key);
        if (it == actual.end())
            reasons << QStringLiteral("%1_min: no such counter").arg(key);
        else if (it->second < minimum)
            reasons << QStringLiteral("%1_min: %2 frames %1, fewer than %3")
                           .arg(key)
                           .arg(it->second)
                           .arg(minimum);
    }
    // These must match exactly. One counter may appear in both maps and is then judged twice.
    for (const auto& [key, count] : step.exact) {
        const auto it = actual.find(key);
        if (it == actual.end())
            reasons << QStringLiteral("%1: no such counter").arg(key);
        else if (it->second != count)
            reasons << QStringLiteral("%1: %2 frames %1, not %3").arg(key).arg(it->second).arg(count);
    }
    return reasons;
}

QJsonObject WindowCountsToJson(const WindowCounts& counts)
{
    QJsonObject o;
    // A JSON number holds whole numbers up to 2^53 exactly, far beyond any frame count.
    for (const auto& [key, value] : CountMap(counts))
        o[key] = double(value);
    return o;
}
