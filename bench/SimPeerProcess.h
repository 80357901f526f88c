#pragma once
// A simulator a benchmark runs beside the program it loads, without a place in that program's
// event loop: QProcess adds a pipe and a process descriptor per child that the loop polls on every
// pass, which with dozens of simulators is a cost of the benchmark charged to the program. Here the
// standard output goes to a file, read when asked, and the end is asked with waitpid (which also
// reaps the child, so its CPU counts among the children's, RUSAGE_CHILDREN).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class SimPeerProcess {
public:
    SimPeerProcess() = default;
    SimPeerProcess(const SimPeerProcess&) = delete;
    SimPeerProcess& operator=(const SimPeerProcess&) = delete;
    ~SimPeerProcess()
    {
        if (Running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // Starts program (looked up in PATH when it has no slash) with args; false if it could not.
    bool Start(const QString& program, const QStringList& args)
    {
        if (!m_output.open())
            return false;
        const QByteArray outputPath = QFile::encodeName(m_output.fileName());
        std::vector<QByteArray> words { QFile::encodeName(program) };
        for (const QString& arg : args)
            words.push_back(arg.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(
            &actions, STDOUT_FILENO, outputPath.constData(), O_WRONLY | O_TRUNC, 0600);
        const int failed = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            m_pid = -1;
        return m_pid > 0;
    }

    bool Running()
    {
        if (m_pid <= 0 || m_ended)
            return false;
        m_ended = ::waitpid(m_pid, nullptr, WNOHANG) == m_pid;
        return !m_ended;
    }

    // Everything it has written to its standard output so far.
    QByteArray Output() const
    {
        QFile file(m_output.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Asks it to end (it prints its summary on the way) and waits up to waitMs; then kills it.
    void Terminate(int waitMs)
    {
        if (!Running())
            return;
        ::kill(m_pid, SIGTERM);
        for (int waited = 0; waited < waitMs && Running(); ++waited)
            QThread::msleep(1);
        if (Running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_ended = true;
        }
    }

    // Waits up to waitMs for it to end by itself.
    bool WaitForEnd(int waitMs)
    {
        for (int waited = 0; waited < waitMs && Running(); ++waited)
            QThread::msleep(1);
        return !Running();
    }

private:
    QTemporaryFile m_output;
    pid_t m_pid = -1;
    bool m_ended = false;
};
