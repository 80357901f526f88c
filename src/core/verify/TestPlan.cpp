/*
 * Turns the JSON text of a plan into a list of typed steps, or into one line saying why it is
 * refused. LoadTestPlan reads the file and hands its bytes to ParseTestPlan, which looks up each
 * step's action in the table of Actions(), refuses keys the table does not list for it, and then
 * reads the values through a StepReader. Reader and parser share one reason string: whatever fails
 * first writes it, and the checks after it are skipped so that it is not overwritten. One bad step
 * refuses the whole plan, so a caller never gets part of one.
 */
#include "verify/TestPlan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "persist/RegularFile.h"
#include "verify/LinkTest.h"

namespace {

// One row of the action table: the enum value, its spelling in the plan and the keys a step may
// carry. "action" and "name" are accepted for every step by ParseTestPlan itself, so they are not
// listed here.
struct ActionInfo {
    PlanAction action;
    const char* name;
    QStringList keys;
};

// Keys of a test and of a rate search alike. A search sets the rate per step and runs each step
// step_seconds long, so it takes no rate, count or seconds: a key it would ignore is refused.
const QStringList kLinkKeys
    = { QStringLiteral("mode"), QStringLiteral("window"), QStringLiteral("peer"), QStringLiteral("id"),
          QStringLiteral("extended"), QStringLiteral("length"), QStringLiteral("max_loss_percent"),
          QStringLiteral("max_latency_p99_ms"), QStringLiteral("drain_seconds") };
// Counts a test's "expect" may name. They become the keys of PlanStep::expect as written, so the
// spelling here is also the one the step carries.
const QStringList kCountKeys = { QStringLiteral("sent"), QStringLiteral("received"), QStringLiteral("lost"),
    QStringLiteral("duplicated"), QStringLiteral("out_of_order"), QStringLiteral("corrupted"),
    QStringLiteral("foreign") };

// The one table behind both directions, name to action in ParseTestPlan and action to name in
// PlanActionName. It is built on the first call and lives until the program ends, so pointers and
// iterators into it stay valid. A new action needs a row here as well as a case in ParseTestPlan's
// switch.
const std::vector<ActionInfo>& Actions()
{
    static const std::vector<ActionInfo> actions = {
        { PlanAction::Start, "start",
            { QStringLiteral("windows"), QStringLiteral("auto_send"), QStringLiteral("timeout_seconds") } },
        { PlanAction::Wait, "wait", { QStringLiteral("seconds") } },
        { PlanAction::Test, "test",
            kLinkKeys
                + QStringList { QStringLiteral("rate"), QStringLiteral("count"), QStringLiteral("seconds"),
                    QStringLiteral("expect") } },
        { PlanAction::RateSearch, "rate_search",
            kLinkKeys
                + QStringList { QStringLiteral("start_rate"), QStringLiteral("factor"),
                    QStringLiteral("loss_threshold_percent"), QStringLiteral("step_seconds"),
                    QStringLiteral("max_rate"), QStringLiteral("min_rate") } },
        { PlanAction::Expect, "expect",
            { QStringLiteral("window"), QStringLiteral("received_min"), QStringLiteral("sent_min"),
                QStringLiteral("list_sent"), QStringLiteral("list_sent_min") } },
        { PlanAction::Stop, "stop", { QStringLiteral("windows") } },
        { PlanAction::StartList, "start_list",
            { QStringLiteral("windows"), QStringLiteral("until_done"), QStringLiteral("timeout_seconds") } },
        { PlanAction::StopList, "stop_list", { QStringLiteral("windows") } },
        { PlanAction::ExpectSignal, "expect_signal",
            { QStringLiteral("window"), QStringLiteral("signal"), QStringLiteral("min"),
                QStringLiteral("max"), QStringLiteral("equals"), QStringLiteral("text"),
                QStringLiteral("within_seconds") } },
    };
    return actions;
}

// Counts are whole numbers up to here, which a JSON number (a double) holds exactly.
constexpr uint64_t kMaxCount = 1'000'000'000'000'000ull;

// A whole count: a fractional, negative or too large number is refused, never cut to an integer
// (a limit of "lost": 0.5 or 1e20 would otherwise turn into another limit than the one written).
bool ToCount(const QJsonValue& v, uint64_t low, uint64_t high, uint64_t& out)
{
    // A number in quotes is not converted: "5" as a text is refused.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is checked before the cast because converting a double that does not fit the
    // integer type is undefined. With a range of 0 to 1000, 0.5 fails against its floor 0, and
    // 1e20 is whole but fails against the upper bound. On refusal out keeps its value.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(low) || d > double(high))
        return false;
    out = static_cast<uint64_t>(d);
    return true;
}

// Shared by StepReader::Count and the "expect" counts of a test, so both refuse a number in the
// same words.
QString CountError(const QString& what, uint64_t low, uint64_t high)
{
    return QStringLiteral("%1 must be a whole number from %2 to %3").arg(what).arg(low).arg(high);
}

// Reads the typed values of one step. An absent key counts as success and leaves the output as it
// was, so the caller sets the default beforehand. A value of the wrong type or range goes through
// Fail, which makes a chain of reads joined by && stop at the first error. The object and the
// reason string are held by reference and must outlive the reader.
class StepReader {
public:
    StepReader(const QJsonObject& o, QString& error)
        : m_o(o)
        , m_error(error)
    {
    }

