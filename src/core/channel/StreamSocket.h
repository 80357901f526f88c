#pragma once
// A TCP stream on a descriptor of its own, read and written without Qt's socket classes.
//
// Qt's QTcpSocket reads the kernel itself before it reports bytes (an accepted socket cannot even
// be made unbuffered), so the kernel's receive time of those bytes is lost. This stream reads with
// recvmsg and keeps each read's stamp with its bytes. What it has read waits in a bounded buffer of
// its own, as Qt's read buffer did: while it is full nothing more is read and TCP flow control holds
// the sender back, and the peer's close or a reset is seen as soon as everything before it has
// arrived, even while the owner leaves bytes unread.
//
// Writes go straight to the kernel; what the kernel does not take waits in a queue the caller
// keeps bounded (QueuedBytes). Signals come from the event loop only, never from inside a call.
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <vector>

class QSocketNotifier;

class StreamSocket : public QObject {
    Q_OBJECT
public:
    // Bytes read ahead at most; as Qt's read buffer was.
    static constexpr size_t kReadBufferBytes = 64 * 1024;
    // A connect that neither succeeds nor fails in this time fails (as Qt's does).
    static constexpr int kConnectTimeoutMs = 30000;

    explicit StreamSocket(QObject* parent = nullptr);
    ~StreamSocket() override; // closes the descriptor without any signal

    // A socket bound to an ephemeral IPv4 port, not connected: its options can be set before the
    // connect. False, with errno, when it cannot be made.
    bool Create();
    // A connection a listening socket accepted; the stream owns the descriptor from now on.
    void Adopt(int fd);
    // Starts connecting; connected() or connectFailed() follows.
    void ConnectTo(const QHostAddress& address, uint16_t port);

    int Descriptor() const { return m_fd; }
    bool IsConnected() const { return m_state == State::Connected; }
    uint16_t LocalPort() const;
    QHostAddress PeerAddress() const;
    uint16_t PeerPort() const;
    // Whether the kernel stamps what this stream receives (set when it is connected).
    bool Stamped() const { return m_stamped; }

    // Bytes read and not yet taken.
    size_t Available() const { return m_inTail - m_inHead; }
    // Takes up to maxBytes of them; *stampNs is the kernel's receive time of the newest byte
    // taken (realtime ns, KernelTime::kNoStamp without one).
    size_t Read(uint8_t* out, size_t maxBytes, int64_t* stampNs);

    size_t QueuedBytes() const { return m_outQueue.size() - m_outHead; }
    void Write(const uint8_t* data, size_t length);
    // Hands what is queued to the kernel as far as it takes it now (it still goes out after the
    // close), then closes. No signal follows.
    void Close();

Q_SIGNALS:
    void connected();
    void connectFailed(int error); // errno
    void readyRead();
    // The stream ended: 0 when the peer closed it, else the errno. Bytes read before stay readable.
    void ended(int error);

private:
    enum class State { Closed, Connecting, Connected, Ended };

    void StartNotifiers();
    void OnReadable();
    void OnWritable();
    void FinishConnect(int error);
    void Flush();
    void End(int error);
    void Compact();

    struct Chunk {
        uint64_t end; // bytes read in total once this chunk was in
        int64_t stampNs;
    };

    int m_fd = -1;
    State m_state = State::Closed;
    bool m_stamped = false;
    QSocketNotifier* m_reader = nullptr;
    QSocketNotifier* m_writer = nullptr;
    QTimer m_connectTimer;
    std::vector<uint8_t> m_in;
    size_t m_inHead = 0;
    size_t m_inTail = 0;
    uint64_t m_readTotal = 0; // bytes read from the kernel
    uint64_t m_takenTotal = 0; // bytes the owner took
    std::deque<Chunk> m_chunks;
    std::vector<uint8_t> m_outQueue;
    size_t m_outHead = 0;
    int m_writeError = 0; // a failed write, reported from the event loop
};
