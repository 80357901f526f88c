#pragma once
// One socketcand client of the bridge: its connection, the commands it sends and what goes back.
// Replies are written one by one, straight to the kernel, since some clients take one reply per
// read. Frame lines wait in a bounded queue: a client that reads more slowly than its bus runs is
// dropped, never waited for.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

#include "channel/CanFrame.h"

class SocketcandServer;
class StreamSocket;

class BridgeSession : public QObject {
    Q_OBJECT
public:
    // A command longer than this (4 KiB, brackets included), or text without one, ends the client.
    static constexpr qsizetype kMaxCommandBytes = 4096;
    // Bytes waiting for a client that does not read, at most: 4 MiB, about 75,000 lines of 8-byte
    // extended frames, 3.7 s of a bus at 20,000 frames/s (the kernel's socket buffer holds more).
    // Replies count too, so a client that floods commands without reading the replies ends here.
    static constexpr size_t kMaxQueuedBytes = size_t(4) << 20;

    // Takes over an accepted descriptor and greets the client.
    BridgeSession(int fd, SocketcandServer& server);
    ~BridgeSession() override;

    QString Peer() const; // "127.0.0.1:40112"
    const QString& Bus() const { return m_bus; } // the opened bus, empty before "open"
    bool IsEnded() const { return m_ended; }

    // Queues frame lines (`frames` of them). False when they do not fit: the client is then ended,
    // and DroppedFrames() tells how many frames it lost (these and those not yet handed to the
    // kernel).
    bool QueueFrames(const char* text, size_t length, uint32_t frames);
    uint64_t DroppedFrames() const { return m_dropped; }

    // Closes the connection (what the kernel already took still goes out); ended() follows at once.
    void End();

Q_SIGNALS:
    void ended(BridgeSession* session);

private:
    void OnReadyRead();
    void Handle(const QByteArray& command);
    void FlushSends();
    void Reply(const QByteArray& text);
    void Error(const char* why);
    bool Write(const char* text, size_t length);
    uint64_t FramesNotHanded();

    SocketcandServer& m_server;
    StreamSocket* m_socket;
    QString m_peer;
    QString m_bus;
    bool m_raw = false;
    bool m_ended = false;
    QByteArray m_input;
    std::vector<CanFrame> m_sends; // consecutive sends of one read, handed to the link together
    uint64_t m_bytesQueued = 0; // bytes handed to the socket in total
    struct Batch {
        uint64_t end; // m_bytesQueued once its lines were in
        uint32_t frames;
    };
    std::deque<Batch> m_batches; // frame lines the kernel may not have taken yet
    uint64_t m_dropped = 0;
};
