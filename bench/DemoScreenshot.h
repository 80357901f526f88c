#pragma once
// What the screenshot programs share: a settings folder of their own, the demo project's tree, and
// for the signal windows their arguments ("out.png [--lang zh|en]") and the example database copied
// into the demo project's folder.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "persist/TreeNodeData.h"

// Offscreen unless QT_QPA_PLATFORM says otherwise, with the program's settings in a temporary
// folder, out of the user's profile. Made before the QApplication.
class ScreenshotHome {
public:
    ScreenshotHome()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The tree of a project "demo" kept in folder: its root, then windows demo_1.show … demo_N.show.
inline std::vector<TreeNodeData> DemoProjectNodes(const QString& folder, int windows)
{
    std::vector<TreeNodeData> nodes(size_t(windows) + 1);
    nodes[0].m_strName = "1";
    nodes[0].m_strValue = "demo";
    nodes[0].m_strPath = folder.toStdString();
    for (int i = 1; i <= windows; ++i) {
        nodes[size_t(i)].m_strName = "1-" + std::to_string(i);
        nodes[size_t(i)].m_strValue = "demo_" + std::to_string(i) + ".show";
        nodes[size_t(i)].m_strPath = folder.toStdString() + "/" + nodes[size_t(i)].m_strValue;
    }
    return nodes;
}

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
