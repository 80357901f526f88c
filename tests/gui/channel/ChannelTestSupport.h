#pragma once
// Helpers shared by the connection window tests: 13-byte records, loopback peers and ports.
#include <QByteArray>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cstdint>
#include <initializer_list>

// One record as a converter sends it: flags, identifier most significant first, data padded.
inline QByteArray Record13(bool extended, bool remote, uint32_t id, std::initializer_list<uint8_t> data,
                           int lengthNibble = -1)
{
    QByteArray r(13, '\0');
    const int len = lengthNibble >= 0 ? lengthNibble : int(data.size());
    r[0] = char((extended ? 0x80 : 0) | (remote ? 0x40 : 0) | (len & 0x0F));
    r[1] = char(id >> 24);
    r[2] = char(id >> 16);
    r[3] = char(id >> 8);
    r[4] = char(id);
    int i = 5;
    for (uint8_t b : data)
        r[i++] = char(b);
    return r;
}

// A port that was free a moment ago (the OS handed it out for a socket that is closed again).
inline uint16_t FreeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const uint16_t port = probe.serverPort();
    probe.close();
    return port;
}

inline uint16_t FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    const uint16_t port = probe.localPort();
    probe.close();
    return port;
}

// A UDP peer on 127.0.0.1 that keeps every datagram it receives.
class UdpPeer {
public:
    UdpPeer()
    {
        m_socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] {
            while (m_socket.hasPendingDatagrams())
                m_datagrams.append(m_socket.receiveDatagram().data());
        });
    }
    uint16_t Port() const { return m_socket.localPort(); }
    void SendTo(uint16_t port, const QByteArray& bytes)
    {
        m_socket.writeDatagram(bytes, QHostAddress::LocalHost, port);
    }
    const QList<QByteArray>& Datagrams() const { return m_datagrams; }

private:
    QUdpSocket m_socket;
    QList<QByteArray> m_datagrams;
};
