#pragma once
// brelvo-run under test: a project written into a temporary folder (windows that are TCP clients
// of 127.0.0.1, send lists in the sidecar document as the application stores them), the runner
// started as CI starts it, and what it leaves behind.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "BuildPaths.h"
#include "../sim/SimProcess.h"
#include "persist/ProjectFile.h"
#include "persist/ProjectSidecar.h"
#include "persist/WindowFile.h"
#include "sendlist/SendListJson.h"

class Runner : public ::testing::Test {
protected:
    // A project "bench" with one window per entry of `windows` (name without ".show" -> its send
    // list, empty for none), each a TCP client of 127.0.0.1:port; `adjust` changes each record.
    QString MakeProject(uint16_t port,
        const std::map<QString, SendList>& windows = { { QStringLiteral("echo"), {} } },
        const std::function<void(SaveData&)>& adjust = {})
    {
        const QString folder = dir.path();
        std::vector<TreeNodeData> nodes(1);
        nodes[0].m_strName = "1";
        nodes[0].m_strValue = "bench";
        nodes[0].m_strPath = folder.toStdString();
        const QString path = folder + QStringLiteral("/bench.bp");
        ProjectSidecar sidecar;
        int index = 0;
        for (const auto& [name, list] : windows) {
            TreeNodeData node;
            node.m_strName = "1-" + std::to_string(++index);
            node.m_strValue = (name + QStringLiteral(".show")).toStdString();
            node.m_strPath = (folder + QLatin1Char('/') + name + QStringLiteral(".show")).toStdString();
            SaveData record;
            InitSaveData(record);
            CommuCtrlData& c = record.m_CommuCtrlData;
            c.NetWorkMode = kTcpClient;
            c.RemoteIp[0] = 127;
            c.RemoteIp[1] = 0;
            c.RemoteIp[2] = 0;
            c.RemoteIp[3] = 1;
            c.RemotePort = port;
            if (adjust)
                adjust(record);
            EXPECT_TRUE(StoreSaveData(QString::fromStdString(node.m_strPath), record));
            if (!list.rows.empty()) {
                QJsonObject window;
                SendListToJson(list, window);
                sidecar.SetWindow(QString::fromStdString(node.m_strValue), window);
            }
            nodes.push_back(node);
        }
        EXPECT_TRUE(SaveProjectFile(path, nodes));
        EXPECT_TRUE(sidecar.Save(path)) << sidecar.ErrorText().toStdString();
        return path;
    }

    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    void Start(const QStringList& args)
    {
        process.setProgram(RunProgram());
        process.setArguments(args);
        process.start();
    }

    // Waits for the runner to end; its exit code, or -1 when it did not end in time.
    int Finish()
    {
        if (!process.waitForStarted(kSimWaitMs))
            return -1;
        if (!WaitFor([&] { return process.state() == QProcess::NotRunning; }, kSimWaitMs))
            return -1;
        out += QString::fromUtf8(process.readAllStandardOutput());
        err += QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Runs brelvo-run to its end; its exit code, or -1 when it did not end in time.
    int Run(const QStringList& args)
    {
        out.clear();
        err.clear();
        Start(args);
        return Finish();
    }

    // Starts the runner and reads its output until a line holds `text`; false when none did in time.
    bool StartUntil(const QStringList& args, const QString& text)
    {
        out.clear();
        err.clear();
        Start(args);
        return process.waitForStarted(kSimWaitMs)
            && WaitFor(
                [&] {
                    out += QString::fromUtf8(process.readAllStandardOutput());
                    return out.contains(text) || process.state() == QProcess::NotRunning;
                },
                kSimWaitMs)
            && out.contains(text);
    }

    QJsonObject ReadJson(const QString& path)
    {
        return QJsonDocument::fromJson(ReadFile(path).toUtf8()).object();
    }

    QString ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::string Transcript() const { return (out + QStringLiteral("\n[stderr] ") + err).toStdString(); }

    QTemporaryDir dir;
    QProcess process;
    QString out;
    QString err;
};
