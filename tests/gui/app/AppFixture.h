/*
 * Gives the application tests a temporary folder, the application object and control of the
 * settings that outlive it. A test writes a project with MakeProject, stores its path with
 * Remember and then calls Start, in that order, since start-up is when the stored path is read.
 * SetUp empties the settings so that no test inherits a project, and Remembered reads back what an
 * exit wrote.
 */
#pragma once
// Builds projects on disk and starts the whole application on them, the way a user's profile
// would: the remembered project path lives in the test program's private settings folder.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

#include "app/CBrelvoApp.h"
#include "app/MessageBox.h"
#include "persist/ProjectFile.h"
#include "persist/SaveData.h"
#include "persist/WindowFile.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

inline QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        MessageBox::clearRecorded();
        ASSERT_TRUE(dir.isValid());
        // Remember and Remembered open the same two names, so all three reach one store.
        QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
        settings.clear();
        settings.sync();
    }

    void TearDown() override
    {
        // Null when a test never made an application. One whose InitInstance returned false still
        // gets ExitInstance.
        if (app)
            app->ExitInstance();
        app.reset();
        MessageBox::clearRecorded();
    }

    // A project "name" with one window file per entry of ports (TcpServer on that local port,
    // 0: any free port). Returns the project file's path.
    QString MakeProject(const QString& name, const std::vector<int>& ports)
    {
        const QString folder = dir.filePath(name);
        QDir().mkpath(folder);
        std::vector<TreeNodeData> nodes;
        TreeNodeData root;
        root.m_strName = "1";
        root.m_strValue = name.toStdString();
        root.m_strPath = folder.toStdString();
        nodes.push_back(root);
        for (size_t i = 0; i < ports.size(); ++i) {
            TreeNodeData node;
            // Ports {0, 0} for "proj" give nodes "1", "1-1" and "1-2", with files proj_1.show and
            // proj_2.show.
            node.m_strName = "1-" + std::to_string(i + 1);
            node.m_strValue = QStringLiteral("%1_%2.show").arg(name).arg(i + 1).toStdString();
            node.m_strPath = (folder + QLatin1Char('/') + QString::fromStdString(node.m_strValue)).toStdString();
            SaveData record;
            InitSaveData(record);
            record.m_CommuCtrlData.LocalPort = static_cast<uint16_t>(ports[i]);
            // A period of its own for each window, 200, 201 and so on, lets a test tell which
            // record reached which window.
            record.m_FrameCtrlData.AutoSendTime = static_cast<uint32_t>(200 + i);
            // EXPECT, because ASSERT cannot be used in a function that returns a value.
            EXPECT_TRUE(StoreSaveData(QString::fromStdString(node.m_strPath), record));
            nodes.push_back(node);
        }
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".bp");
        EXPECT_TRUE(SaveProjectFile(path, nodes));
        return path;
    }

    static void Remember(const QString& projectPath)
    {
        QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
        settings.setValue(CBrelvoApp::ProjectPathKey(), projectPath);
        settings.sync();
    }

    static QVariant Remembered()
    {
        QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
        return settings.value(CBrelvoApp::ProjectPathKey());
    }

    void Start()
    {
        app = std::make_unique<CBrelvoApp>();
        // A failure leaves only this function; the calling test goes on.
        ASSERT_TRUE(app->InitInstance());
    }

    // Declared before app and so destroyed after it: the folder outlasts the application.
    QTemporaryDir dir;
    std::unique_ptr<CBrelvoApp> app;
};
