/*
 * Turns the argument list into a record whose action tells the caller what to do next: run, print
 * help, print the version or report an error. Qt's parser splits the options first; help and
 * version are answered next, and only then are the project and the option values checked, one
 * after the other. The first failing check ends the parse with a one-line message. Nothing is
 * opened or started here, so a project or plan path that does not exist still parses.
 */
#include "RunOptions.h"

#include <QCommandLineParser>
#include <cmath>

#include "bridge/SocketcandServer.h"

RunParseResult ParseRunOptions(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs a Brelvo project without a screen: opens its windows as the application does, starts\n"
        "their links, periodic sending and logging, and runs a test plan with a verdict."));
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Print the version and exit."));
    const QCommandLineOption window(QStringLiteral("window"),
        QStringLiteral("Open only this window (its name, with or without .show); repeatable."),
        QStringLiteral("name"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
        QStringLiteral("Without --plan: run this long, then stop. With --plan: the plan's time limit."),
        QStringLiteral("n"));
    const QCommandLineOption plan(
        QStringLiteral("plan"), QStringLiteral("Run the steps of this plan."), QStringLiteral("PLAN.json"));
    const QCommandLineOption junit(
        QStringLiteral("junit"), QStringLiteral("Write the steps as JUnit XML."), QStringLiteral("OUT.xml"));
    const QCommandLineOption json(
        QStringLiteral("json"), QStringLiteral("Write the results as JSON."), QStringLiteral("OUT.json"));
    const QCommandLineOption autoSend(QStringLiteral("auto-send"),
        QStringLiteral("Without --plan: also start each window's periodic sending with its period."));
    const QCommandLineOption list(QStringLiteral("list"),
        QStringLiteral("Without --plan: also run each window's send list as stored in the project "
                       "(cyclic or sequence), while its link is up."));
    const QCommandLineOption dbc(QStringLiteral("dbc"),
        QStringLiteral("Decode this window's frames also with this signal database, asked after the "
                       "databases the project gives it; repeatable."),
        QStringLiteral("WINDOW=FILE.dbc"));
    const QCommandLineOption socketcand(QStringLiteral("socketcand"),
        QStringLiteral("Serve every open window as a socketcand bus (raw mode) named after the window "
                       "without .show, on ADDR (default 127.0.0.1) and PORT (0: the system picks one; "
                       "the line \"socketcand ADDR:PORT\" tells which). Any address but loopback lets "
                       "everyone who reaches it send on every bus."),
        QStringLiteral("[ADDR:]PORT"));
    parser.addOptions({ help, version, window, seconds, plan, junit, json, autoSend, list, dbc, socketcand });
    parser.addPositionalArgument(QStringLiteral("PROJECT.bp"), QStringLiteral("The project to run."));

    RunParseResult result;
    // Returns a copy of the shared result with the error filled in. Options stored before the
    // failing check stay in that copy, so a caller must look at action before it uses options.
    auto fail = [&result](const QString& message) {
        result.action = RunParseResult::Action::Error;
        result.error = message;
        return result;
    };
    // Unlike process(), parse() neither prints nor exits, which leaves the exit code to the
    // caller. It takes the first element of args as the program's name and skips it, so the list
    // must include that name.
    if (!parser.parse(args))
        return fail(parser.errorText());
    // Asked before the project is counted, so --help works alone. An unknown option beside it has
    // already failed in parse().
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Replaces Qt's generated usage line with a fixed one: everything before the first line
        // break is dropped, and the break itself is kept for the text that follows.
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        result.helpText = QStringLiteral("Usage: brelvo-run [options] PROJECT.bp") + text.mid(lineEnd)
            + QStringLiteral(
                "\nExit code: 0 every step passed, 1 a step failed or the plan was cut short, 2 bad\n"
                "arguments, an unreadable project, plan or --dbc database, a plan naming a\n"
                "window that is not open or a signal its databases do not have, or a report\n"
                "that cannot be written.\n"
                "The plan format is described in the README.\n");
        result.action = RunParseResult::Action::Help;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = RunParseResult::Action::Version;
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(positional.isEmpty() ? QStringLiteral("no project given")
                                         : QStringLiteral("give one project only"));
    RunOptions& o = result.options;
    o.project = positional.first();
    o.windows = parser.values(window);
    // Without the option seconds stays 0, a value the check below refuses, so 0 always means that
    // no time was given.
    if (parser.isSet(seconds)) {
        bool ok = false;
        o.seconds = parser.value(seconds).toDouble(&ok);
        if (!ok || !std::isfinite(o.seconds) || o.seconds <= 0 || o.seconds > 365.0 * 24 * 3600)
            return fail(QStringLiteral("invalid --seconds '%1' (above 0)").arg(parser.value(seconds)));
    }
    // value() gives an empty string for an absent option and the last value for a repeated one.
    // The two checks below test for that emptiness, so an empty --plan counts as no plan.
    o.plan = parser.value(plan);
    o.junit = parser.value(junit);
    o.json = parser.value(json);
    o.autoSend = parser.isSet(autoSend);
    if (o.autoSend && !o.plan.isEmpty())
        return fail(QStringLiteral(
            "--auto-send applies without --plan only (a plan's start step has \"auto_send\")"));
    o.list = parser.isSet(list);
    if (o.list && !o.plan.isEmpty())
        return fail(QStringLiteral(
            "--list applies without --plan only (a plan has the steps \"start_list\" and \"stop_list\")"));
    for (const QString& value : parser.values(dbc)) {
        // Splits at the first equals sign, so the file's path may contain more: "A=x=1.dbc" gives
        // window "A" and file "x=1.dbc". A missing sign (-1), an empty window and an empty file
        // are refused.
        const qsizetype equals = value.indexOf(u'=');
        if (equals <= 0 || equals == value.size() - 1)
            return fail(QStringLiteral("invalid --dbc '%1' (WINDOW=FILE.dbc)").arg(value));
        o.databases.emplace_back(value.left(equals), value.mid(equals + 1));
    }
    if (parser.isSet(socketcand)) {
        const QString value = parser.value(socketcand);
        const qsizetype colon = value.lastIndexOf(u':');
        bool ok = false;
        const uint port = value.mid(colon + 1).toUInt(&ok, 10);
        QHostAddress address(QHostAddress::LocalHost);
        if (colon >= 0 && !ParseBridgeAddress(value.left(colon), &address))
            ok = false;
        // The range must be checked before the cast to quint16, which would silently turn 70000
        // into 4464.
        if (!ok || port > 65535)
            return fail(QStringLiteral("invalid --socketcand '%1' ([IPv4 address:]port)").arg(value));
        o.socketcand = true;
        o.socketcandAddress = address;
        o.socketcandPort = quint16(port);
    }
    // Set last: the action starts as Error, so the record becomes runnable only after every check
    // has passed.
    result.action = RunParseResult::Action::Run;
    return result;
}