    bool Number(const char* key, double& out, double low, double high)
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < low || v.toDouble() > high)
            return Fail(QStringLiteral("'%1' must be a number from %2 to %3")
                            .arg(QLatin1String(key))
                            .arg(low)
                            .arg(high));
        out = v.toDouble();
        return true;
    }
    // given: set when the key is there.
    bool Count(const char* key, uint64_t& out, uint64_t low, uint64_t high, bool* given = nullptr)
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!ToCount(v, low, high, out))
            return Fail(CountError(QStringLiteral("'%1'").arg(QLatin1String(key)), low, high));
        // Set only after the value was accepted. It lets the caller tell a written 0 from an
        // absent key, which leave the same number in out.
        if (given)
            *given = true;
        return true;
    }
    bool Bool(const char* key, bool& out)
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return Fail(QStringLiteral("'%1' must be true or false").arg(QLatin1String(key)));
        out = v.toBool();
        return true;
    }
    bool String(const char* key, QString& out)
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        // An empty text is refused, so an output that started empty and is still empty after a
        // successful read means the key was absent. The checks for a needed 'window', 'peer' or
        // 'signal' rely on this.
        if (!v.isString() || v.toString().isEmpty())
            return Fail(QStringLiteral("'%1' must be a text").arg(QLatin1String(key)));
        out = v.toString();
        return true;
    }
    bool Strings(const char* key, QStringList& out)
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isArray())
            return Fail(QStringLiteral("'%1' must be a list of window names").arg(QLatin1String(key)));
        // Names are appended in the order written. An empty list passes and leaves out empty, the
        // same as an absent key, which for windows means every window.
        for (const QJsonValue& item : v.toArray()) {
            if (!item.isString() || item.toString().isEmpty())
                return Fail(QStringLiteral("'%1' must be a list of window names").arg(QLatin1String(key)));
            out << item.toString();
        }
        return true;
    }
    // Any finite number, kept only when the key is there.
    bool OptionalNumber(const char* key, std::optional<double>& out)
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return Fail(QStringLiteral("'%1' must be a number").arg(QLatin1String(key)));
        out = v.toDouble();
        return true;
    }
    // Returns false so that a caller can record the reason and give up in one expression, as in ok
    // = r.Fail(...).
    bool Fail(const QString& reason)
    {
        m_error = reason;
        return false;
    }

private:
    const QJsonObject& m_o;
    QString& m_error;
};

