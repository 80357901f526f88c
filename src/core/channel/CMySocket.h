#pragma once
// A connection's socket: whichever socket the mode needs (a listening QTcpServer, a TCP stream that
// connects or was accepted, or a QUdpSocket), with its signals turned into the four events of the
// owning CConnection: receive, accept, connect and close, each with an error code (0 success).
//
// Received bytes are read with the kernel's receive time (KernelTime): a TCP stream is a
// StreamSocket of its own, not a QTcpSocket, and a UDP socket's datagrams are read with recvmsg
// on a second descriptor of Qt's socket, watched by a notifier of its own.
//
// Sockets are never deleted inside their own signal handlers: Close() detaches the object and
// leaves its deletion to the event loop, so an event handler may close this socket and open a new
// one in the same object.
#include <QHostAddress>
#include <QObject>
#include <QAbstractSocket>
#include <cstdint>
#include <memory>

#include "channel/RecordAssembler.h"

class CConnection;
class DescriptorServer;
class QSocketNotifier;
class QUdpSocket;
class StreamSocket;

class CMySocket : public QObject {
    Q_OBJECT
public:
    explicit CMySocket(CConnection* owner);
    ~CMySocket() override;  // an open socket is closed, without any event

    // Which side the socket serves: 0 the TcpServer side (listening socket and accepted client),
    // 1 TcpClient, 2 UDP. Set before any event of the socket can arrive.
    uint8_t m_byMode = 0;

    // Opening. Each closes what was open before and returns false when the socket cannot be made.
    bool CreateTcpServer(uint16_t port);  // listens on every IPv4 address; a port in use fails
    bool CreateTcpClient();               // a stream socket bound to an ephemeral port, not connected
    bool CreateUdp(uint16_t port);        // bound exclusively; broadcast sending allowed
    // Keep-alive probing on the TCP socket: on, after 5 s idle, every 2 s, 10 probes; data sent
    // that stays unacknowledged as long (25 s) ends the connection too.
    bool SetKeepAlive();
    // Starts connecting; the outcome arrives as the owner's connect event, never from inside this call.
    void Connect(const QHostAddress& address, uint16_t port);
    // Listening socket: whether a connection waits to be accepted, and the next one (or nullptr).
    bool HasPendingConnection() const;
    std::unique_ptr<StreamSocket> TakePendingConnection();
    // An accepted connection becomes this socket.
    void Attach(std::unique_ptr<StreamSocket> accepted);

    // What waits to be written on a TCP stream is bounded: a peer that stops reading fills the
    // kernel's send buffer (SO_SNDBUF kKernelSendBufferBytes, which Linux doubles for its own
    // bookkeeping), then at most kSendQueueBytes in Qt's write buffer, and nothing more is taken.
    // Together they hold more than a second of a fully loaded CAN bus (about 100 kB/s of records).
    static constexpr int kKernelSendBufferBytes = 64 * 1024;
    static constexpr size_t kSendQueueBytes = 64 * 1024;
    // A converter sends many small datagrams, and each takes far more of the kernel's receive
    // buffer than its bytes: the default buffer holds only a few hundred, so a short stall of the
    // event loop would drop frames. The kernel caps the request at net.core.rmem_max.
    static constexpr int kUdpReceiveBufferBytes = 4 * 1024 * 1024;
    // Bytes a send may hand over now without passing that bound; unbounded when no connected TCP
    // stream would queue them.
    size_t SendRoom() const;
    size_t QueuedSendBytes() const; // bytes queued, not yet taken by the kernel

    void Send(const uint8_t* data, size_t length); // TCP; the caller keeps to SendRoom()
    void SendTo(const uint8_t* data, size_t length, const QHostAddress& address, uint16_t port);  // UDP
    void Close();  // harmless on a socket that is not open

    bool IsOpen() const;
    // The peer has closed a TCP stream, but bytes that came before the close are still being read
    // (as fast as the owner takes them); the close event follows once they are all read.
    bool IsDraining() const { return m_phase == Phase::Draining; }
    // Draining: hands the owner what it takes of the rest, and delivers the close event once
    // nothing is left. Called from the event loop whenever the owner may take more.
    void ContinueDrain();
    bool IsTcpStream() const { return m_tcp != nullptr; }
    bool IsUdp() const { return m_udp != nullptr; }
    StreamSocket* TcpStream() const { return m_tcp; }
    QUdpSocket* Udp() const { return m_udp; }

    // Reading. *stampNs: the kernel's receive time (realtime ns) of the newest byte returned,
    // KernelTime::kNoStamp without one.
    // TCP: bytes read from the stream and not yet taken, and up to maxBytes of them.
    size_t StreamAvailable() const;
    size_t ReadStream(uint8_t* out, size_t maxBytes, int64_t* stampNs);
    // UDP: the next datagram (its length; longer ones are cut at maxBytes), -1 when none waits.
    int64_t ReadDatagram(uint8_t* out, size_t maxBytes, int64_t* stampNs);
    uint16_t LocalPort() const;
    intptr_t Descriptor() const;  // native descriptor, -1 when none
    // Why the last open, connect or connection failed or ended, as the system says it (Qt's error
    // text, or the C library's for a failed socket option or a reset); kept after Close().
    const QString& ErrorText() const { return m_errorText; }

    // Bytes of an incomplete record held back between reads of a TCP stream.
    RecordAssembler m_assembler;

private:
    enum class Phase { Idle, Connecting, Connected, Draining };

    void WireStream(StreamSocket* socket);
    void OnConnected();
    void OnConnectFailed(int error);
    void OnStreamEnded(int error);
    void DeliverConnect(int errorCode);

    CConnection* const m_pOwner;
    DescriptorServer* m_server = nullptr;
    StreamSocket* m_tcp = nullptr;
    QUdpSocket* m_udp = nullptr;
    // Qt's own read notifier on the UDP socket falls silent by itself once its readyRead goes
    // unanswered by Qt's read functions; the datagrams are read through a second descriptor, so
    // the two notifiers never share one descriptor in the event dispatcher.
    int m_udpFd = -1;
    QSocketNotifier* m_udpReader = nullptr;
    Phase m_phase = Phase::Idle;
    bool m_inConnectCall = false;
    int m_closeCode = 0; // error code of a close whose event waits for the drain
    unsigned m_generation = 0;  // drops queued events of a socket closed in the meantime
    QString m_errorText;
};
