#pragma once
// Peers on 127.0.0.1 for link tests in a window: a TCP server that returns every 13-byte record
// it receives (or leaves some out, as a faulty converter would), and a bridge that carries one
// window's records to another window, as two CAN ports wired together do.
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>

class RecordEchoPeer {
public:
    static constexpr int kRecord = 13;

    // passFirst records are all returned; after them every dropEvery-th one is left out (0: none).
    explicit RecordEchoPeer(uint64_t dropEvery = 0, uint64_t passFirst = 0)
        : m_dropEvery(dropEvery)
        , m_passFirst(passFirst)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_clients << s;
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { Echo(s); });
            }
        });
    }
    uint16_t Port() const { return m_server.serverPort(); }
    uint64_t Records() const { return m_records; }
    int Clients() const { return int(m_clients.size()); }
    // The port the first client connected from, as this end sees it; 0 before one came.
    uint16_t ClientPort() const
    {
        return m_clients.isEmpty() || !m_clients.first() ? 0 : m_clients.first()->peerPort();
    }
    // Ends every connection, as a converter that is switched off.
    void Disconnect()
    {
        m_server.close();
        for (const QPointer<QTcpSocket>& s : m_clients) {
            if (s)
                s->abort();
        }
    }

private:
    void Echo(QTcpSocket* s)
    {
        m_pending += s->readAll();
        QByteArray out;
        int at = 0;
        for (; at + kRecord <= m_pending.size(); at += kRecord) {
            ++m_records;
            const bool drop
                = m_dropEvery > 0 && m_records > m_passFirst && (m_records - m_passFirst) % m_dropEvery == 0;
            if (!drop)
                out += m_pending.mid(at, kRecord);
        }
        m_pending.remove(0, at);
        s->write(out);
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_clients;
    QByteArray m_pending;
    uint64_t m_dropEvery;
    uint64_t m_passFirst;
    uint64_t m_records = 0;
};

// Connects to two listening windows and passes what the first sends on to the second.
class RecordBridge {
public:
    RecordBridge(uint16_t fromPort, uint16_t toPort)
    {
        m_from.connectToHost(QHostAddress::LocalHost, fromPort);
        m_to.connectToHost(QHostAddress::LocalHost, toPort);
        QObject::connect(&m_from, &QTcpSocket::readyRead, [this] { m_to.write(m_from.readAll()); });
    }
    bool Connected() const
    {
        return m_from.state() == QAbstractSocket::ConnectedState
            && m_to.state() == QAbstractSocket::ConnectedState;
    }

private:
    QTcpSocket m_from;
    QTcpSocket m_to;
};