// Reads what a test and a rate search have in common. It also asks for "rate", "count" and
// "seconds", which a rate search may not carry: the key check in ParseTestPlan has refused them by
// then, so for a search these reads change nothing.
bool ReadTestParams(const QJsonObject& o, StepReader& r, LinkTestParams& p, QString& error)
{
    QString mode = QStringLiteral("echo");
    if (!r.String("mode", mode))
        return false;
    if (!ModeFromName(mode, p.mode))
        return r.Fail(QStringLiteral("unknown mode '%1' (echo, pair or receive)").arg(mode));
    double seconds = 0, drain = 2;
    uint64_t length = 8;
    // Starts from 0 whatever LinkTestParams holds by default, so that a test giving neither a
    // count nor a duration can be recognised in ParseTestPlan.
    p.count = 0;
    // The two limits keep their defaults when absent. A written loss limit is at least 0, while
    // RateSearchParams::AllowedLossPercent takes a negative one as no limit, so a plan cannot
    // switch the limit off by a value.
    if (!r.Number("rate", p.rate, 0, 10'000'000) || !r.Count("count", p.count, 0, 1'000'000'000'000ull)
        || !r.Number("seconds", seconds, 0, 7 * 24 * 3600) || !r.Count("length", length, 1, 8)
        || !r.Number("drain_seconds", drain, 0, 3600) || !r.Bool("extended", p.extended)
        || !r.Number("max_loss_percent", p.limits.maxLossPercent, 0, 100)
        || !r.Number("max_latency_p99_ms", p.limits.maxLatencyP99Ms, 0, 1e9))
        return false;
    // The longest duration, 7 days, is 604800000 ms and fits an int. The cast drops fractions of a
    // millisecond: 0.0015 s becomes 1 ms, and 0.0005 s becomes 0, which counts as no duration.
    p.durationMs = static_cast<int>(seconds * 1000);
    p.dataLength = static_cast<int>(length);
    p.drainMs = static_cast<int>(drain * 1000);
    QString id = QStringLiteral("100");
    if (!r.String("id", id))
        return false;
    bool ok = false;
    // Read in base 16, so "100" is 0x100, or 256. The identifier has to be a JSON text, since
    // String() refuses the bare number 100.
    p.identifier = id.toUInt(&ok, 16);
    if (!ok)
        return r.Fail(QStringLiteral("'id' must be a hexadecimal identifier"));
    Q_UNUSED(o);
    Q_UNUSED(error);
    return true;
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// "Message.Signal": two names as a database spells them (letters, digits, "_"), one dot between.
bool ReadSignalName(const QString& text, SignalExpectation& out)
{
    // indexOf gives -1 without a dot and 0 for a leading one, so a single test refuses both. For
    // "EngineData.EngineSpeed" the dot is at 10 of 22 characters, leaving 10 for the message and
    // 11 for the signal.
    const qsizetype dot = text.indexOf(u'.');
    if (dot <= 0 || dot == text.size() - 1)
        return false;
    // Only the first dot is skipped, so a second one fails as a character that no name may hold.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i != dot && !IsNameChar(text.at(i)))
            return false;
    }
    out.message = text.left(dot);
    out.signal = text.mid(dot + 1);
    return true;
}

// Expects step.window to be read already, as ParseTestPlan does for every action. Without
// "within_seconds" step.seconds stays 0, which asks for the value to be there at once.
bool ReadSignalExpectation(const QJsonObject& o, StepReader& r, PlanStep& step)
{
    SignalExpectation& e = step.signal;
    QString name;
    QString text;
    if (!r.String("signal", name) || !r.String("text", text) || !r.OptionalNumber("min", e.minimum)
        || !r.OptionalNumber("max", e.maximum) || !r.OptionalNumber("equals", e.equals)
        || !r.Number("within_seconds", step.seconds, 0, 7 * 24 * 3600))
        return false;
    if (step.window.isEmpty())
        return r.Fail(QStringLiteral("'window' is needed"));
    if (name.isEmpty())
        return r.Fail(QStringLiteral("'signal' is needed"));
    if (!ReadSignalName(name, e))
        return r.Fail(QStringLiteral("'signal' must be Message.Signal, not '%1'").arg(name));
    // Assigned only when the key is there, so that e.text stays unset, and thus no condition, for
    // a step that does not ask for a text.
    if (o.contains(QStringLiteral("text")))
        e.text = text;
    // Equal bounds pass and ask for exactly that value.
    if (e.minimum && e.maximum && *e.minimum > *e.maximum)
        return r.Fail(QStringLiteral("'min' (%1) is above 'max' (%2)").arg(*e.minimum).arg(*e.maximum));
    return true;
}

} // namespace

// The pointer is to a string literal and needs no freeing. An action without a row in the table
// gives an empty name, not null.
const char* PlanActionName(PlanAction action)
{
    for (const ActionInfo& info : Actions()) {
        if (info.action == action)
            return info.name;
    }
    return "";
}

