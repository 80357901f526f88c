#pragma once
// The command line of the brelvo program, read before any window or display is needed:
//   brelvo [--lang zh|en] [PROJECT.bp]    start, opening that project instead of the remembered one
//   brelvo --help | --version             print and end
// Options of Qt's own (-platform, -style, -session ...) are let through for QApplication.
#include <QCoreApplication>
#include <QString>
#include <QStringList>

struct CommandLineRequest {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Error;
    QString projectPath; // absolute; empty: reopen the remembered project
    QString language; // "zh", "en", or empty when not given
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
};
