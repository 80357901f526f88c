#pragma once
// A figure in kB from /proc/<pid>/status ("VmRSS", "VmHWM") of this process, or of the process
// pid; -1 when it cannot be read. Shared by the memory-bound tests and the scale benchmark.
#include <QByteArray>
#include <QFile>

inline long long ProcStatusKb(const char* key, long long pid = 0)
{
    QFile f(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
