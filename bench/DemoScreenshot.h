#pragma once
// What the screenshot programs of signal windows share: their arguments ("out.png [--lang zh|en]")
// and the example database copied into the demo project's folder.
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

#include "BuildPaths.h"

// The interface language asked for ("zh" unless --lang says "en"); false, with the usage on
// stderr, for anything else.
inline bool ReadScreenshotArguments(int argc, char** argv, QString* language)
{
    *language = QStringLiteral("zh");
    if (argc == 4 && QByteArray(argv[2]) == "--lang")
        *language = QString::fromLocal8Bit(argv[3]);
    if ((argc != 2 && argc != 4) || (*language != QLatin1String("zh") && *language != QLatin1String("en"))) {
        std::fprintf(stderr, "usage: %s out.png [--lang zh|en]\n", argv[0]);
        return false;
    }
    return true;
}

// docs/examples/demo.dbc copied to folder/dbc/demo.dbc, inside the project so the sidecar names it
// relative to it: its path, or empty (said on stderr).
inline QString CopyExampleDatabase(const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("/dbc"));
    const QString dbc = folder + QStringLiteral("/dbc/demo.dbc");
    if (!QFile::copy(SourceDir() + QStringLiteral("/docs/examples/demo.dbc"), dbc)) {
        std::fprintf(stderr, "cannot copy docs/examples/demo.dbc\n");
        return QString();
    }
    return dbc;
}
