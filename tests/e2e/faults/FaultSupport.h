#pragma once
// Shared pieces of the fault tests: a connection with its status reports recorded, a simulator
// process that can be stopped and killed, memory and descriptor readings of this process, and log
// line counting. Every wait is bounded.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <csignal>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "BuildPaths.h"
#include "ProcStatus.h"
#include "WaitFor.h"
#include "channel/CConnection.h"

constexpr int kFaultWaitMs = 60000; // generous: CI runs sanitized builds on a loaded two-core machine

// A connection whose state texts are recorded as they are reported.
struct RecordedConnection {
    RecordedConnection()
    {
        conn = std::make_unique<CConnection>();
        auto s = states;
        QObject::connect(
            conn.get(), &CConnection::statusReported, conn.get(),
            [s](const ConnectionStatus& st) {
                if (s->empty() || s->back() != st.strState)
                    s->push_back(st.strState);
            },
            Qt::DirectConnection);
        conn->SetName("Fault.show");
        conn->SetHexSend(true);
    }

    void Configure(
        uint8_t mode, const uint8_t ip[4], uint16_t localPort, uint16_t remotePort, bool autoConnect)
    {
        CommuCtrlData& c = conn->m_SaveData.m_CommuCtrlData;
        c.NetWorkMode = mode;
        c.LocalPort = localPort;
        c.RemotePort = remotePort;
        for (int i = 0; i < 4; ++i)
            c.RemoteIp[i] = ip[i];
        c.AutoConnect = autoConnect ? 1 : 0;
        conn->Initialise(QStringLiteral("123"), QStringLiteral("01 02 03 04"));
    }

    // How often a state text was entered (repeats of one state in a row count once).
    int Entered(const std::string& state) const
    {
        int n = 0;
        for (const std::string& s : *states)
            n += s == state;
        return n;
    }
    bool WaitEntered(const std::string& state, int times = 1, int timeoutMs = kFaultWaitMs) const
    {
        return WaitFor([&] { return Entered(state) >= times; }, timeoutMs);
    }
    std::string History() const
    {
        std::string out;
        for (const std::string& s : *states)
            out += s + " | ";
        return out;
    }

    std::unique_ptr<CConnection> conn;
    std::shared_ptr<std::vector<std::string>> states = std::make_shared<std::vector<std::string>>();
};

// The converter simulator as a child process: its stdout collected, its pid for signals.
class Peer {
public:
    explicit Peer(const QStringList& args, const QString& program = SimProgram())
    {
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        m_started = m_process.waitForStarted(kFaultWaitMs);
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            Signal(SIGCONT);
            m_process.kill();
            m_process.waitForFinished(kFaultWaitMs);
        }
    }
    bool Started() const { return m_started; }
    void Signal(int sig)
    {
        if (m_process.processId() > 0)
            ::kill(pid_t(m_process.processId()), sig);
    }
    bool WaitExit(int timeoutMs = kFaultWaitMs)
    {
        return WaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    }
    QString Output()
    {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    // The "PORT <n>" line, 0 when none came.
    uint16_t WaitPort()
    {
        uint16_t port = 0;
        WaitFor(
            [&] {
                const QString out = Output();
                const qsizetype at = out.indexOf(QStringLiteral("PORT "));
                if (at < 0 || out.indexOf(QLatin1Char('\n'), at) < 0)
                    return false;
                port = uint16_t(
                    out.mid(at + 5, out.indexOf(QLatin1Char('\n'), at) - at - 5).trimmed().toUInt());
                return true;
            },
            kFaultWaitMs);
        return port;
    }
    // A number from the SUMMARY line, -1 without one.
    long long Summary(const QString& key)
    {
        const QString out = Output();
        const qsizetype at = out.lastIndexOf(QStringLiteral("SUMMARY "));
        if (at < 0)
            return -1;
        const QString line = out.mid(at, out.indexOf(QLatin1Char('\n'), at) - at);
        for (const QString& item : line.split(QLatin1Char(' '))) {
            if (item.startsWith(key + QLatin1Char('=')))
                return item.mid(key.size() + 1).toLongLong();
        }
        return -1;
    }

private:
    QProcess m_process;
    bool m_started = false;
    QString m_output;
};

inline uint16_t FreeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

inline int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Lines in every log file under folder (one level of day folders).
inline long long LogLines(const QString& folder)
{
    long long lines = 0;
    const QDir root(folder);
    for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dayDir(root.filePath(day));
        for (const QString& name : dayDir.entryList({ QStringLiteral("*.txt") }, QDir::Files)) {
            QFile f(dayDir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                lines += f.readAll().count('\n');
        }
    }
    return lines;
}

// Runs a command (argv), true when it exited with 0.
inline bool RunCommand(const QStringList& argv, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(argv.first(), argv.mid(1));
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000))
        return false;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline const uint8_t kLoopbackIp[4] = { 127, 0, 0, 1 };
