#pragma once
// A figure in kB from /proc/self/status ("VmRSS", "VmHWM"), -1 when it cannot be read. Shared by
// the memory-bound tests and the scale benchmark.
#include <QByteArray>
#include <QFile>

inline long long ProcStatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
