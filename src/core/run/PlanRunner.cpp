/*
 * Runs the steps of a test plan one after another on the event loop and records a result for each.
 * RunStep starts the step at m_index; the step reports through EndStep, at once or later from a
 * timer or a finished signal, and EndStep stores the result and queues the next RunStep. Steps
 * that wait share two timers: m_pollTimer looks again at a condition and m_stepTimer is the
 * deadline. Interrupt closes the run early and fills in results for the remaining steps.
 */
#include "run/PlanRunner.h"

#include <QJsonArray>
#include <algorithm>

#include "run/PlanChecks.h"
#include "signals/SignalEntryJson.h"
#include "verify/LinkTest.h"
#include "verify/LinkTestReport.h"
#include "verify/RateSearch.h"

PlanRunner::PlanRunner(HeadlessProject& project, const TestPlan& plan, QObject* parent)
    : QObject(parent)
    , m_project(project)
    , m_plan(plan)
{
    // The deadline fires once per start, while the poll timer repeats every 20 ms until EndStep
    // stops it.
    m_stepTimer.setSingleShot(true);
    m_pollTimer.setInterval(20);
}

// Defined here because a unique_ptr can delete a LinkTest or RateSearch only where the type is
// complete, as it is with the includes above.
PlanRunner::~PlanRunner() = default;

void PlanRunner::Start()
{
    m_index = 0;
    // The first step runs from the event loop, so Start returns before any step signal is emitted.
    QTimer::singleShot(0, this, &PlanRunner::RunStep);
}

bool PlanRunner::AllPassed() const
{
    for (const PlanStepResult& r : m_results) {
        if (!r.passed)
            return false;
    }
    // Comparing the sizes keeps a run that is still going from counting as passed when its results
    // so far are good.
    return m_results.size() == m_plan.steps.size();
}

QString PlanRunner::CurrentLine() const
{
    // Past the last step there is no entry in steps to name, so the line is empty.
    if (m_done || m_index >= m_plan.steps.size())
        return QString();
    QString line = QStringLiteral("step %1/%2 %3")
                       .arg(m_index + 1)
                       .arg(m_plan.steps.size())
                       .arg(m_plan.steps[m_index].name);
    const LinkTest* test = m_test.get();
    // A rate search runs tests of its own; the one it has at the moment supplies the figures.
    if (!test && m_search)
        test = m_search->CurrentTest();
    if (test) {
        // Latencies are held in microseconds and shown in milliseconds: 1234 becomes "1.234ms".
        const LinkTestSnapshot s = test->Snapshot();
        line += QStringLiteral(
            " rate=%1 sent=%2 received=%3 lost=%4 dup=%5 order=%6 corrupt=%7 p99=%8ms send_lateness_p99=%9ms")
                    .arg(s.params.rate)
                    .arg(s.counts.sent)
                    .arg(s.counts.received)
                    .arg(s.counts.lost)
                    .arg(s.counts.duplicated)
                    .arg(s.counts.outOfOrder)
                    .arg(s.counts.corrupted)
                    .arg(double(s.latencyP99Us) / 1000.0, 0, 'f', 3)
                    .arg(double(s.sendLatenessP99Us) / 1000.0, 0, 'f', 3);
    }
    return line;
}

// No names means all windows. One unknown name gives an empty list, so a caller never acts on part
// of what was asked. On success error is left alone, so callers pass an empty string and test it
// afterwards.
std::vector<HeadlessWindow*> PlanRunner::WindowsOf(const QStringList& names, QString* error)
{
    std::vector<HeadlessWindow*> out;
    if (names.isEmpty()) {
        for (HeadlessWindow& w : m_project.Windows())
            out.push_back(&w);
        return out;
    }
    for (const QString& name : names) {
        HeadlessWindow* w = m_project.Find(name);
        if (!w) {
            *error = QStringLiteral("window '%1' is not open").arg(name);
            return {};
        }
        out.push_back(w);
    }
    return out;
}

