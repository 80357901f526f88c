#include "channel/CMySocket.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "channel/CConnection.h"

namespace {

constexpr int kDeadPathMs = (5 + 2 * 10) * 1000;  // keep-alive's idle time plus its probes

bool SetIntOption(intptr_t fd, int level, int name, int value)
{
    return fd >= 0 && ::setsockopt(int(fd), level, name, &value, sizeof value) == 0;
}

// Nonzero code of a Qt socket error (the enum starts at -1).
constexpr qint64 kReadBufferBytes = 64 * 1024;

int CodeOf(QAbstractSocket::SocketError error)
{
    return 1000 + int(error) + 1;
}

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

CMySocket::CMySocket(CConnection* owner) : m_pOwner(owner) {}

CMySocket::~CMySocket()
{
    Close();
}

bool CMySocket::CreateTcpServer(uint16_t port)
{
    Close();
    m_errorText.clear();
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::AnyIPv4, port)) {
        m_errorText = m_server->errorString();
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, [this] { m_pOwner->OnSocketAccept(this, 0); });
    return true;
}

bool CMySocket::CreateTcpClient()
{
    Close();
    m_errorText.clear();
    m_tcp = new QTcpSocket(this);
    // Binding makes the native socket now, so its options can be set before the connect.
    if (!m_tcp->bind(QHostAddress::AnyIPv4, 0)) {
        m_errorText = m_tcp->errorString();
        return false;
    }
    WireStream(m_tcp);
    return true;
}

bool CMySocket::CreateUdp(uint16_t port)
{
    Close();
    m_errorText.clear();
    m_udp = new QUdpSocket(this);
    if (!m_udp->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress)) {
        m_errorText = m_udp->errorString();
        return false;
    }
    SetIntOption(m_udp->socketDescriptor(), SOL_SOCKET, SO_BROADCAST, 1);
    SetIntOption(m_udp->socketDescriptor(), SOL_SOCKET, SO_RCVBUF, kUdpReceiveBufferBytes);
    connect(m_udp, &QUdpSocket::readyRead, this, [this] { m_pOwner->OnSocketReceive(this, 0); });
    return true;
}

bool CMySocket::SetKeepAlive()
{
    const intptr_t fd = Descriptor();
    // Keep-alive probes only run while nothing sent waits for its acknowledgement, so a link that
    // sends periodically over a dead path would otherwise wait out the retransmissions (many
    // minutes). The user timeout gives up on unacknowledged data after the time keep-alive takes.
    errno = EBADF;  // no TCP socket
    const bool set = m_tcp && SetIntOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1) &&
                     SetIntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, 5) && SetIntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, 2) &&
                     SetIntOption(fd, IPPROTO_TCP, TCP_KEEPCNT, 10) &&
                     SetIntOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, kDeadPathMs);
    if (!set)
        m_errorText = SystemErrorText(errno);
    return set;
}

void CMySocket::WireStream(QTcpSocket* socket)
{
    m_assembler.Reset();
    m_errorText.clear();
    m_hadError = false;
    // A bounded read buffer lets TCP flow control hold the sender back while the connection
    // reads slowly, instead of piling the stream up in memory.
    socket->setReadBufferSize(kReadBufferBytes);
    // A fixed send buffer (instead of one the kernel grows to megabytes) keeps what waits for a
    // peer that stops reading small and known.
    SetIntOption(socket->socketDescriptor(), SOL_SOCKET, SO_SNDBUF, kKernelSendBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, [this] { m_pOwner->OnSocketReceive(this, 0); });
    connect(socket, &QTcpSocket::connected, this, &CMySocket::OnConnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &CMySocket::OnStreamError);
    connect(socket, &QTcpSocket::disconnected, this, &CMySocket::OnDisconnected);
}

void CMySocket::Connect(const QHostAddress& address, uint16_t port)
{
    if (!m_tcp)
        return;
    m_phase = Phase::Connecting;
    m_inConnectCall = true;
    m_tcp->connectToHost(address, port);
    m_inConnectCall = false;
}

void CMySocket::OnConnected()
{
    if (m_phase != Phase::Connecting)
        return;
    m_phase = Phase::Connected;
    KeepCloseWitness();
    DeliverConnect(0);
}

void CMySocket::OnStreamError(QAbstractSocket::SocketError error)
{
    if (m_tcp)
        m_errorText = m_tcp->errorString();
    if (m_phase == Phase::Connecting) {
        m_phase = Phase::Idle;
        DeliverConnect(CodeOf(error));
        return;
    }
    m_hadError = true;
    m_lastError = error;
}

