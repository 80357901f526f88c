#include "run/PlanChecks.h"

#include "run/HeadlessProject.h"

namespace {

std::map<QString, uint64_t> CountMap(const WindowCounts& c)
{
    return { { QStringLiteral("received"), c.received }, { QStringLiteral("sent"), c.sent },
        { QStringLiteral("list_sent"), c.listSent } };
}

} // namespace

WindowCounts CountsOf(const HeadlessWindow& window)
{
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
            return QStringLiteral("step %1: window '%2' is not open (open: %3)")
                .arg(i + 1)
                .arg(name, open.join(QStringLiteral(", ")));
        }
    }
    return QString();
}

QStringList JudgeTestCounts(const std::map<QString, uint64_t>& expect, const LinkTestCounts& counts)
{
    const std::map<QString, uint64_t> actual = { { QStringLiteral("sent"), counts.sent },
        { QStringLiteral("received"), counts.received }, { QStringLiteral("lost"), counts.lost },
        { QStringLiteral("duplicated"), counts.duplicated },
        { QStringLiteral("out_of_order"), counts.outOfOrder },
        { QStringLiteral("corrupted"), counts.corrupted }, { QStringLiteral("foreign"), counts.foreign } };
    QStringList reasons;
    for (const auto& [key, value] : expect) {
        const auto it = actual.find(key);
        if (it == actual.end())
            reasons << QStringLiteral("expect %1: no such count").arg(key);
        else if (it->second != value)
            reasons << QStringLiteral("expect %1: %2, not %3").arg(key).arg(it->second).arg(value);
    }
    return reasons;
}

QStringList JudgeRateSearch(const RateSearchResult& r, double minRate)
{
    if (r.stoppedEarly)
        return { QStringLiteral("ended early") };
    if (r.highestLosslessRate <= 0) {
        if (r.steps.empty())
            return { QStringLiteral("no rate passed") };
        return { QStringLiteral("no rate passed: at %1 frames/s %2")
                     .arg(r.steps.front().rate)
                     .arg(r.steps.front().reason) };
    }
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
