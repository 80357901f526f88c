#include "channel/CMySocket.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QUdpSocket>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "channel/CConnection.h"
#include "channel/DescriptorServer.h"
#include "channel/KernelTime.h"
#include "channel/StreamSocket.h"

namespace {

constexpr int kDeadPathMs = (5 + 2 * 10) * 1000;  // keep-alive's idle time plus its probes

bool SetIntOption(intptr_t fd, int level, int name, int value)
{
    return fd >= 0 && ::setsockopt(int(fd), level, name, &value, sizeof value) == 0;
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
    m_server = new DescriptorServer(this);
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
    m_tcp = new StreamSocket(this);
    // The native socket is made now, so its options can be set before the connect.
    if (!m_tcp->Create()) {
        m_errorText = SystemErrorText(errno);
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
    const intptr_t fd = m_udp->socketDescriptor();
    SetIntOption(fd, SOL_SOCKET, SO_BROADCAST, 1);
    SetIntOption(fd, SOL_SOCKET, SO_RCVBUF, kUdpReceiveBufferBytes);
    KernelTime::EnableStamps(int(fd));
    m_udpFd = ::fcntl(int(fd), F_DUPFD_CLOEXEC, 0);
    if (m_udpFd < 0) {
        m_errorText = SystemErrorText(errno);
        return false;
    }
    m_udpReader = new QSocketNotifier(qintptr(m_udpFd), QSocketNotifier::Read, this);
    connect(m_udpReader, &QSocketNotifier::activated, this, [this] { m_pOwner->OnSocketReceive(this, 0); });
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

void CMySocket::WireStream(StreamSocket* socket)
{
    m_assembler.Reset();
    m_errorText.clear();
    // A fixed send buffer (instead of one the kernel grows to megabytes) keeps what waits for a
    // peer that stops reading small and known.
    SetIntOption(socket->Descriptor(), SOL_SOCKET, SO_SNDBUF, kKernelSendBufferBytes);
    connect(socket, &StreamSocket::readyRead, this, [this] { m_pOwner->OnSocketReceive(this, 0); });
    connect(socket, &StreamSocket::connected, this, &CMySocket::OnConnected);
    connect(socket, &StreamSocket::connectFailed, this, &CMySocket::OnConnectFailed);
    connect(socket, &StreamSocket::ended, this, &CMySocket::OnStreamEnded);
}

void CMySocket::Connect(const QHostAddress& address, uint16_t port)
{
    if (!m_tcp)
        return;
    m_phase = Phase::Connecting;
    m_inConnectCall = true;
    m_tcp->ConnectTo(address, port);
    m_inConnectCall = false;
}

void CMySocket::OnConnected()
{
    if (m_phase != Phase::Connecting)
        return;
    m_phase = Phase::Connected;
    DeliverConnect(0);
}

void CMySocket::OnConnectFailed(int error)
{
    if (m_phase != Phase::Connecting)
        return;
    m_errorText = SystemErrorText(error);
    m_phase = Phase::Idle;
    DeliverConnect(error);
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

void CMySocket::OnStreamEnded(int error)
{
    if (m_phase != Phase::Connected)
        return;
    // Whole records that arrived before the close are still decoded: the close event waits until
    // they are read.
    m_closeCode = error;
    m_errorText = error != 0 ? SystemErrorText(error)
                             : QCoreApplication::translate("CMySocket", "对方已关闭连接");
    m_phase = Phase::Draining;
    ContinueDrain();
}

void CMySocket::ContinueDrain()
{
    if (m_phase != Phase::Draining)
        return;
    if (m_tcp->Available() > 0) {
        m_pOwner->OnSocketReceive(this, 0);
        if (!m_tcp || m_phase != Phase::Draining)
            return; // the receive handler closed the socket
        if (m_tcp->Available() > 0)
            return; // the owner reads the rest later, from the event loop
    }
    m_phase = Phase::Idle;
    m_pOwner->OnSocketClose(this, m_closeCode);
}

bool CMySocket::HasPendingConnection() const
{
    return m_server && m_server->HasAccepted();
}

std::unique_ptr<StreamSocket> CMySocket::TakePendingConnection()
{
    const int fd = m_server ? m_server->TakeAccepted() : -1;
    if (fd < 0)
        return nullptr;
    auto stream = std::make_unique<StreamSocket>();
    stream->Adopt(fd);
    return stream;
}

void CMySocket::Attach(std::unique_ptr<StreamSocket> accepted)
{
    Close();
    m_tcp = accepted.release();
    m_tcp->setParent(this);
    WireStream(m_tcp);
    m_phase = Phase::Connected;
}

size_t CMySocket::QueuedSendBytes() const
{
    return m_tcp ? m_tcp->QueuedBytes() : 0;
}

size_t CMySocket::StreamAvailable() const
{
    return m_tcp ? m_tcp->Available() : 0;
}

size_t CMySocket::ReadStream(uint8_t* out, size_t maxBytes, int64_t* stampNs)
{
    *stampNs = KernelTime::kNoStamp;
    return m_tcp ? m_tcp->Read(out, maxBytes, stampNs) : 0;
}

int64_t CMySocket::ReadDatagram(uint8_t* out, size_t maxBytes, int64_t* stampNs)
{
    *stampNs = KernelTime::kNoStamp;
    if (m_udpFd < 0)
        return -1;
    // A failed read (an ICMP error of an earlier send, for one) is not a datagram: the next read
    // event tries again.
    const ssize_t n = KernelTime::Receive(m_udpFd, out, maxBytes, stampNs);
    return n < 0 ? -1 : int64_t(n);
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
        m_tcp->Write(data, length);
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
        m_tcp->Close();  // what is queued still goes out after the close
        m_tcp->deleteLater();
        m_tcp = nullptr;
    }
    if (m_udpReader) {
        m_udpReader->setEnabled(false);
        m_udpReader->deleteLater();
        m_udpReader = nullptr;
    }
    if (m_udpFd >= 0) {
        ::close(m_udpFd);
        m_udpFd = -1;
    }
    if (m_udp) {
        m_udp->disconnect(this);
        m_udp->abort();
        m_udp->deleteLater();
        m_udp = nullptr;
    }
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
        return m_tcp->LocalPort();
    if (m_udp)
        return m_udp->localPort();
    return 0;
}

intptr_t CMySocket::Descriptor() const
{
    if (m_tcp)
        return m_tcp->Descriptor();
    if (m_udp)
        return m_udp->socketDescriptor();
    if (m_server)
        return m_server->socketDescriptor();
    return -1;
}
