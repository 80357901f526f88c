// brelvo-run: a Brelvo project without a screen, for production lines and CI.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <cstdio>

#include "DatabaseNotes.h"
#include "RunOptions.h"
#include "bridge/SocketcandServer.h"
#include "SendWarnings.h"
#include "WindowDiagnostics.h"
#include "run/HeadlessProject.h"
#include "run/PlanChecks.h"
#include "run/PlanRunner.h"
#include "run/TerminationSignals.h"
#include "sendlist/SendListRunner.h"
#include "signals/SignalEntryJson.h"
#include "verify/JUnitReport.h"
#include "verify/LinkTestReport.h"

#ifndef BRELVO_RUN_VERSION
#error "BRELVO_RUN_VERSION is set by the build"
#endif

namespace {

// Returns the exit code instead of ending the process, so a caller in main has to return this
// value. It is meant for the checks made before the event loop starts; once finish exists, the
// exit code goes through it instead.
int BadInput(const QString& message)
{
    std::fprintf(stderr, "brelvo-run: %s\n", qPrintable(message));
    return kExitBadInput;
}

// "running", "waiting" (for its link), "done" or "stopped"; empty for a window without a list.
QString ListState(const HeadlessWindow& w)
{
    if (!w.HasSendList())
        return QString();
    // Read only after HasSendList said yes. The order of the tests below decides the word: if a
    // runner reported both waiting and running, the window would show as waiting.
    const SendListRunner& r = *w.listRunner;
    if (r.IsWaitingForLink())
        return QStringLiteral("waiting");
    if (r.IsRunning())
        return QStringLiteral("running");
    // A schedule without rows counts as "stopped" even when it reports itself finished, so "done"
    // means that at least one row was there to send.
    return r.Schedule().Finished() && r.Schedule().RowCount() > 0 ? QStringLiteral("done")
                                                                  : QStringLiteral("stopped");
}

// One window's part of the progress line, for example "<name> <state> rx=120 tx=40 list=running
// list_tx=12 reserved_bits=3". The fault text brings its own leading space, so it is appended
// without a separator and adds nothing when no fault was counted.
QString WindowLine(const HeadlessWindow& w)
{
    const CConnection& c = *w.connection;
    QString line = QStringLiteral("%1 %2 rx=%3 tx=%4")
                       .arg(w.name, QString::fromStdString(c.Status().strState))
                       .arg(c.RecvCount())
                       .arg(c.SendCount());
    if (w.HasSendList())
        line += QStringLiteral(" list=%1 list_tx=%2").arg(ListState(w)).arg(w.listRunner->FramesSent());
    return line + FramingFaultsText(c.Diagnostics());
}

// finish calls this after lists, links and loggers were stopped, so the states and counters are
// those left after the stop, not those of the last progress line.
QJsonArray WindowsJson(HeadlessProject& project)
{
    QJsonArray windows;
    for (const HeadlessWindow& w : project.Windows()) {
        QJsonObject o;
        o[QStringLiteral("name")] = w.name;
        o[QStringLiteral("state")] = QString::fromStdString(w.connection->Status().strState);
        // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53, so a frame
        // count is not rounded below that.
        o[QStringLiteral("received")] = double(w.connection->RecvCount());
        o[QStringLiteral("sent")] = double(w.connection->SendCount());
        // The two list keys are left out for a window without a send list, and "signals" further
        // down for one without a database. A reader of the report must take a missing key as "does
        // not apply", not as zero.
        if (w.HasSendList()) {
            o[QStringLiteral("list")] = ListState(w);
            o[QStringLiteral("list_sent")] = double(w.listRunner->FramesSent());
        }
        o[QStringLiteral("diagnostics")] = FramingDiagnosticsJson(w.connection->Diagnostics());
        if (!w.databases->Databases()->Empty())
            o[QStringLiteral("signals")] = SignalsToJson(w.connection->Signals());
        windows.append(o);
    }
    return windows;
}

} // namespace

