#pragma once
// Where the programs under test and the sources are, found at run time: the build puts every
// program in one folder, the tests and benchmarks beside them, and writes the source folder's path
// into that folder. No path of the build is compiled in, so a clone in another folder reuses the
// objects a compiler cache holds for the same sources.
#include <QFile>
#include <QString>
#include <climits>
#include <unistd.h>

namespace build_paths {

// The folder of the running executable.
inline QString ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return QStringLiteral(".");
    const QString exe = QString::fromLocal8Bit(path, int(n));
    return exe.left(exe.lastIndexOf(QLatin1Char('/')));
}

} // namespace build_paths

inline QString SimProgram() { return build_paths::ProgramFolder() + QStringLiteral("/brelvo-sim"); }
inline QString RunProgram() { return build_paths::ProgramFolder() + QStringLiteral("/brelvo-run"); }
inline QString AppProgram() { return build_paths::ProgramFolder() + QStringLiteral("/brelvo"); }

// The source folder the build was configured from (written by the build as "brelvo-source-dir").
inline QString SourceDir()
{
    QFile file(build_paths::ProgramFolder() + QStringLiteral("/brelvo-source-dir"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}
