#pragma once
// The command line of the brelvo program, read before any window or display is needed:
//   brelvo [--lang zh|en] [PROJECT.bp]    start, opening that project instead of the remembered one
//   brelvo --help | --version             print and end
// Options of Qt's own (-platform, -style, -session ...) are let through for QApplication.
//
// Every text is said in one language per run: the --lang given, else the user's stored choice.
// Parse translates with whatever translator is installed; the program parses once more with the
// run's language installed before it prints anything (see main.cpp).
#include <QCoreApplication>
#include <QString>
#include <QStringList>

struct CommandLineRequest {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Error;
    QString projectPath; // absolute; empty: reopen the remembered project
    QString language; // "zh" or "en" when given (also beside an error), else empty
    QString platform; // Qt's -platform value, empty when not given
    QString display; // Qt's -display value (an X display), empty when not given
    QString helpText; // for Help
    QString error; // for Error: one line, without the program's name
    QString usageLine; // "Usage: brelvo ..." for an Error report
};

class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
public:
    // Exit codes of the program: 0 done, 1 failed run, 2 bad arguments or unreadable input.
    static constexpr int kExitFailed = 1;
    static constexpr int kExitBadArguments = 2;

    // args[0] is the program's name, as in argv. A project argument must name a readable
    // project file ending in ".bp"; anything else is an Error.
    static CommandLineRequest Parse(const QStringList& args);

    // Whether a window can be shown: the platform the run would use (-platform, else
    // QT_QPA_PLATFORM, else Qt's default) finds its display. Without one QApplication aborts the
    // program, so this is asked before it is made.
    static bool HasDisplay(const CommandLineRequest& request);
    // The one line said instead when there is none.
    static QString NoDisplayText();
};