// Everything up to the event loop can fail with a plain return. From there on the run is driven by
// signals and timers, and finish sets the exit code that exec hands back. The lambdas capture the
// locals of main by reference, which holds because main does not return before the loop has ended.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brelvo-run"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRELVO_RUN_VERSION));

    const RunParseResult parsed = ParseRunOptions(QCoreApplication::arguments());
    switch (parsed.action) {
    case RunParseResult::Action::Help:
        std::fputs(qPrintable(parsed.helpText), stdout);
        return kExitPassed;
    case RunParseResult::Action::Version:
        std::printf("brelvo-run %s\n", BRELVO_RUN_VERSION);
        return kExitPassed;
    case RunParseResult::Action::Error:
        std::fprintf(
            stderr, "brelvo-run: %s\nTry 'brelvo-run --help' for the options.\n", qPrintable(parsed.error));
        return kExitBadInput;
    case RunParseResult::Action::Run:
        break;
    }
    const RunOptions& options = parsed.options;

    // An empty optional means a run without a plan, and this choice is carried on by runner below.
    // The plan is loaded before the project is opened, so an unreadable plan ends the run before
    // any window is set up.
    std::optional<TestPlan> plan;
    if (!options.plan.isEmpty()) {
        QString error;
        plan = LoadTestPlan(options.plan, &error);
        if (!plan)
            return BadInput(error);
    }
    HeadlessProject project;
    QString error;
    if (!project.Open(options.project, options.windows, &error))
        return BadInput(error);
    if (project.Windows().empty())
        return BadInput(QStringLiteral("project '%1' has no windows").arg(options.project));
    // Databases are attached by window name, so the project has to be open first. They also have
    // to be in place before the plan's signals are checked against the project below.
    for (const auto& [window, file] : options.databases) {
        if (!project.AddDatabase(window, file, &error))
            return BadInput(QStringLiteral("--dbc %1=%2: %3").arg(window, file, error));
    }
    // A database read with problems is used for what could be read; the run goes on.
    const DatabaseNotes notes = CollectDatabaseNotes(project);
    for (const QString& line : notes.problems)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    for (const QString& line : notes.unread)
        std::fprintf(stderr, "brelvo-run: warning: %s\n", qPrintable(line));
    if (plan) {
        // Signals are checked only once the windows passed, and a single problem is reported at a
        // time.
        QString problem = PlanWindowProblem(*plan, project);
        if (problem.isEmpty())
            problem = PlanSignalProblem(*plan, project);
        if (!problem.isEmpty())
            return BadInput(QStringLiteral("plan '%1': %2").arg(options.plan, problem));
    }
    if (!project.SidecarProblem().isEmpty())
        std::fprintf(stderr, "brelvo-run: send lists not read, %s\n", qPrintable(project.SidecarProblem()));
    for (const QString& line : SendWarnings(project, plan ? &*plan : nullptr, options.autoSend))
        std::fprintf(stderr, "brelvo-run: warning: %s\n", qPrintable(line));
    for (const QString& line : ByValueRowNotes(project))
        std::fprintf(stderr, "brelvo-run: warning: %s\n", qPrintable(line));
    // Clients are served before the links start, so they see every frame from the first one.
    SocketcandServer bridge;
    // The server object exists even when the option is off, which lets finish close it without
    // asking.
    if (options.socketcand) {
        if (!bridge.Listen(options.socketcandAddress, options.socketcandPort, &error))
            return BadInput(QStringLiteral("--socketcand: cannot listen on %1:%2: %3")
                                .arg(options.socketcandAddress.toString())
                                .arg(options.socketcandPort)
                                .arg(error));
        QStringList names;
        for (HeadlessWindow& w : project.Windows()) {
            const QString bus = BridgeBusName(w.name);
            // The bus gets a plain pointer to a connection the window owns. The project is
            // declared before the bridge and so destroyed after it, which keeps the pointer valid
            // for the bridge's whole life.
            bridge.AddBus(bus, w.connection.get());
            names << bus;
        }
        // Address and port are read back from the server rather than from the options. The flush
        // matters when stdout is a pipe: it is then block buffered, and a script waiting for this
        // line would not see it in time.
        std::printf("socketcand %s:%u buses %s\n", qPrintable(bridge.Address().toString()), unsigned(bridge.Port()),
            qPrintable(names.join(u' ')));
        std::fflush(stdout);
    }
    TerminationSignals termination;
    // perror prints the text for errno, so no other call may come between the failed Install and
    // it.
    if (!termination.Install()) {
        std::perror("brelvo-run: signal handlers");
        return kExitFailed;
    }

    QElapsedTimer clock;
    // The time in the reports and progress lines counts from here, without the loading of project
    // and databases.
    clock.start();
    std::unique_ptr<PlanRunner> runner;
    if (plan)
        runner = std::make_unique<PlanRunner>(project, *plan);
    bool interrupted = false;
    bool ending = false;

    // Ends the run: stop everything, write the reports, print the verdict, leave the loop. An
    // interrupt, the time limit and the end of a plan can each lead here. The connects below copy
    // this lambda, but the copies refer to the same ending flag, so only the first call does the
    // work.
    auto finish = [&] {
        if (ending)
            return;
        // Set before the stops, so a call that arrives while they run returns at once.
        ending = true;
        bridge.Close();
        // Lists, links and loggers stop, so every queued log line is written before the reports.
        for (HeadlessWindow& w : project.Windows()) {
            // Stop is called for windows without a send list too, so each window must have a
            // listRunner.
            w.listRunner->Stop();
            w.connection->StopLink();
            if (w.connection->IsLogging())
                w.connection->StopLogging();
        }
        std::vector<JUnitCase> cases;
        QJsonArray steps;
        // Without a plan this is true even after an interrupt: stopping such a run by signal is a
        // normal end. With a plan, AllPassed replaces the value.
        bool passed = !interrupted || !runner;
        if (runner) {
            passed = runner->AllPassed();
            for (const PlanStepResult& r : runner->Results()) {
                // Both report forms are filled in one pass from the same results, so they list the
                // same steps in the same order. In the JSON form "skipped", "message" and "result"
                // appear only when there is something to tell.
                cases.push_back({ r.name, QStringLiteral("brelvo-run.%1").arg(r.action), r.seconds, r.passed,
                    r.skipped, r.message });
                QJsonObject o;
                o[QStringLiteral("name")] = r.name;
                o[QStringLiteral("action")] = r.action;
                o[QStringLiteral("passed")] = r.passed;
                if (r.skipped)
                    o[QStringLiteral("skipped")] = true;
                if (!r.message.isEmpty())
                    o[QStringLiteral("message")] = r.message;
                o[QStringLiteral("seconds")] = r.seconds;
                if (!r.details.isEmpty())
                    o[QStringLiteral("result")] = r.details;
                steps.append(o);
            }
        } else {
            // A run without a plan still reports one passed case, so the JUnit file is not empty.
            cases.push_back({ QStringLiteral("run"), QStringLiteral("brelvo-run.run"),
                double(clock.elapsed()) / 1000.0, true, false, QString() });
        }
        int exitCode = passed ? kExitPassed : kExitFailed;
        // A report CI cannot read is no verdict: the run is bad input, whatever its steps did.
        QStringList unwritten;
        // Only the last suffix is cut off: "line3.v2.json" gives the suite name "line3.v2".
        const QString suite = QFileInfo(options.project).completeBaseName();
        // A report without a file name is skipped. A failed write is only noted here, so the JSON
        // report is still tried and both failures end up in one message.
        if (!options.junit.isEmpty() && !WriteReportFile(options.junit, JUnitXml(suite, cases), &error))
            unwritten << QStringLiteral("cannot write '%1': %2").arg(options.junit, error);
        if (!options.json.isEmpty()) {
            QJsonObject report;
            report[QStringLiteral("project")] = options.project;
            report[QStringLiteral("passed")] = passed;
            report[QStringLiteral("seconds")] = double(clock.elapsed()) / 1000.0;
            report[QStringLiteral("steps")] = steps;
            report[QStringLiteral("windows")] = WindowsJson(project);
            if (!WriteReportFile(options.json, QJsonDocument(report).toJson(), &error))
                unwritten << QStringLiteral("cannot write '%1': %2").arg(options.json, error);
        }
        if (!unwritten.isEmpty()) {
            std::fprintf(stderr, "brelvo-run: %s\n", qPrintable(unwritten.join(QStringLiteral("; "))));
            exitCode = kExitBadInput;
        }
        // The word gives the result of the steps alone. After a failed report write it can say
        // PASSED while the exit code is kExitBadInput, so scripts should go by the exit code.
        std::printf("%s\n", passed ? "PASSED" : "FAILED");
        std::fflush(stdout);
        // This only asks the loop to end; exec then returns the code to the last line of main.
        QCoreApplication::exit(exitCode);
    };

    QObject::connect(&termination, &TerminationSignals::received, &app, [&] {
        interrupted = true;
        std::printf("interrupted\n");
        if (runner)
            runner->Interrupt(QStringLiteral("interrupted")); // finished() ends the run
        else
            finish();
    });

    QTimer progress;
    // Apart from printing, this tick also starts periodic sending, which can therefore begin up to
    // about a second after a link came up.
    progress.setInterval(1000);
    QObject::connect(&progress, &QTimer::timeout, &app, [&] {
        QStringList parts;
        for (HeadlessWindow& w : project.Windows()) {
            // Without a plan, periodic sending begins once a window's link is up.
            if (!runner && options.autoSend && w.connection->LinkUp() != 0
                && w.connection->AutoSendFlag() == 0)
                w.connection->StartAutoSend();
            parts << WindowLine(w);
        }
        if (options.socketcand)
            parts << QStringLiteral("socketcand clients=%1").arg(bridge.ClientCount());
        if (runner && !runner->CurrentLine().isEmpty())
            parts << runner->CurrentLine();
        // The seconds are padded to five places to keep the lines aligned: 12.3 s prints as "[
        // 12s]".
        std::printf(
            "[%5.0fs] %s\n", double(clock.elapsed()) / 1000.0, qPrintable(parts.join(QStringLiteral(" | "))));
        std::fflush(stdout);
    });
    progress.start();

    QTimer limit;
    limit.setSingleShot(true);
    if (runner) {
        QObject::connect(runner.get(), &PlanRunner::stepFinished, &app, [](const PlanStepResult& r) {
            // Line breaks in a message become "; ", so each step stays on one line of output: "a",
            // newline, "b" prints as "a; b".
            std::printf("%s %s%s%s\n", r.passed ? "PASS" : "FAIL", qPrintable(r.name),
                r.message.isEmpty() ? "" : ": ",
                qPrintable(QString(r.message).replace(QLatin1Char('\n'), QStringLiteral("; "))));
            std::fflush(stdout);
        });
        // Connected before Start, so a signal sent while the runner starts is not missed.
        QObject::connect(runner.get(), &PlanRunner::finished, &app, finish);
        if (options.seconds > 0) {
            QObject::connect(&limit, &QTimer::timeout, &app,
                [&] { runner->Interrupt(QStringLiteral("time limit reached")); });
            // The timer takes an int of milliseconds. 2.5 s becomes 2500, while 3000000 s would be
            // 3.0e9, more than an int holds, and is cut to 2.0e9, about 23 days.
            limit.start(int(std::min(options.seconds * 1000.0, 2.0e9)));
        }
        runner->Start();
    } else {
        // Links are started here only when there is no plan.
        for (HeadlessWindow& w : project.Windows())
            w.connection->StartLink();
        // A list starts at once and waits for its link: it sends from the moment the link is up,
        // and after a reconnect goes on where it was.
        if (options.list) {
            for (HeadlessWindow& w : project.Windows()) {
                QString why;
                // A list that cannot start is reported and does not fail the run; the window's
                // link was already started above.
                if (w.StartList(&why))
                    std::printf("%s: send list started (%s, %zu rows)\n", qPrintable(w.name),
                        w.sendList.sequence ? "sequence" : "cyclic", w.sendList.rows.size());
                else
                    std::printf("%s; its link runs without one\n", qPrintable(why));
            }
            std::fflush(stdout);
        }
        if (options.seconds > 0) {
            // Without a plan the limit is the planned end of the run, so it goes straight to
            // finish and the run passes.
            QObject::connect(&limit, &QTimer::timeout, &app, finish);
            limit.start(int(std::min(options.seconds * 1000.0, 2.0e9)));
        }
    }
    return QCoreApplication::exec();
}
