#pragma once
// A brelvo-sim process under test: started with arguments, its stdout read line by line while the
// event loop keeps running (so sockets in the test process are served meanwhile), its summary
// parsed. Every wait is bounded.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "WaitFor.h"

constexpr int kSimWaitMs = 60000;  // generous: CI runs sanitized builds on a loaded two-core machine

class SimProcess {
public:
    explicit SimProcess(const QStringList& args)
    {
        m_process.setProgram(SimProgram());
        m_process.setArguments(args);
        m_process.start();
        m_started = m_process.waitForStarted(kSimWaitMs);
    }

    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kSimWaitMs);
        }
    }

    bool Started() const { return m_started; }
    long long Pid() const { return m_process.processId(); }

    // Lines of stdout so far that start with prefix.
    QStringList Lines(const QString& prefix)
    {
        Drain();
        QStringList out;
        for (const QString& line : m_lines) {
            if (line.startsWith(prefix))
                out << line;
        }
        return out;
    }

    bool WaitForLines(const QString& prefix, int count = 1, int timeoutMs = kSimWaitMs)
    {
        return WaitFor([&] { return Lines(prefix).size() >= count; }, timeoutMs);
    }

    // The "PORT <n>" line: the port the simulator bound.
    std::optional<uint16_t> WaitForPort()
    {
        if (!WaitForLines(QStringLiteral("PORT ")))
            return std::nullopt;
        bool ok = false;
        const uint port = Lines(QStringLiteral("PORT ")).first().mid(5).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return std::nullopt;
        return static_cast<uint16_t>(port);
    }

    bool WaitForExit(int timeoutMs = kSimWaitMs)
    {
        const bool done = WaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
        Drain();
        return done;
    }

    void Terminate() { m_process.terminate(); }  // SIGTERM
    int ExitCode() const { return m_process.exitCode(); }
    bool ExitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    QString Stderr()
    {
        Drain();
        return m_stderr;
    }

    // Fields of the "SUMMARY k=v ..." line; empty when there is none.
    std::map<std::string, uint64_t> Summary()
    {
        std::map<std::string, uint64_t> fields;
        const QStringList lines = Lines(QStringLiteral("SUMMARY "));
        if (lines.isEmpty())
            return fields;
        for (const QString& item : lines.last().mid(8).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList kv = item.split(QLatin1Char('='));
            if (kv.size() == 2)
                fields[kv[0].toStdString()] = kv[1].toULongLong();
        }
        return fields;
    }

    // Everything it printed, for failure messages.
    std::string Transcript()
    {
        Drain();
        return (m_lines.join(QLatin1Char('\n')) + QStringLiteral("\n[stderr] ") + m_stderr).toStdString();
    }

private:
    void Drain()
    {
        m_pending += QString::fromUtf8(m_process.readAllStandardOutput());
        m_stderr += QString::fromUtf8(m_process.readAllStandardError());
        qsizetype end;
        while ((end = m_pending.indexOf(QLatin1Char('\n'))) >= 0) {
            m_lines << m_pending.left(end);
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    bool m_started = false;
    QString m_pending;
    QStringList m_lines;
    QString m_stderr;
};

// Arguments from a list of C strings, with "{PORT}" replaced.
inline QStringList SimArgs(const std::vector<const char*>& items, uint16_t port = 0)
{
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item).replace(QStringLiteral("{PORT}"), QString::number(port));
    return out;
}