void PlanRunner::RunStep()
{
    // A call queued before Interrupt may still arrive; it must not start another step.
    if (m_done)
        return;
    if (m_index >= m_plan.steps.size()) {
        m_done = true;
        Q_EMIT finished();
        return;
    }
    // Set before the switch because many steps end within it, and EndStep ignores a call while
    // this flag is false.
    m_inStep = true;
    m_stepClock.start();
    const PlanStep& step = m_plan.steps[m_index];
    switch (step.action) {
    case PlanAction::Start:
        StartWindows(step);
        break;
    case PlanAction::Wait:
        // Leaves the timer with a single handler, the one connected next.
        m_stepTimer.disconnect(this);
        connect(&m_stepTimer, &QTimer::timeout, this, [this] { EndStep(true, QString()); });
        // Seconds become whole milliseconds: 1.5 gives 1500.
        m_stepTimer.start(int(step.seconds * 1000));
        break;
    case PlanAction::Test:
        StartTest(step);
        break;
    case PlanAction::RateSearch:
        StartSearch(step);
        break;
    case PlanAction::Expect:
        CheckExpect(step);
        break;
    case PlanAction::Stop: {
        QString error;
        const auto windows = WindowsOf(step.windows, &error);
        // After an unknown name the list is empty, so no link is stopped and the step fails.
        for (HeadlessWindow* w : windows)
            w->connection->StopLink();
        EndStep(error.isEmpty(), error);
        break;
    }
    case PlanAction::StartList:
        StartLists(step);
        break;
    case PlanAction::ExpectSignal:
        CheckSignal(step);
        break;
    case PlanAction::StopList: {
        QString error;
        const auto windows = WindowsOf(step.windows, &error);
        for (HeadlessWindow* w : windows)
            w->listRunner->Stop();
        EndStep(error.isEmpty(), error);
        break;
    }
    }
}

void PlanRunner::EndStep(bool passed, const QString& message, const QJsonObject& details)
{
    // A step ends once. A second report, such as a deadline after the condition was met, is
    // dropped here.
    if (!m_inStep)
        return;
    m_inStep = false;
    m_stepTimer.stop();
    // Handlers go with the step that connected them; otherwise they would fire during the next
    // step that uses the timers.
    m_stepTimer.disconnect(this);
    m_pollTimer.stop();
    m_pollTimer.disconnect(this);
    const PlanStep& step = m_plan.steps[m_index];
    PlanStepResult result;
    result.name = step.name;
    result.action = QLatin1String(PlanActionName(step.action));
    result.passed = passed;
    result.message = message;
    result.seconds = double(m_stepClock.nsecsElapsed()) / 1e9;
    result.details = details;
    m_results.push_back(result);
    Q_EMIT stepFinished(result);
    // Advanced after stepFinished, so a listener that asks for CurrentLine still gets the step
    // that just ended.
    ++m_index;
    // The next step starts from the event loop, after the finished test or search is let go.
    QTimer::singleShot(0, this, &PlanRunner::RunStep);
}

void PlanRunner::StartWindows(const PlanStep& step)
{
    QString error;
    m_starting = WindowsOf(step.windows, &error);
    if (!error.isEmpty()) {
        EndStep(false, error);
        return;
    }
    // Kept for finish, which may run much later from a timer.
    m_startAutoSend = step.autoSend;
    for (HeadlessWindow* w : m_starting) {
        // A window that offers no start command is left as it is, yet its link must still be up
        // for the step to pass.
        if (w->connection->Commands().start)
            w->connection->StartLink();
    }
    auto allUp = [this] {
        for (HeadlessWindow* w : m_starting) {
            if (w->connection->LinkUp() == 0)
                return false;
        }
        return true;
    };
    auto finish = [this, allUp](bool timedOut) {
        QStringList down;
        // Automatic sending begins only now, so with all links up no window sends before the
        // others are connected. After a timeout, the windows that are up still start sending
        // although the step fails.
        for (HeadlessWindow* w : m_starting) {
            if (w->connection->LinkUp() == 0)
                down << QStringLiteral("%1 (%2)").arg(
                    w->name, QString::fromStdString(w->connection->Status().strState));
            else if (m_startAutoSend)
                w->connection->StartAutoSend();
        }
        Q_UNUSED(allUp);
        EndStep(!timedOut,
            timedOut ? QStringLiteral("not connected: %1").arg(down.join(QStringLiteral(", "))) : QString());
    };
    // Links that are already up end the step without waiting for a first poll.
    if (allUp()) {
        finish(false);
        return;
    }
    connect(&m_pollTimer, &QTimer::timeout, this, [allUp, finish] {
        if (allUp())
            finish(false);
    });
    connect(&m_stepTimer, &QTimer::timeout, this, [finish] { finish(true); });
    m_pollTimer.start();
    m_stepTimer.start(int(step.seconds * 1000));
}

