#pragma once
// Running an outside program (a real tool that reads or writes our files, python with a library)
// with input on its standard input, and keeping what it printed.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

struct ToolRun {
    bool finished = false; // started and ended within the time allowed
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline ToolRun RunTool(const QString& program, const QStringList& args, const QByteArray& input = {},
    int timeoutMs = 60000)
{
    ToolRun run;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return run;
    p.write(input);
    p.closeWriteChannel();
    run.finished = p.waitForFinished(timeoutMs);
    run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput().toStdString();
    run.err = p.readAllStandardError().toStdString();
    return run;
}
