#pragma once
// A connection under test with its status reports recorded, and small helpers for real sockets on
// 127.0.0.1 with ports the system hands out.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <string>
#include <vector>

#include "WaitFor.h"
#include "channel/CConnection.h"

constexpr int kWaitMs = 15000;  // generous: CI runs on a loaded two-core machine

inline QHostAddress Loopback() { return QHostAddress(QHostAddress::LocalHost); }

struct Reports {
    std::vector<ConnectionStatus> all;
    // The state texts with the repeats of frame reports folded away.
    std::vector<std::string> States() const
    {
        std::vector<std::string> out;
        for (const ConnectionStatus& s : all) {
            if (out.empty() || out.back() != s.strState)
                out.push_back(s.strState);
        }
        return out;
    }
    size_t Count(const std::string& state) const
    {
        size_t n = 0;
        for (const ConnectionStatus& s : all)
            n += s.strState == state;
        return n;
    }
    const ConnectionStatus& Last() const { return all.back(); }
};

struct Commands {
    bool start, stop, sendOnce, autoSend;
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override { Make(); }

    void Make()
    {
        conn = std::make_unique<CConnection>();
        reports = std::make_shared<Reports>();
        auto r = reports;
        QObject::connect(
            conn.get(), &CConnection::statusReported, conn.get(),
            [r](const ConnectionStatus& s) { r->all.push_back(s); }, Qt::DirectConnection);
        conn->SetName("Win1.show");
        conn->SetHexSend(true);
    }

    void Configure(uint8_t mode, uint16_t localPort, uint16_t remotePort, bool autoConnect = false)
    {
        CommuCtrlData& c = conn->m_SaveData.m_CommuCtrlData;
        c.NetWorkMode = mode;
        c.LocalPort = localPort;
        c.RemotePort = remotePort;
        c.RemoteIp[0] = 127;
        c.RemoteIp[1] = 0;
        c.RemoteIp[2] = 0;
        c.RemoteIp[3] = 1;
        c.AutoConnect = autoConnect ? 1 : 0;
    }

    // Window initialised with these send texts; the report of "断开" is forgotten.
    void Initialise(const QString& id = QStringLiteral("123"), const QString& data = QStringLiteral("01 02 03"))
    {
        conn->Initialise(id, data);
        ASSERT_EQ(reports->States(), std::vector<std::string>{"断开"});
        reports->all.clear();
    }

    bool WaitForState(const std::string& state, size_t times = 1)
    {
        return WaitFor([&] { return reports->Count(state) >= times; }, kWaitMs);
    }

    void ExpectCommands(Commands expected, uint8_t linkUp)
    {
        const CommandStates& c = conn->Commands();
        EXPECT_EQ(c.start, expected.start);
        EXPECT_EQ(c.stop, expected.stop);
        EXPECT_EQ(c.sendOnce, expected.sendOnce);
        EXPECT_EQ(c.autoSend, expected.autoSend);
        EXPECT_EQ(conn->LinkUp(), linkUp);
    }

    std::unique_ptr<CConnection> conn;
    std::shared_ptr<Reports> reports;
};

// A record the peer sends: identifier 00 00 00 id, one data byte.
inline QByteArray Record(uint8_t id, uint8_t data)
{
    const char bytes[13] = {1, 0, 0, 0, char(id), char(data), 0, 0, 0, 0, 0, 0, 0};
    return QByteArray(bytes, 13);
}

// A port on 127.0.0.1 where nothing listens (taken from the system, then released).
inline uint16_t UnusedPort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(Loopback(), 0));
    const uint16_t port = probe.serverPort();
    probe.close();
    return port;
}

// A client connected to 127.0.0.1:port, waited for.
inline std::unique_ptr<QTcpSocket> ConnectedClient(uint16_t port)
{
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(Loopback(), port);
    EXPECT_TRUE(WaitFor([&] { return s->state() == QAbstractSocket::ConnectedState; }, kWaitMs));
    return s;
}

// The server's next accepted connection, waited for.
inline QTcpSocket* Accepted(QTcpServer& server)
{
    EXPECT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }, kWaitMs));
    return server.nextPendingConnection();
}

// Lines in every log file under folder.
inline qsizetype LogLineCount(const QString& folder)
{
    qsizetype lines = 0;
    QDirIterator it(folder, { QStringLiteral("*.txt") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        lines += file.readAll().count('\n');
    }
    return lines;
}