// Ends the step itself when a window is missing, so callers simply return on false. Outside Pair
// mode, sender and receiver are the same connection.
bool PlanRunner::FindLinks(const PlanStep& step, CConnection** sender, CConnection** receiver)
{
    HeadlessWindow* window = m_project.Find(step.window);
    HeadlessWindow* peer = step.peer.isEmpty() ? nullptr : m_project.Find(step.peer);
    if (!window || (!step.peer.isEmpty() && !peer)) {
        // The sending window is reported first; the peer is named only when that window was found.
        EndStep(false, QStringLiteral("window '%1' is not open").arg(window ? step.peer : step.window));
        return false;
    }
    *sender = window->connection.get();
    *receiver = step.test.mode == LinkTestMode::Pair ? peer->connection.get() : *sender;
    return true;
}

void PlanRunner::StartTest(const PlanStep& step)
{
    CConnection* sender = nullptr;
    CConnection* receiver = nullptr;
    if (!FindLinks(step, &sender, &receiver))
        return;
    m_test = std::make_unique<LinkTest>(step.test, sender, receiver);
    const std::map<QString, uint64_t> expect = step.expect;
    // Connected before Start, so a test that finishes quickly is not missed. Its own failures, an
    // early end and the plan's expected counts all go into one list, and any entry fails the step.
    connect(m_test.get(), &LinkTest::finished, this, [this, expect](const LinkTestSnapshot& s) {
        QStringList reasons = s.failures;
        if (s.stoppedEarly)
            reasons << QStringLiteral("ended early: %1").arg(s.endReason);
        reasons << JudgeTestCounts(expect, s.counts);
        // The test is still emitting this signal, so it is deleted later from the event loop.
        // Releasing it also makes CurrentLine stop reading from it.
        m_test.release()->deleteLater();
        EndStep(reasons.isEmpty(), reasons.join(QLatin1Char('\n')), LinkTestToJson(s));
    });
    QString error;
    if (!m_test->Start(&error)) {
        // No signal of the test is being handled here, so it can be destroyed directly.
        m_test.reset();
        EndStep(false, error);
    }
}

void PlanRunner::StartSearch(const PlanStep& step)
{
    CConnection* sender = nullptr;
    CConnection* receiver = nullptr;
    if (!FindLinks(step, &sender, &receiver))
        return;
    m_search = std::make_unique<RateSearch>(step.search, sender, receiver);
    const double minRate = step.minRate;
    const RateSearchParams params = step.search;
    // Follows the pattern of StartTest; the parameters are copied into the handler because the
    // report needs them beside the result.
    connect(m_search.get(), &RateSearch::finished, this, [this, minRate, params](const RateSearchResult& r) {
        const QStringList reasons = JudgeRateSearch(r, minRate);
        m_search.release()->deleteLater();
        EndStep(reasons.isEmpty(), reasons.join(QLatin1Char('\n')), RateSearchToJson(r, params));
    });
    QString error;
    if (!m_search->Start(&error)) {
        m_search.reset();
        EndStep(false, error);
    }
}

void PlanRunner::CheckExpect(const PlanStep& step)
{
    HeadlessWindow* window = m_project.Find(step.window);
    if (!window) {
        EndStep(false, QStringLiteral("window '%1' is not open").arg(step.window));
        return;
    }
    // Judged once with no waiting, so a plan needs a wait step before this one if frames are still
    // to come. The same copy is judged and reported, so both show equal numbers.
    const WindowCounts counts = CountsOf(*window);
    const QStringList reasons = JudgeWindowCounts(step, counts);
    EndStep(reasons.isEmpty(), reasons.join(QLatin1Char('\n')), WindowCountsToJson(counts));
}

void PlanRunner::CheckSignal(const PlanStep& step)
{
    HeadlessWindow* window = m_project.Find(step.window);
    if (!window) {
        EndStep(false, QStringLiteral("window '%1' is not open").arg(step.window));
        return;
    }
    const SignalStore& store = window->connection->Signals();
    const SignalExpectation expected = step.signal;
    // Ends the step when the last value passes, or when `last` says no more time is left.
    auto judge = [this, &store, expected, seconds = step.seconds](bool last) {
        // Looked up on each call, since the signal may appear for the first time between two
        // polls.
        const SignalEntry* entry = FindSignalEntry(store, expected);
        const QString reason = JudgeSignal(expected, entry, seconds);
        if (reason.isEmpty() || last)
            EndStep(reason.isEmpty(), reason, entry ? SignalEntryToJson(*entry) : QJsonObject());
    };
    // Without a time the last value seen decides at once.
    if (step.seconds <= 0) {
        judge(true);
        return;
    }
    // Frames arrive from the event loop: look again between them until the time is up.
    connect(&m_pollTimer, &QTimer::timeout, this, [judge] { judge(false); });
    connect(&m_stepTimer, &QTimer::timeout, this, [judge] { judge(true); });
    m_pollTimer.start();
    m_stepTimer.start(int(step.seconds * 1000));
    // Called after the timers are started, so that if the value already passes, EndStep stops
    // them. The other way round they would run on after the step had ended.
    judge(false);
}