void CMySocket::DeliverConnect(int errorCode)
{
    if (!m_inConnectCall) {
        m_pOwner->OnSocketConnect(this, errorCode);
        return;
    }
    // The owner reports the connect as issued before it learns the outcome.
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, errorCode] {
            if (generation == m_generation)
                m_pOwner->OnSocketConnect(this, errorCode);
        },
        Qt::QueuedConnection);
}

void CMySocket::OnDisconnected()
{
    if (m_phase != Phase::Connected)
        return;
    // How the connection ended is asked now, while the kernel still knows. Whole records that
    // arrived before the close are still decoded: the close event waits until they are read.
    m_closeCode = CloseErrorCode();
    if (m_closeCode == ECONNRESET)
        m_errorText = SystemErrorText(ECONNRESET);  // Qt took the reset for a normal close
    DropCloseWitness();
    m_phase = Phase::Draining;
    ContinueDrain();
}

void CMySocket::ContinueDrain()
{
    if (m_phase != Phase::Draining)
        return;
    if (m_tcp->bytesAvailable() > 0) {
        m_pOwner->OnSocketReceive(this, 0);
        if (!m_tcp || m_phase != Phase::Draining)
            return; // the receive handler closed the socket
        if (m_tcp->bytesAvailable() > 0)
            return; // the owner reads the rest later, from the event loop
    }
    m_phase = Phase::Idle;
    m_pOwner->OnSocketClose(this, m_closeCode);
}

int CMySocket::CloseErrorCode() const
{
    if (m_hadError && m_lastError != QAbstractSocket::RemoteHostClosedError)
        return CodeOf(m_lastError);
    // A peer that closed normally leaves the connection half open (our side not yet closed); a
    // reset or a timeout leaves it closed.
    if (m_witnessFd >= 0) {
        tcp_info info {};
        socklen_t length = sizeof info;
        if (::getsockopt(m_witnessFd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_state == TCP_CLOSE)
            return ECONNRESET;
    }
    return 0;
}

void CMySocket::KeepCloseWitness()
{
    DropCloseWitness();
    const intptr_t fd = Descriptor();
    if (fd >= 0)
        m_witnessFd = ::fcntl(int(fd), F_DUPFD_CLOEXEC, 0);
}

void CMySocket::DropCloseWitness()
{
    if (m_witnessFd >= 0)
        ::close(m_witnessFd);
    m_witnessFd = -1;
}

bool CMySocket::HasPendingConnection() const
{
    return m_server && m_server->hasPendingConnections();
}

QTcpSocket* CMySocket::TakePendingConnection()
{
    return m_server ? m_server->nextPendingConnection() : nullptr;
}

void CMySocket::Attach(QTcpSocket* accepted)
{
    Close();
    m_tcp = accepted;
    m_tcp->setParent(this);
    WireStream(m_tcp);
    m_phase = Phase::Connected;
    KeepCloseWitness();
}

size_t CMySocket::QueuedSendBytes() const
{
    return m_tcp ? size_t(m_tcp->bytesToWrite()) : 0;
}

size_t CMySocket::SendRoom() const
{
    if (!m_tcp || m_phase != Phase::Connected)
        return SIZE_MAX;
    const size_t queued = QueuedSendBytes();
    return queued < kSendQueueBytes ? kSendQueueBytes - queued : 0;
}

void CMySocket::Send(const uint8_t* data, size_t length)
{
    if (m_tcp && m_phase == Phase::Connected)
        m_tcp->write(reinterpret_cast<const char*>(data), qint64(length));
}

void CMySocket::SendTo(const uint8_t* data, size_t length, const QHostAddress& address, uint16_t port)
{
    if (m_udp)
        m_udp->writeDatagram(reinterpret_cast<const char*>(data), qint64(length), address, port);
}

void CMySocket::Close()
{
    ++m_generation;
    m_phase = Phase::Idle;
    m_assembler.Reset();
    if (m_server) {
        m_server->disconnect(this);
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_tcp) {
        m_tcp->disconnect(this);
        m_tcp->flush();  // hand what is queued to the kernel; it still goes out after the close
        m_tcp->abort();
        m_tcp->deleteLater();
        m_tcp = nullptr;
    }
    if (m_udp) {
        m_udp->disconnect(this);
        m_udp->abort();
        m_udp->deleteLater();
        m_udp = nullptr;
    }
    DropCloseWitness();
}

bool CMySocket::IsOpen() const
{
    return m_server || m_tcp || m_udp;
}

uint16_t CMySocket::LocalPort() const
{
    if (m_server)
        return m_server->serverPort();
    if (m_tcp)
        return m_tcp->localPort();
    if (m_udp)
        return m_udp->localPort();
    return 0;
}

intptr_t CMySocket::Descriptor() const
{
    if (m_tcp)
        return m_tcp->socketDescriptor();
    if (m_udp)
        return m_udp->socketDescriptor();
    if (m_server)
        return m_server->socketDescriptor();
    return -1;
}
