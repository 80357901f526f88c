/*
 * Cuts a client's byte stream into commands, answers each in arrival order and queues the bus's
 * frame lines for it. OnReadyRead collects bytes and passes each complete command to Handle. With
 * a bus open, that gathers consecutive sends in m_sends, and FlushSends hands them to the server
 * before another kind of reply is written, which keeps answers in command order. Replies and frame
 * lines both leave through Write, so they share one byte limit and one running byte count. Passing
 * the limit ends the session.
 */
#include "bridge/BridgeSession.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "bridge/SocketcandServer.h"
#include "bridge/SocketcandText.h"
#include "channel/StreamSocket.h"

namespace {

constexpr size_t kReadChunk = 16 * 1024;

} // namespace

BridgeSession::BridgeSession(int fd, SocketcandServer& server)
    : QObject(&server)
    , m_server(server)
    , m_socket(new StreamSocket(this))
{
    m_socket->Adopt(fd);
    // Replies are small and each must leave at once, not wait for the last one's acknowledgement.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Stored now because the server still asks for Peer() after the session has closed its socket.
    m_peer = QStringLiteral("%1:%2").arg(m_socket->PeerAddress().toString()).arg(m_socket->PeerPort());
    connect(m_socket, &StreamSocket::readyRead, this, &BridgeSession::OnReadyRead);
    connect(m_socket, &StreamSocket::ended, this, [this](int) { End(); });
    Reply("< hi >");
}

BridgeSession::~BridgeSession() = default;

QString BridgeSession::Peer() const
{
    return m_peer;
}

// The flag goes up before Close(), so a call that comes back in through the socket's signal
// returns at once and ended() is emitted a single time.
void BridgeSession::End()
{
    if (m_ended)
        return;
    m_ended = true;
    m_socket->Close();
    Q_EMIT ended(this);
}

bool BridgeSession::Write(const char* text, size_t length)
{
    if (m_ended)
        return false;
    // Text is taken whole or refused whole, so no line is cut: with 4194000 bytes waiting, 400
    // more would pass 4194304 and are refused.
    if (m_socket->QueuedBytes() + length > kMaxQueuedBytes)
        return false;
    m_socket->Write(reinterpret_cast<const uint8_t*>(text), length);
    m_bytesQueued += length;
    return true;
}

// Finds what the kernel has taken by subtracting the waiting bytes from the total. With batches
// ending at 100, 200 and 300 and 150 bytes waiting, 150 of 300 are handed: the first batch goes,
// and the second counts in full although half of it has left.
uint64_t BridgeSession::FramesNotHanded()
{
    const uint64_t handed = m_bytesQueued - m_socket->QueuedBytes();
    while (!m_batches.empty() && m_batches.front().end <= handed)
        m_batches.pop_front();
    uint64_t frames = 0;
    for (const Batch& b : m_batches)
        frames += b.frames;
    return frames;
}

bool BridgeSession::QueueFrames(const char* text, size_t length, uint32_t frames)
{
    if (m_ended)
        return false;
    if (!Write(text, length)) {
        // Those that waited are cut off by the close as well as these.
        m_dropped = FramesNotHanded() + frames;
        // The loss is counted before this call, while the socket's queue still shows what was
        // waiting and before ended() reaches the server.
        End();
        return false;
    }
    if (m_socket->QueuedBytes() != 0) {
        FramesNotHanded(); // forget the batches the kernel took
        // The end position includes replies written in between, since they share the same byte
        // count.
        m_batches.push_back(Batch { m_bytesQueued, frames });
    } else {
        m_batches.clear();
    }
    return true;
}

void BridgeSession::Reply(const QByteArray& text)
{
    if (!Write(text.constData(), size_t(text.size())))
        End(); // a client that floods commands and never reads the replies
}

void BridgeSession::Error(const char* why)
{
    Reply(QByteArray("< error ") + why + " >");
}

void BridgeSession::OnReadyRead()
{
    while (!m_ended && m_socket->Available() > 0) {
        const qsizetype old = m_input.size();
        // Leftover input is at most one unfinished command of 4096 bytes, so with this chunk
        // m_input stays within 20480 bytes.
        const size_t take = std::min(m_socket->Available(), kReadChunk);
        m_input.resize(old + qsizetype(take));
        int64_t stamp;
        m_socket->Read(reinterpret_cast<uint8_t*>(m_input.data() + old), take, &stamp);
        qsizetype done = 0;
        // Handling a command can end the session through a failed reply, hence the check before
        // each one.
        while (!m_ended) {
            const SocketcandInput in = NextSocketcandInput(QByteArrayView(m_input).sliced(done), kMaxCommandBytes);
            done += in.consumed;
            if (in.kind == SocketcandInput::Kind::Incomplete)
                break;
            if (in.kind == SocketcandInput::Kind::TooLong) {
                FlushSends();
                End();
                return;
            }
            if (in.kind == SocketcandInput::Kind::Garbage) {
                FlushSends();
                Error("expected a command in angle brackets");
                continue;
            }
            Handle(in.text);
        }
        // Sends are not held back for the next chunk, even when an unfinished command follows
        // them.
        FlushSends();
        m_input.remove(0, done);
    }
}

void BridgeSession::Handle(const QByteArray& text)
{
    const SocketcandCommand c = ParseSocketcandCommand(text);
    // A send without an open bus falls through to the switch and gets its error there.
    if (c.kind == SocketcandCommand::Kind::Send && !m_bus.isEmpty()) {
        m_sends.push_back(c.frame);
        return;
    }
    FlushSends();
    switch (c.kind) {
    case SocketcandCommand::Kind::Bad:
        Error(c.error.constData());
        return;
    case SocketcandCommand::Kind::Echo:
        Reply("< echo >");
        return;
    case SocketcandCommand::Kind::Open: {
        const QString name = QString::fromUtf8(c.bus);
        if (!m_bus.isEmpty())
            Error("a bus is open already");
        else if (!m_server.HasBus(name))
            Error("no such bus");
        else {
            m_bus = name;
            Reply("< ok >");
        }
        return;
    }
    case SocketcandCommand::Kind::RawMode:
        if (m_bus.isEmpty()) {
            Error("open a bus first");
        } else if (!m_raw) {
            m_raw = true;
            Reply("< ok >");
            // Registered after the reply, so "< ok >" comes ahead of the first frame line. A
            // repeated rawmode skips this, or the session would be listed twice and get each frame
            // twice.
            m_server.StartReading(this);
        } else {
            Reply("< ok >");
        }
        return;
    case SocketcandCommand::Kind::Send:
        Error("open a bus first");
        return;
    }
}

void BridgeSession::FlushSends()
{
    if (m_sends.empty() || m_ended)
        return;
    // Results match the frames by position; sent frames get no reply. Once an error reply ends the
    // session, the remaining ones are refused by Write.
    const std::vector<SocketcandServer::SendResult> results = m_server.Send(this, m_sends);
    m_sends.clear();
    for (SocketcandServer::SendResult r : results) {
        switch (r) {
        case SocketcandServer::SendResult::Sent:
            break;
        case SocketcandServer::SendResult::LinkDown:
            Error("link is down, frame not sent");
            break;
        case SocketcandServer::SendResult::QueueFull:
            Error("link send queue is full, frame not sent");
            break;
        case SocketcandServer::SendResult::NoBus:
            Error("bus is gone");
            break;
        }
    }
}