void PlanRunner::StartLists(const PlanStep& step)
{
    QString error;
    std::vector<HeadlessWindow*> windows = WindowsOf(step.windows, &error);
    if (!error.isEmpty()) {
        EndStep(false, error);
        return;
    }
    // Without names, the windows that have a list; a window named on purpose must have one.
    if (step.windows.isEmpty())
        std::erase_if(windows, [](const HeadlessWindow* w) { return !w->HasSendList(); });
    // Reached when no names were given and every open window lacks a send list.
    if (windows.empty()) {
        EndStep(false, QStringLiteral("no window has a send list"));
        return;
    }
    QStringList reasons;
    m_starting.clear();
    // Each list is tried even after one fails, so the message covers all failures. Lists that did
    // start keep running.
    for (HeadlessWindow* w : windows) {
        if (w->StartList(&error))
            m_starting.push_back(w);
        else
            reasons << error;
    }
    // Without untilDone the step is over once the lists have started; they go on sending during
    // later steps.
    if (!reasons.isEmpty() || !step.untilDone) {
        EndStep(reasons.isEmpty(), reasons.join(QLatin1Char('\n')));
        return;
    }
    // A list ends by itself once its counts are sent; a list that waits for its link still runs.
    auto allDone = [this] {
        return std::none_of(m_starting.begin(), m_starting.end(),
            [](const HeadlessWindow* w) { return w->listRunner->IsRunning(); });
    };
    if (allDone()) {
        EndStep(true, QString());
        return;
    }
    connect(&m_pollTimer, &QTimer::timeout, this, [this, allDone] {
        if (allDone())
            EndStep(true, QString());
    });
    // Names only the lists still running, for example "A.show (120 frames sent, waiting for the
    // link)". It does not stop them; a plan does that with a stop step.
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        QStringList running;
        for (const HeadlessWindow* w : m_starting) {
            if (w->listRunner->IsRunning())
                running << QStringLiteral("%1 (%2 frames sent%3)")
                               .arg(w->name)
                               .arg(w->listRunner->FramesSent())
                               .arg(w->listRunner->IsWaitingForLink()
                                       ? QStringLiteral(", waiting for the link")
                                       : QString());
        }
        EndStep(false, QStringLiteral("not done in time: %1").arg(running.join(QStringLiteral(", "))));
    });
    m_pollTimer.start();
    m_stepTimer.start(int(step.seconds * 1000));
}

void PlanRunner::Interrupt(const QString& reason)
{
    if (m_done)
        return;
    // Set first, so a RunStep still waiting in the event loop returns without doing anything.
    m_done = true;
    if (m_test && m_test->IsRunning()) {
        // Disconnected before Stop, so a finished signal from it cannot reach EndStep and record
        // this step a second time.
        m_test->disconnect(this);
        m_test->Stop(reason);
    }
    if (m_search && m_search->IsRunning()) {
        m_search->disconnect(this);
        m_search->Stop();
    }
    // The step under way gets a result with the reason and its time so far, and is not marked as
    // skipped.
    if (m_inStep) {
        m_inStep = true;
        const PlanStep& step = m_plan.steps[m_index];
        PlanStepResult r;
        r.name = step.name;
        r.action = QLatin1String(PlanActionName(step.action));
        r.message = reason;
        r.seconds = double(m_stepClock.nsecsElapsed()) / 1e9;
        m_results.push_back(r);
        m_inStep = false;
        ++m_index;
    }
    m_stepTimer.stop();
    m_pollTimer.stop();
    // Gives every remaining step a result. Interrupted in step 2 of 5, the list holds one finished
    // step, the interrupted one and three skipped.
    for (; m_index < m_plan.steps.size(); ++m_index) {
        PlanStepResult r;
        r.name = m_plan.steps[m_index].name;
        r.action = QLatin1String(PlanActionName(m_plan.steps[m_index].action));
        r.skipped = true;
        r.message = QStringLiteral("not run: %1").arg(reason);
        m_results.push_back(r);
    }
    // Emitted here because RunStep, which does it at a normal end, now returns early.
    Q_EMIT finished();
}
