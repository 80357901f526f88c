/*
 * Drives a non-blocking IPv4 TCP socket from two notifiers and a small state machine: Closed,
 * Connecting, Connected, Ended. Incoming bytes go from the kernel into a fixed buffer between
 * m_inHead and m_inTail, while m_chunks records, in running byte totals, which receive stamp
 * covers which bytes. Outgoing bytes are sent directly, and only the remainder is queued for the
 * write notifier. Create() must come before ConnectTo(), whereas Adopt() starts out connected.
 * After a failure or the peer's close the descriptor stays open until Close(), which also makes
 * the object ready for another Create() or Adopt().
 */
#include "channel/StreamSocket.h"

#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "channel/KernelTime.h"

namespace {

// EINTR counts as a reason to try later, not as a failure: the bytes stay queued and the notifier
// fires again.
bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

StreamSocket::StreamSocket(QObject* parent)
    : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Connecting)
            FinishConnect(ETIMEDOUT);
    });
}

StreamSocket::~StreamSocket()
{
    Close();
}

bool StreamSocket::Create()
{
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return m_fd >= 0;
}

void StreamSocket::Adopt(int fd)
{
    // Any earlier connection is released first. No connected() follows an adoption; the state is
    // already Connected when this returns.
    Close();
    m_fd = fd;
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    StartNotifiers();
    m_state = State::Connected;
    m_reader->setEnabled(true);
}

// Needs a valid m_fd. A QSocketNotifier is enabled when constructed, so both are switched off here
// and the callers enable the one their state needs. The buffer gets its full size at once, because
// m_in.size() serves as its capacity.
void StreamSocket::StartNotifiers()
{
    m_stamped = KernelTime::EnableStamps(m_fd);
    m_in.resize(kReadBufferBytes);
    m_reader = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    m_reader->setEnabled(false);
    connect(m_reader, &QSocketNotifier::activated, this, &StreamSocket::OnReadable);
    m_writer = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Write, this);
    m_writer->setEnabled(false);
    connect(m_writer, &QSocketNotifier::activated, this, &StreamSocket::OnWritable);
}

void StreamSocket::ConnectTo(const QHostAddress& address, uint16_t port)
{
    // Without a descriptor from Create(), or in any state but Closed, the call does nothing and no
    // signal follows.
    if (m_fd < 0 || m_state != State::Closed)
        return;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address.toIPv4Address());
    // EINPROGRESS is the normal answer of a non-blocking connect. An immediate success takes the
    // same route, through the write notifier.
    int error = 0;
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
        error = errno;
    StartNotifiers();
    m_state = State::Connecting;
    if (error != 0) {
        // Reported from the event loop like any other outcome.
        QTimer::singleShot(0, this, [this, error] {
            if (m_state == State::Connecting)
                FinishConnect(error);
        });
        return;
    }
    // The socket turns writable once the connect is through, or has failed.
    m_writer->setEnabled(true);
    m_connectTimer.start(kConnectTimeoutMs);
}

// Shared end of the three outcomes: writable socket, immediate error and timeout. The write
// notifier goes off because an idle connected socket is nearly always writable and would keep
// waking the event loop. The state is set before the signal so that a slot can already write or
// close, and no member is touched afterwards.
void StreamSocket::FinishConnect(int error)
{
    m_connectTimer.stop();
    m_writer->setEnabled(false);
    if (error != 0) {
        m_state = State::Ended;
        Q_EMIT connectFailed(error);
        return;
    }
    m_state = State::Connected;
    m_reader->setEnabled(true);
    Q_EMIT connected();
}

uint16_t StreamSocket::LocalPort() const
{
    sockaddr_in a {};
    socklen_t length = sizeof a;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    return ntohs(a.sin_port);
}

QHostAddress StreamSocket::PeerAddress() const
{
    sockaddr_in a {};
    socklen_t length = sizeof a;
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return QHostAddress();
    return QHostAddress(ntohl(a.sin_addr.s_addr));
}