std::optional<TestPlan> ParseTestPlan(const QByteArray& json, QString* error)
{
    QString reason;
    // Gives up on the plan: passes the reason on when the caller asked for one, and returns a
    // value that converts to an empty plan.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull())
        return fail(QStringLiteral("not a JSON document: %1 at offset %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    // A missing "steps" reads as undefined, which is not an array, so this also covers the absent
    // key.
    if (!doc.isObject() || !doc.object().value(QStringLiteral("steps")).isArray())
        return fail(QStringLiteral("a plan is an object with a list \"steps\""));
    // "version" is let through, but its value is not looked at.
    for (const QString& key : doc.object().keys()) {
        if (key != QLatin1String("steps") && key != QLatin1String("version"))
            return fail(QStringLiteral("unknown key '%1'").arg(key));
    }
    TestPlan plan;
    const QJsonArray steps = doc.object().value(QStringLiteral("steps")).toArray();
    if (steps.isEmpty())
        return fail(QStringLiteral("the plan has no steps"));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString where = QStringLiteral("step %1: ").arg(i + 1);
        if (!steps[i].isObject())
            return fail(where + QStringLiteral("not an object"));
        const QJsonObject o = steps[i].toObject();
        // A missing action or one that is not a text becomes an empty string here, matches no row
        // and is refused as unknown.
        const QString actionName = o.value(QStringLiteral("action")).toString();
        const auto info = std::find_if(Actions().begin(), Actions().end(),
            [&](const ActionInfo& a) { return actionName == QLatin1String(a.name); });
        if (info == Actions().end())
            return fail(where + QStringLiteral("unknown action '%1'").arg(actionName));
        // Runs before any value is read. The code below can therefore ask for keys that only some
        // actions have: for the others they are known to be absent.
        for (const QString& key : o.keys()) {
            if (key != QLatin1String("action") && key != QLatin1String("name") && !info->keys.contains(key))
                return fail(where + QStringLiteral("unknown key '%1' for %2").arg(key, actionName));
        }
        PlanStep step;
        step.action = info->action;
        StepReader r(o, reason);
        // Set before "name" is read, so it stays as the default: the third step, a wait, is called
        // "3 wait".
        step.name = QStringLiteral("%1 %2").arg(i + 1).arg(actionName);
        bool ok = r.String("name", step.name) && r.Strings("windows", step.windows)
            && r.String("window", step.window) && r.String("peer", step.peer)
            && r.Bool("auto_send", step.autoSend);
        // Each case goes on only while ok holds, since a later failure would replace the reason of
        // the first one.
        switch (step.action) {
        case PlanAction::Start:
            step.seconds = 10;
            ok = ok && r.Number("timeout_seconds", step.seconds, 0, 3600);
            break;
        case PlanAction::Wait:
            ok = ok && r.Number("seconds", step.seconds, 0, 7 * 24 * 3600);
            // Looks for the key, not at the value, because a wait of 0 seconds is allowed and
            // would look the same as the default.
            if (ok && !o.contains(QStringLiteral("seconds")))
                ok = r.Fail(QStringLiteral("'seconds' is needed"));
            break;
        case PlanAction::Test:
        case PlanAction::RateSearch: {
            ok = ok && ReadTestParams(o, r, step.test, reason);
            if (ok && step.window.isEmpty())
                ok = r.Fail(QStringLiteral("'window' is needed"));
            if (ok && step.test.mode == LinkTestMode::Pair && step.peer.isEmpty())
                ok = r.Fail(QStringLiteral("pair mode needs 'peer', the receiving window"));
            if (step.action == PlanAction::Test) {
                if (ok && step.test.count == 0 && step.test.durationMs == 0)
                    ok = r.Fail(QStringLiteral("a test needs 'count' or 'seconds'"));
                const QJsonValue expect = o.value(QStringLiteral("expect"));
                if (ok && !expect.isUndefined()) {
                    if (!expect.isObject())
                        ok = r.Fail(QStringLiteral("'expect' must be an object of counts"));
                    const QJsonObject counts = expect.toObject();
                    // The loop ends at the first bad count. Indexing step.expect creates the entry
                    // even when ToCount refuses the value, which does no harm because a failed
                    // step is never added to the plan.
                    for (auto it = counts.begin(); ok && it != counts.end(); ++it) {
                        if (!kCountKeys.contains(it.key()))
                            ok = r.Fail(QStringLiteral("unknown count '%1' in 'expect'").arg(it.key()));
                        else if (!ToCount(it.value(), 0, kMaxCount, step.expect[it.key()]))
                            ok = r.Fail(CountError(
                                QStringLiteral("'expect' count '%1'").arg(it.key()), 0, kMaxCount));
                    }
                }
            } else {
                RateSearchParams& s = step.search;
                double stepSeconds = 1;
                // A factor of at least 1.01 makes every step's rate higher than the last. Without
                // "min_rate" step.minRate stays at -1, below any rate a search can report.
                ok = ok && r.Number("start_rate", s.startRate, 1, 10'000'000)
                    && r.Number("factor", s.factor, 1.01, 100)
                    && r.Number("loss_threshold_percent", s.lossThresholdPercent, 0, 100)
                    && r.Number("step_seconds", stepSeconds, 0.1, 3600)
                    && r.Number("max_rate", s.maxRate, 1, 10'000'000)
                    && r.Number("min_rate", step.minRate, 0, 10'000'000);
                // Compares the values after defaults. A plan with "max_rate": 500 and no
                // "start_rate" is refused, because the start rate is then 1000.
                if (ok && s.startRate > s.maxRate)
                    ok = r.Fail(QStringLiteral("'start_rate' (%1) is above 'max_rate' (%2)")
                                    .arg(s.startRate)
                                    .arg(s.maxRate));
                // Steps of a search are bounded by time alone: a step_seconds of 0.1 gives 100 ms.
                // The copy into s.step has to come after these lines, or the search would run with
                // the count and duration from before.
                step.test.count = 0;
                step.test.durationMs = static_cast<int>(stepSeconds * 1000);
                s.step = step.test;
            }
            // Checks the parameters as a whole while the plan is still being read, so a
            // combination that a link test refuses is reported with its step number before any
            // step has run.
            if (ok) {
                const QString invalid = LinkTest::ValidateParams(step.test);
                if (!invalid.isEmpty())
                    ok = r.Fail(invalid);
            }
            break;
        }
        case PlanAction::Expect: {
            uint64_t received = 0, sent = 0, listSent = 0, listSentMin = 0;
            bool hasReceived = false, hasSent = false, hasListSent = false, hasListSentMin = false;
            ok = ok && r.Count("received_min", received, 0, kMaxCount, &hasReceived)
                && r.Count("sent_min", sent, 0, kMaxCount, &hasSent)
                && r.Count("list_sent", listSent, 0, kMaxCount, &hasListSent)
                && r.Count("list_sent_min", listSentMin, 0, kMaxCount, &hasListSentMin);
            if (ok && step.window.isEmpty())
                ok = r.Fail(QStringLiteral("'window' is needed"));
            // Only conditions that were written are stored, so "received_min": 0 gives an entry
            // and an absent key gives none. "list_sent_min" and "list_sent" share the name
            // list_sent in different maps: 3 and 5 would mean at least 3 in step.expect and
            // exactly 5 in step.exact.
            if (hasReceived)
                step.expect[QStringLiteral("received")] = received;
            if (hasSent)
                step.expect[QStringLiteral("sent")] = sent;
            if (hasListSentMin)
                step.expect[QStringLiteral("list_sent")] = listSentMin;
            if (hasListSent)
                step.exact[QStringLiteral("list_sent")] = listSent;
            break;
        }
        case PlanAction::StartList:
            // The default is the same as for start, but the limit is a week instead of an hour,
            // since with "until_done" the time has to cover the whole list.
            step.seconds = 10;
            ok = ok && r.Bool("until_done", step.untilDone)
                && r.Number("timeout_seconds", step.seconds, 0, 7 * 24 * 3600);
            break;
        case PlanAction::ExpectSignal:
            ok = ok && ReadSignalExpectation(o, r, step);
            break;
        case PlanAction::Stop:
        case PlanAction::StopList:
            break;
        }
        // Every path that clears ok has gone through Fail, so reason is filled in here and the
        // message reads like "step 3: 'window' is needed".
        if (!ok)
            return fail(where + reason);
        plan.steps.push_back(step);
    }
    return plan;
}

// Wraps both kinds of failure, an unreadable file and a bad plan, in a line that names the path.
// The inner calls write to a local reason, so error may be null.
std::optional<TestPlan> LoadTestPlan(const QString& path, QString* error)
{
    QString reason;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxPlanBytes, &reason);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("cannot read plan '%1': %2").arg(path, reason);
        return std::nullopt;
    }
    std::optional<TestPlan> plan = ParseTestPlan(*bytes, &reason);
    if (!plan && error)
        *error = QStringLiteral("plan '%1': %2").arg(path, reason);
    return plan;
}