uint16_t StreamSocket::PeerPort() const
{
    sockaddr_in a {};
    socklen_t length = sizeof a;
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// Moves the unread bytes to the front so that the free room is in one piece. With head 100 and
// tail 300, 200 bytes move to offset 0 and the tail becomes 200. The ranges may overlap, hence
// memmove. The chunks need no change, as they count stream totals and not buffer offsets.
void StreamSocket::Compact()
{
    if (m_inHead == 0)
        return;
    std::memmove(m_in.data(), m_in.data() + m_inHead, Available());
    m_inTail -= m_inHead;
    m_inHead = 0;
}

void StreamSocket::OnReadable()
{
    if (m_state != State::Connected) {
        m_reader->setEnabled(false);
        return;
    }
    Compact();
    bool got = false;
    // -1 means the stream goes on, 0 that the peer closed it, and a positive value is the errno.
    int endError = -1;
    while (m_inTail < m_in.size()) {
        const size_t room = m_in.size() - m_inTail;
        int64_t stampNs;
        const ssize_t n = KernelTime::Receive(m_fd, m_in.data() + m_inTail, room, &stampNs);
        if (n > 0) {
            m_inTail += size_t(n);
            m_readTotal += uint64_t(n);
            // Neighbouring reads with the same stamp, kNoStamp included, share one chunk.
            if (!m_chunks.empty() && m_chunks.back().stampNs == stampNs)
                m_chunks.back().end = m_readTotal;
            else
                m_chunks.push_back(Chunk { m_readTotal, stampNs });
            got = true;
            if (size_t(n) < room)
                break; // the kernel had no more; a close behind the bytes makes the socket readable again
            continue;
        }
        if (n == 0)
            endError = 0;
        else if (!WouldBlock(errno))
            endError = errno;
        break;
    }
    // Full: the kernel keeps the rest until the owner takes some.
    if (Available() == m_in.size())
        m_reader->setEnabled(false);
    // A slot on readyRead() may delete or close this stream, so both are checked before going on.
    // The end is reported after the bytes that came before it.
    const QPointer<StreamSocket> alive(this);
    if (got)
        Q_EMIT readyRead();
    if (alive && m_state == State::Connected && endError >= 0)
        End(endError);
}

// Works after the stream has ended too, until Close() drops the rest. Suppose chunks end at totals
// 13 and 39: taking 20 bytes returns the second chunk's stamp and removes the first chunk. The
// second stays, because 19 of its bytes are still unread.
size_t StreamSocket::Read(uint8_t* out, size_t maxBytes, int64_t* stampNs)
{
    const size_t n = std::min(maxBytes, Available());
    *stampNs = KernelTime::kNoStamp;
    if (n == 0)
        return 0;
    std::memcpy(out, m_in.data() + m_inHead, n);
    m_inHead += n;
    m_takenTotal += n;
    if (m_inHead == m_inTail)
        m_inHead = m_inTail = 0;
    // The newest byte taken lies in the first chunk that ends at or after it.
    for (const Chunk& c : m_chunks) {
        if (c.end >= m_takenTotal) {
            *stampNs = c.stampNs;
            break;
        }
    }
    while (!m_chunks.empty() && m_chunks.front().end <= m_takenTotal)
        m_chunks.pop_front();
    // Undoes the pause OnReadable() makes when the buffer is full. Without this a full buffer
    // would stop reception for good.
    if (m_state == State::Connected && !m_reader->isEnabled())
        m_reader->setEnabled(true);
    return n;
}

void StreamSocket::Write(const uint8_t* data, size_t length)
{
    // Bytes offered while not connected, or after a failed write, are dropped without a signal.
    if (m_state != State::Connected || length == 0 || m_writeError != 0)
        return;
    size_t sent = 0;
    // A direct send is allowed only with an empty queue; otherwise new bytes would overtake the
    // waiting ones.
    if (QueuedBytes() == 0) {
        const ssize_t n = ::send(m_fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent = size_t(n);
        } else if (!WouldBlock(errno)) {
            // Reported from the event loop, never from inside the owner's call.
            m_writeError = errno;
            QTimer::singleShot(0, this, [this] { End(m_writeError); });
            return;
        }
    }
    if (sent == length)
        return;
    if (m_outHead == m_outQueue.size()) {
        m_outQueue.clear();
        m_outHead = 0;
    }
    // Only the unsent tail is queued: if the kernel took 40 of 100 bytes, 60 wait here.
    m_outQueue.insert(m_outQueue.end(), data + sent, data + length);
    m_writer->setEnabled(true);
}

void StreamSocket::OnWritable()
{
    if (m_state == State::Connecting) {
        // While connecting, writable only means that the attempt is over. SO_ERROR tells how: 0
        // for success, else the errno.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        FinishConnect(error);
        return;
    }
    if (m_state != State::Connected) {
        m_writer->setEnabled(false);
        return;
    }
    Flush();
    if (m_writeError != 0)
        End(m_writeError);
}

// Sends from m_outHead until the queue is empty or the kernel takes no more; in the latter case
// the notifier stays on for the rest. An error is only recorded, since Close() calls this too and
// must not signal. OnWritable() turns it into End().
void StreamSocket::Flush()
{
    while (QueuedBytes() > 0) {
        const ssize_t n
            = ::send(m_fd, m_outQueue.data() + m_outHead, QueuedBytes(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (!WouldBlock(errno))
                m_writeError = errno;
            return;
        }
        m_outHead += size_t(n);
    }
    m_outQueue.clear();
    m_outHead = 0;
    m_writer->setEnabled(false);
}

// The state check lets ended() go out once per connection, even if a read and a delayed write
// error both lead here.
void StreamSocket::End(int error)
{
    if (m_state != State::Connected)
        return;
    m_state = State::Ended;
    m_reader->setEnabled(false);
    m_writer->setEnabled(false);
    Q_EMIT ended(error);
}

void StreamSocket::Close()
{
    m_connectTimer.stop();
    if (m_fd >= 0) {
        if (m_state == State::Connected)
            Flush(); // what is queued still goes out after the close
        // Possibly inside one of their own signals: switched off now, deleted later.
        for (QSocketNotifier* n : { m_reader, m_writer }) {
            if (n) {
                // They must be off before the descriptor is closed, because the system may give
                // the same number to the next socket opened.
                n->setEnabled(false);
                n->deleteLater();
            }
        }
        m_reader = m_writer = nullptr;
        ::close(m_fd);
        m_fd = -1;
    }
    m_state = State::Closed;
    // Bytes the owner has not taken are lost here, unlike after ended().
    m_inHead = m_inTail = 0;
    m_chunks.clear();
    m_outQueue.clear();
    m_outHead = 0;
}
