/*
 * Runs one simulator peer as a TCP server, TCP client or UDP endpoint, driven wholly by Qt signals
 * and timers. Received bytes are cut into records, which are counted and checked, then passed
 * through the optional faults and echoed or forwarded. Generated frames take a separate path: a
 * timer works out how many have fallen due on each link and writes them in batches. Both paths
 * share m_links (or the single m_udpLink) and m_totals. Start comes first; after it the run ends
 * through Shutdown, which drains the TCP links, and FinishShutdown, which prints the summary and
 * emits finished.
 */
#include "SimPeer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/socket.h>

#include "channel/CanCodec.h"

namespace {

// Generation and echo pause while this much is still queued on a TCP link, so a peer that reads
// slowly or not at all does not make the write buffer grow without bound; elapsed-time pacing
// catches up once it drains, and echoing reads on.
constexpr qint64 kTcpHighWater = 4 * 1024 * 1024;
// Bytes read ahead from a TCP link: while echoing waits, the rest stays in the kernel and TCP flow
// control holds the peer back.
constexpr qint64 kTcpReadBuffer = 256 * 1024;
// Pause before a new connect attempt, after a refused one as well as after a lost connection.
constexpr int kConnectRetryMs = 100;
// Longest time a shutdown waits for peers to close their side before the remaining links are
// aborted.
constexpr int kDrainLimitMs = 3000;
constexpr int kUdpReceiveBuffer = 8 * 1024 * 1024;
// A record held back for a swap goes out alone when no record followed it within this time.
constexpr int64_t kSwapHoldUs = 100000;

QString EndpointText(const QHostAddress& address, quint16 port)
{
    return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
}

// Builds one text line per frame. The identifier bytes are joined with byId[0] as the highest, so
// 00 00 01 00 prints as 00000100; a standard data frame with the two bytes 0A FF gives "RX
// 00000100 std data 2 0A FF".
QByteArray FrameLine(const CanFrame& frame)
{
    QByteArray line = "RX ";
    line += QByteArray::number((uint(frame.byId[0]) << 24) | (uint(frame.byId[1]) << 16)
                                   | (uint(frame.byId[2]) << 8) | uint(frame.byId[3]), 16)
                .rightJustified(8, '0')
                .toUpper();
    line += frame.bExtended ? " ext" : " std";
    line += frame.bRemote ? " remote " : " data ";
    line += QByteArray::number(frame.nLen);
    for (int i = 0; i < frame.nLen; ++i) {
        line += ' ';
        line += QByteArray::number(frame.byData[i], 16).rightJustified(2, '0').toUpper();
    }
    line += '\n';
    return line;
}

}  // namespace

// Only derives limits, sizes buffers and wires up timers. No timer runs and no socket exists until
// Start.
SimPeer::SimPeer(const SimOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_generator(NumberedFrameLayout{options.identifier, options.extended, options.remote, options.dataLength})
{
    if (options.generating()) {
        // A limit of 0 means generation without end. When both a count and a duration are given,
        // the smaller frame number wins.
        uint64_t limit = options.count;
        if (options.durationSec > 0) {
            // Frames are due at 0, 1/rate, 2/rate, ... strictly before the duration ends.
            const auto byDuration = static_cast<uint64_t>(std::ceil(options.rate * options.durationSec - 1e-9));
            limit = limit == 0 ? byDuration : std::min(limit, byDuration);
        }
        m_generationLimit = limit;
    }
    if (options.maxBatch > 0)
        m_maxBatch = options.maxBatch;
    else
        m_maxBatch = options.mode == SimMode::Udp ? kMaxUdpBatch : kDefaultTcpBatch;
    // Sized once for a full batch, so OnGenerateTick must never build more than m_maxBatch records
    // at a time.
    m_scratch.resize(static_cast<size_t>(m_maxBatch) * kRecordSize);
    // Shared by TCP and UDP reads. 64 KiB is more than the largest UDP payload, so readDatagram
    // does not cut a datagram short.
    m_readBuffer.resize(64 * 1024);

    m_monotonic.start();
    m_faultTimer.setTimerType(Qt::PreciseTimer);
    m_faultTimer.setInterval(1);
    connect(&m_faultTimer, &QTimer::timeout, this, &SimPeer::OnFaultTick);

    m_generateTimer.setTimerType(Qt::PreciseTimer);
    // Ticks of 1 ms at high rates (each tick sends everything that has fallen due, in batches);
    // slower rates tick about once per frame, at most every 50 ms.
    const double perFrameMs = options.rate > 0 ? 1000.0 / options.rate : 50;
    // 100 frames/s gives 10 ms; 5000 frames/s gives 0.2, truncated to 0 and raised to 1; 2
    // frames/s gives 500, lowered to 50. The interval sets only how often the due count is looked
    // at, not the rate itself.
    m_generateTimer.setInterval(std::clamp(static_cast<int>(perFrameMs), 1, 50));
    connect(&m_generateTimer, &QTimer::timeout, this, &SimPeer::OnGenerateTick);

    m_statsTimer.setInterval(options.statsIntervalMs);
    connect(&m_statsTimer, &QTimer::timeout, this, &SimPeer::PrintRate);

    m_connectLimitTimer.setSingleShot(true);
    m_connectLimitTimer.setInterval(options.connectTimeoutMs);
    connect(&m_connectLimitTimer, &QTimer::timeout, this, &SimPeer::OnConnectTimeLimit);

    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kConnectRetryMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &SimPeer::ConnectOnce);

    m_lingerTimer.setSingleShot(true);
    m_lingerTimer.setInterval(options.lingerMs);
    // Both the linger end and the --timeout end below count as a normal finish, with exit code 0.
    connect(&m_lingerTimer, &QTimer::timeout, this, [this] { Shutdown(0); });

    m_runTimer.setSingleShot(true);
    connect(&m_runTimer, &QTimer::timeout, this, [this] { Shutdown(0); });

    m_drainTimer.setSingleShot(true);
    m_drainTimer.setInterval(kDrainLimitMs);
    connect(&m_drainTimer, &QTimer::timeout, this, &SimPeer::FinishShutdown);
}

SimPeer::~SimPeer() = default;

// Returns false when listening or binding fails or no mode is set. In client mode true only means
// that connecting has begun; failure there shows up later, through OnConnectTimeLimit.
bool SimPeer::Start()
{
    m_statsClock.start();
    if (m_options.statsIntervalMs > 0)
        m_statsTimer.start();
    // The cap keeps the milliseconds within int: 30 days would be 2.592e9, above the int maximum
    // of about 2.147e9. Longer timeouts therefore end after 2.0e9 ms, roughly 23 days.
    if (m_options.timeoutSec > 0)
        m_runTimer.start(static_cast<int>(std::min(m_options.timeoutSec * 1000.0, 2.0e9)));
    if (m_options.generating())
        m_generateTimer.start();
    // Only delayed sends and records held for a swap need a clock. The other faults are applied
    // while records pass through PassOn.
    if (m_options.delayMs > 0 || m_options.swapEvery > 0)
        m_faultTimer.start();

    switch (m_options.mode) {
    case SimMode::TcpServer: {
        m_server = new QTcpServer(this);
        if (!m_server->listen(m_options.bindAddress, m_options.localPort)) {
            std::fprintf(stderr, "brelvo-sim: cannot listen on %s: %s\n",
                         qPrintable(EndpointText(m_options.bindAddress, m_options.localPort)),
                         qPrintable(m_server->errorString()));
            return false;
        }
        connect(m_server, &QTcpServer::newConnection, this, &SimPeer::OnNewConnection);
        // Reports the port really in use, which matters when localPort is 0 and the OS picked one.
        // The flush lets a script reading through a pipe see it at once.
        EmitLine("PORT " + QByteArray::number(m_server->serverPort()) + '\n', true);
        return true;
    }
    case SimMode::TcpClient:
        m_connectLimitTimer.start();
        ConnectOnce();
        return true;
    case SimMode::Udp: {
        m_udp = new QUdpSocket(this);
        if (!m_udp->bind(m_options.bindAddress, m_options.localPort, QAbstractSocket::DontShareAddress)) {
            std::fprintf(stderr, "brelvo-sim: cannot bind UDP %s: %s\n",
                         qPrintable(EndpointText(m_options.bindAddress, m_options.localPort)),
                         qPrintable(m_udp->errorString()));
            return false;
        }
        // A deep receive queue keeps bursts at high rates from being dropped by the kernel.
        m_udp->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kUdpReceiveBuffer);
        connect(m_udp, &QUdpSocket::readyRead, this, &SimPeer::OnUdpReadyRead);
        m_udpLink = std::make_unique<Link>();
        if (m_options.injectsFaults())
            m_udpLink->faults = std::make_unique<RecordFaults>(m_options);
        // With a fixed target, sending can begin right away; otherwise it begins in OnUdpReadyRead
        // with the first sender. The target fields must be set before StartGeneration, because
        // that call already sends the first frame.
        if (m_options.hasRemote) {
            m_udpTarget = m_options.remoteAddress;
            m_udpTargetPort = m_options.remotePort;
            m_udpHasTarget = true;
            m_everLinked = true;
            StartGeneration(m_udpLink->generation);
        }
        EmitLine("PORT " + QByteArray::number(m_udp->localPort()) + '\n', true);
        return true;
    }
    case SimMode::None:
        break;
    }
    return false;
}

// ---- TCP ----------------------------------------------------------------------------------------

void SimPeer::OnNewConnection()
{
    // One signal may stand for several waiting connections, so take them all. Those found during a
    // shutdown are reset, not turned into links the drain would have to wait for.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_shuttingDown) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        AddTcpLink(socket);
    }
}

// Each attempt uses a new socket, kept in m_connecting until either OnClientConnected or
// OnClientError takes it out. A non-null m_connecting thus means that an attempt is under way.
void SimPeer::ConnectOnce()
{
    if (m_shuttingDown)
        return;
    m_connecting = new QTcpSocket(this);
    connect(m_connecting, &QTcpSocket::connected, this, &SimPeer::OnClientConnected);
    connect(m_connecting, &QTcpSocket::errorOccurred, this, &SimPeer::OnClientError);
    m_connecting->connectToHost(m_options.remoteAddress, m_options.remotePort);
}

void SimPeer::OnClientConnected()
{
    QTcpSocket* socket = m_connecting;
    m_connecting = nullptr;
    m_connectLimitTimer.stop();
    m_saidWaiting = false;
    // Drops the handlers of the connect phase, so that a later error on the live link is not taken
    // for a failed attempt. This must come before AddTcpLink: disconnecting afterwards would
    // remove the link's own handlers too.
    socket->disconnect(this);
    AddTcpLink(socket);
}

void SimPeer::OnClientError()
{
    // A connect that failed (refused, unreachable): try again until the time limit.
    if (!m_connecting)
        return;
    m_connecting->disconnect(this);
    // The socket is still emitting the signal that led here, so its deletion is left to the event
    // loop.
    m_connecting->deleteLater();
    m_connecting = nullptr;
    // A stopped limit timer means the cycle is over, so no further attempt is scheduled.
    if (m_shuttingDown || !m_connectLimitTimer.isActive())
        return;
    if (!m_saidWaiting) {
        // Once per connect cycle, so a script can tell "server not there yet" from a hang.
        m_saidWaiting = true;
        EmitLine("WAITING " + EndpointText(m_options.remoteAddress, m_options.remotePort).toUtf8() + '\n', true);
    }
    m_retryTimer.start();
}

// Ends the run with exit code 1 if the client has no link when the limit expires.
void SimPeer::OnConnectTimeLimit()
{
    if (m_shuttingDown || !m_links.empty())
        return;
    std::fprintf(stderr, "brelvo-sim: could not connect to %s within %d ms\n",
                 qPrintable(EndpointText(m_options.remoteAddress, m_options.remotePort)),
                 m_options.connectTimeoutMs);
    Shutdown(1);
}

// Turns a connected socket into a link owned by m_links. The handlers below capture the raw Link
// pointer, which stays the same while m_links changes because each Link is allocated on its own;
// RemoveLink disconnects them before it destroys the Link.
SimPeer::Link* SimPeer::AddTcpLink(QTcpSocket* socket)
{
    auto link = std::make_unique<Link>();
    Link* raw = link.get();
    raw->socket = socket;
    raw->peerText = EndpointText(socket->peerAddress(), socket->peerPort());
    socket->setParent(this);
    socket->setReadBufferSize(kTcpReadBuffer);
    if (m_options.injectsFaults())
        raw->faults = std::make_unique<RecordFaults>(m_options);
    m_links.push_back(std::move(link));
    m_everLinked = true;
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { OnTcpReadyRead(raw); });
    connect(socket, &QTcpSocket::disconnected, this, [this, raw] { OnTcpDisconnected(raw); });
    // Progress in writing has two uses: on a closing link it may be the moment to end the sending
    // direction, otherwise it restarts reading that EchoMustWait had paused. No new readyRead need
    // come for bytes already buffered, so without this call the echo could stall.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] {
        if (raw->closing)
            HalfCloseWhenWritten(raw);
        else if (raw->socket->bytesAvailable() > 0 && !EchoMustWait(raw))
            OnTcpReadyRead(raw); // echoing waited for the queue to drain
    });
    EmitLine("CONNECTED " + raw->peerText.toUtf8() + '\n', true);
    // The link must already be in m_links here: StartGeneration runs a generation tick at once,
    // and the tick finds its TCP links by walking that container.
    StartGeneration(raw->generation);
    // Bytes may have arrived together with the connection.
    if (socket->bytesAvailable() > 0)
        OnTcpReadyRead(raw);
    return raw;
}

// Looks at the link's own write queue, and only while echoing. A closing or disconnected link
// never waits, so its remaining input can be read to the end.
bool SimPeer::EchoMustWait(const Link* link) const
{
    return m_options.echo && !link->closing && link->socket->state() == QAbstractSocket::ConnectedState
        && link->socket->bytesToWrite() >= kTcpHighWater;
}

// Reads until the socket has nothing more or echoing must wait. Besides readyRead it is called for
// bytes that came with the connection, after a paused echo has drained, on disconnect and at the
// end of a shutdown.
void SimPeer::OnTcpReadyRead(Link* link)
{
    QTcpSocket* socket = link->socket;
    // What is read is echoed at once; while too much waits to be written, reading waits too and
    // goes on when the queue has drained (bytesWritten).
    while (!EchoMustWait(link)) {
        const qint64 n = socket->read(m_readBuffer.data(), static_cast<qint64>(m_readBuffer.size()));
        if (n <= 0)
            break;
        // Collects what one read yields, so that it leaves in a single send however many runs of
        // records Feed delivers.
        QByteArray out;
        link->stream.Feed(reinterpret_cast<const uint8_t*>(m_readBuffer.data()), static_cast<size_t>(n),
                          [&](const uint8_t* records, size_t length) {
                              // Records are counted and checked as they arrived, before PassOn.
                              // Injected faults show only in out and not in this peer's own
                              // receive totals.
                              for (size_t offset = 0; offset < length; offset += kRecordSize)
                                  HandleRecord(link->tracker, records + offset);
                              PassOn(link, records, length, out);
                          });
        if (!out.isEmpty())
            SendOnTcp(link, out);
    }
    // Writes out the frame lines gathered by HandleRecord during this call.
    if (!m_printBuffer.isEmpty())
        EmitLine(QByteArray(), true);
    CheckFinished();
}

void SimPeer::OnTcpDisconnected(Link* link)
{
    // Read what is still buffered before the link goes.
    OnTcpReadyRead(link);
    // A partial record left at the end of the stream cannot be decoded.
    m_totals.badBytes += static_cast<uint64_t>(link->stream.Pending());
    EmitLine("DISCONNECTED " + link->peerText.toUtf8() + '\n', true);
    // Destroys the Link, so the pointer must not be used after this call.
    RemoveLink(link);
    // When the last peer has closed during a shutdown, finish now without waiting for the drain
    // limit.
    if (m_shuttingDown) {
        if (m_links.empty())
            FinishShutdown();
        return;
    }
    // Tested before the client branch, so --exit-on-close style endings win over reconnecting.
    if (m_options.exitOnClose && m_links.empty()) {
        Shutdown(0);
        return;
    }
    if (m_options.mode == SimMode::TcpClient) {
        // The server went away: connect again, within a fresh time limit.
        m_connectLimitTimer.start();
        m_retryTimer.start();
        return;
    }
    // The link that left may have been the last one still generating, which CheckFinished would
    // have been waiting for.
    CheckFinished();
}

// Moves the tracker's counts into m_totals before the link is erased; CurrentTotals adds only
// trackers that still exist, so they would otherwise vanish from the summary.
void SimPeer::RemoveLink(Link* link)
{
    m_totals.lost += link->tracker.Lost();
    m_totals.reordered += link->tracker.Reordered();
    m_totals.duplicated += link->tracker.Duplicated();
    link->socket->disconnect(this);
    link->socket->deleteLater();
    const auto it = std::find_if(m_links.begin(), m_links.end(),
                                 [link](const std::unique_ptr<Link>& l) { return l.get() == link; });
    if (it != m_links.end())
        m_links.erase(it);
}

// Called once when the shutdown begins and again after each write. It does nothing until the queue
// is empty, and halfClosed keeps it from acting twice.
void SimPeer::HalfCloseWhenWritten(Link* link)
{
    // Closing the whole socket with unread bytes would reset the connection and could destroy
    // bytes the peer has not read yet. So: write everything, then end only our direction and keep
    // reading until the peer closes its side.
    QTcpSocket* socket = link->socket;
    if (link->halfClosed || socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
        return;
    link->halfClosed = true;
    ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
}

// ---- UDP ----------------------------------------------------------------------------------------

SequenceTracker& SimPeer::UdpTracker(const QHostAddress& address, quint16 port)
{
    // The first datagram from an endpoint creates its tracker. The map is keyed by IPv4 address
    // and port and also serves SendOnUdp as the list of known peers.
    return m_udpTrackers[{address.toIPv4Address(), port}];
}

void SimPeer::OnUdpReadyRead()
{
    // Read until nothing is pending: Qt does not announce further datagrams with readyRead while
    // earlier ones are left unread.
    while (m_udp->hasPendingDatagrams()) {
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = m_udp->readDatagram(m_readBuffer.data(), static_cast<qint64>(m_readBuffer.size()),
                                                &sender, &senderPort);
        if (size < 0)
            break;
        // Each datagram stands alone: whole records, or it is dropped whole.
        if (size == 0 || size % kRecordSize != 0) {
            // With records of 13 bytes, 26 bytes are two records, while a datagram of 27 bytes is
            // dropped and adds 27 here. An empty one adds 0.
            m_totals.badBytes += static_cast<uint64_t>(size);
            continue;
        }
        // One tracker per sender, so that the numbering of two peers is not mixed up and reported
        // as loss or reordering.
        SequenceTracker& tracker = UdpTracker(sender, senderPort);
        const auto* bytes = reinterpret_cast<const uint8_t*>(m_readBuffer.data());
        for (qint64 offset = 0; offset < size; offset += kRecordSize)
            HandleRecord(tracker, bytes + offset);
        if (!m_shuttingDown) {
            QByteArray out;
            PassOn(m_udpLink.get(), bytes, static_cast<size_t>(size), out);
            // Kept for OnFaultTick: a record released from a swap hold no longer has a datagram to
            // tell who sent it.
            m_lastUdpSender = sender;
            m_lastUdpSenderPort = senderPort;
            if (!out.isEmpty())
                SendOnUdp(out, sender, senderPort);
        }
        if (!m_options.hasRemote) {
            // Without --to, generated frames go to whoever sent last.
            m_udpTarget = sender;
            m_udpTargetPort = senderPort;
            m_udpHasTarget = true;
            m_everLinked = true;
            // Later datagrams may move the target to another sender, but the generation goes on
            // with its numbers and clock.
            if (!m_udpLink->generation.started)
                StartGeneration(m_udpLink->generation);
        }
    }
    if (!m_printBuffer.isEmpty())
        EmitLine(QByteArray(), true);
    CheckFinished();
}

// ---- echo, forwarding and faults ----------------------------------------------------------------

void SimPeer::PassOn(Link* link, const uint8_t* records, size_t length, QByteArray& out)
{
    // With neither echo nor forwarding, out stays empty. It can also stay empty when faults drop
    // or hold back every record, which is why callers test it before sending.
    if (!m_options.echo && !m_options.forward)
        return;
    // Each TCP link has its own fault state, so "every n-th record" is counted per link. All UDP
    // senders share the one of m_udpLink.
    if (link->faults)
        link->faults->Process(records, length, NowUs(), out);
    else
        out.append(reinterpret_cast<const char*>(records), static_cast<qsizetype>(length));
}

void SimPeer::WriteTcp(QTcpSocket* socket, const QByteArray& bytes)
{
    // A record counts as sent once the socket has accepted it into its write buffer, not when the
    // peer has received it.
    if (socket->write(bytes) == bytes.size())
        m_totals.sent += static_cast<uint64_t>(bytes.size() / kRecordSize);
}

void SimPeer::WriteUdp(const QByteArray& bytes, const QHostAddress& address, quint16 port)
{
    // Duplicated records can make more than a datagram's worth; without faults a datagram goes
    // back as it came.
    const qsizetype most = m_options.injectsFaults() ? qsizetype(kMaxUdpBatch) * kRecordSize : bytes.size();
    // With faults on, 60 records (780 bytes) go out as 689 and 91 bytes, that is 53 and 7 records.
    // Splitting at a multiple of the record size keeps every datagram made of whole records.
    for (qsizetype offset = 0; offset < bytes.size(); offset += most) {
        const qsizetype length = std::min(most, bytes.size() - offset);
        if (m_udp->writeDatagram(bytes.constData() + offset, length, address, port) == length)
            m_totals.sent += static_cast<uint64_t>(length / kRecordSize);
    }
}

// Echo goes back to the link the records came from, forwarding to all the others; with both on,
// every open link gets them. Links that are closing or not connected are skipped.
void SimPeer::SendOnTcp(Link* from, const QByteArray& out)
{
    auto deliver = [this, &out](Link* to) {
        if (to->closing || to->socket->state() != QAbstractSocket::ConnectedState)
            return;
        // The delay is the same for every entry, so appending keeps m_delayed sorted by due time.
        // OnFaultTick relies on that order when it looks only at the front. A delay of 20 ms adds
        // 20000 to the microsecond clock.
        if (m_options.delayMs > 0)
            m_delayed.push_back(Delayed {NowUs() + int64_t(m_options.delayMs) * 1000, to->socket, {}, 0, out});
        else
            WriteTcp(to->socket, out);
    };
    if (m_options.echo)
        deliver(from);
    if (m_options.forward) {
        for (const auto& link : m_links) {
            if (link.get() != from)
                deliver(link.get());
        }
    }
}

void SimPeer::SendOnUdp(const QByteArray& out, const QHostAddress& sender, quint16 senderPort)
{
    auto deliver = [this, &out](const QHostAddress& address, quint16 port) {
        if (m_options.delayMs > 0)
            m_delayed.push_back(Delayed {NowUs() + int64_t(m_options.delayMs) * 1000, nullptr, address, port, out});
        else
            WriteUdp(out, address, port);
    };
    if (m_options.echo)
        deliver(sender, senderPort);
    if (!m_options.forward)
        return;
    // With a fixed remote, forwarding goes to that remote alone, and records that came from it are
    // not forwarded. Without one, it goes to every endpoint heard so far except the sender.
    const std::pair<quint32, quint16> from {sender.toIPv4Address(), senderPort};
    if (m_options.hasRemote) {
        if (from != std::pair {m_options.remoteAddress.toIPv4Address(), m_options.remotePort})
            deliver(m_options.remoteAddress, m_options.remotePort);
        return;
    }
    for (const auto& [endpoint, tracker] : m_udpTrackers) {
        if (endpoint != from)
            deliver(QHostAddress(endpoint.first), endpoint.second);
    }
}

// Sends delayed data that has fallen due, then releases swapped records that waited too long for a
// successor.
void SimPeer::OnFaultTick()
{
    const int64_t now = NowUs();
    while (!m_delayed.empty() && m_delayed.front().dueUs <= now) {
        const Delayed d = std::move(m_delayed.front());
        m_delayed.pop_front();
        if (d.socket == nullptr) {
            WriteUdp(d.bytes, d.address, d.port);
            continue;
        }
        // The link may have gone meanwhile.
        for (const auto& link : m_links) {
            // The stored pointer is compared with the sockets of live links before it is used,
            // since its own socket may have been deleted by now. If no link matches, the bytes are
            // dropped.
            if (link->socket == d.socket && !link->closing && d.socket->state() == QAbstractSocket::ConnectedState)
                WriteTcp(d.socket, d.bytes);
        }
    }
    for (const auto& link : m_links) {
        if (link->faults && link->faults->HasHeld() && now - link->faults->HeldSinceUs() >= kSwapHoldUs) {
            QByteArray out;
            link->faults->ReleaseHeld(out);
            // Goes through the normal send path, so a configured delay applies to the released
            // record as well.
            SendOnTcp(link.get(), out);
        }
    }
    if (m_udpLink && m_udpLink->faults && m_udpLink->faults->HasHeld()
        && now - m_udpLink->faults->HeldSinceUs() >= kSwapHoldUs) {
        QByteArray out;
        m_udpLink->faults->ReleaseHeld(out);
        SendOnUdp(out, m_lastUdpSender, m_lastUdpSenderPort);
    }
}

// ---- common -------------------------------------------------------------------------------------

void SimPeer::HandleRecord(SequenceTracker& tracker, const uint8_t* record)
{
    const CanFrame frame = DecodeRecord(record);
    ++m_totals.received;
    if (m_options.printFrames)
        m_printBuffer += FrameLine(frame);
    // Frames in which the check finds no sequence number count as received only; they reach
    // neither the tracker nor the corrupt count.
    if (m_options.verify) {
        const FrameCheck check = CheckGeneratedFrame(frame);
        if (check.hasSequence) {
            tracker.Add(check.sequence);
            if (!check.fillerIntact)
                ++m_totals.corrupt;
        }
    }
}

// Starts the link's clock once and ticks immediately, so frame 0 goes out without waiting for the
// timer. Further calls for a started generation do nothing.
void SimPeer::StartGeneration(Generation& generation)
{
    if (!m_options.generating() || generation.started)
        return;
    generation.started = true;
    generation.clock.start();
    OnGenerateTick();
}

uint64_t SimPeer::DueFrames(const Generation& generation) const
{
    // Frame k is due at k / rate seconds after the link came up.
    const double elapsedSec = static_cast<double>(generation.clock.nsecsElapsed()) / 1e9;
    // At 1000 frames/s and 2.5 ms elapsed this is floor(2.5) + 1 = 3: the frames due at 0, 1 and 2
    // ms.
    const double due = std::floor(m_options.rate * elapsedSec) + 1;
    // The bound lies just under 2^64 (about 1.845e19); converting a larger double to uint64_t
    // would be undefined.
    uint64_t frames = due >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(due);
    if (m_generationLimit > 0)
        frames = std::min(frames, m_generationLimit);
    return frames;
}

void SimPeer::OnGenerateTick()
{
    if (m_shuttingDown)
        return;
    // Common to TCP and UDP, which differ only in how a batch is written and when writing must
    // pause. Pacing follows the total due since the start, so a late tick or a pause is made up
    // for afterwards.
    auto generate = [this](Generation& generation, auto&& write, auto&& mayWrite) {
        if (!generation.started || generation.done)
            return;
        const uint64_t due = DueFrames(generation);
        while (generation.generated < due && mayWrite()) {
            // With 2500 frames due and batches of 1024, the loop writes 1024, 1024 and 452.
            const auto n = static_cast<int>(std::min<uint64_t>(due - generation.generated, m_maxBatch));
            for (int i = 0; i < n; ++i)
                m_generator.Write(static_cast<uint32_t>(generation.generated + i), m_scratch.data() + i * kRecordSize);
            if (!write(reinterpret_cast<const char*>(m_scratch.data()), n * kRecordSize))
                break;  // try again on the next tick, with the same numbers
            // Advanced only after a successful write, so a failed batch leaves no gap in the
            // numbering.
            generation.generated += n;
            m_totals.sent += static_cast<uint64_t>(n);
        }
        if (m_generationLimit > 0 && generation.generated >= m_generationLimit)
            generation.done = true;
    };

    for (const auto& link : m_links) {
        QTcpSocket* socket = link->socket;
        generate(
            link->generation,
            [socket](const char* data, qint64 size) { return socket->write(data, size) == size; },
            [socket] { return socket->bytesToWrite() < kTcpHighWater; });
    }
    if (m_udpLink && m_udpHasTarget) {
        generate(
            m_udpLink->generation,
            [this](const char* data, qint64 size) {
                return m_udp->writeDatagram(data, size, m_udpTarget, m_udpTargetPort) == size;
            },
            [] { return true; });
    }
    CheckFinished();
}

// Decides whether the run has met its goals and, if so, starts the linger time. It is called after
// reads, generation ticks and lost links, and does nothing while lingering or shutting down.
void SimPeer::CheckFinished()
{
    if (m_shuttingDown || m_lingerTimer.isActive())
        return;
    // Generation without --count or --duration never ends by itself; it does not hold --expect back.
    const bool boundedGeneration = m_options.generating() && m_generationLimit > 0;
    const bool expecting = m_options.expect > 0;
    if (!boundedGeneration && !expecting)
        return;  // runs until a signal, --timeout or the peer's leaving
    if (boundedGeneration) {
        // Before the first link the loop below would have nothing to object to, and a server would
        // end before any client came.
        if (!m_everLinked)
            return;
        for (const auto& link : m_links) {
            if (!link->generation.done)
                return;
        }
        if (m_udpLink && !m_udpLink->generation.done)
            return;
    }
    // Generation and expected receipts must both be complete when both are asked for.
    if (expecting && m_totals.received < m_options.expect)
        return;
    // Even with a linger time of 0 the timer fires from the event loop. Shutdown therefore never
    // runs inside the caller, which may still be using a link.
    m_lingerTimer.start();
}

void SimPeer::PrintRate()
{
    // Uses the time really elapsed, not the nominal interval: 1500 frames in 1500 ms print as
    // 1000/s. The lower bound avoids a division by zero.
    const double seconds = std::max(1e-3, static_cast<double>(m_statsClock.restart()) / 1000.0);
    const auto rx = static_cast<uint64_t>(static_cast<double>(m_totals.received - m_lastStatsReceived) / seconds);
    const auto tx = static_cast<uint64_t>(static_cast<double>(m_totals.sent - m_lastStatsSent) / seconds);
    m_lastStatsReceived = m_totals.received;
    m_lastStatsSent = m_totals.sent;
    EmitLine(QStringLiteral("RATE rx=%1/s tx=%2/s received=%3 sent=%4\n")
                 .arg(rx)
                 .arg(tx)
                 .arg(m_totals.received)
                 .arg(m_totals.sent)
                 .toUtf8(),
             true);
}

SimPeer::Totals SimPeer::CurrentTotals() const
{
    // Works on a copy. Adding live trackers to m_totals itself would count them again when
    // RemoveLink folds them in.
    Totals totals = m_totals;
    auto add = [&totals](const SequenceTracker& tracker) {
        totals.lost += tracker.Lost();
        totals.reordered += tracker.Reordered();
        totals.duplicated += tracker.Duplicated();
    };
    for (const auto& link : m_links)
        add(link->tracker);
    for (const auto& [endpoint, tracker] : m_udpTrackers)
        add(tracker);
    return totals;
}

// The first call starts an orderly end and fixes the exit code; a later one only cuts the drain
// short.
void SimPeer::Shutdown(int exitCode)
{
    if (m_finished)
        return;
    if (m_shuttingDown) {
        FinishShutdown();  // a second request (another signal) ends the drain at once
        return;
    }
    m_shuttingDown = true;
    m_exitCode = exitCode;
    m_generateTimer.stop();
    // From here on, records still delayed or held for a swap are no longer sent.
    m_faultTimer.stop();
    m_statsTimer.stop();
    m_lingerTimer.stop();
    m_retryTimer.stop();
    m_connectLimitTimer.stop();
    m_runTimer.stop();
    if (m_connecting) {
        m_connecting->disconnect(this);
        m_connecting->abort();
        m_connecting->deleteLater();
        m_connecting = nullptr;
    }
    if (m_server)
        m_server->close();
    // UDP keeps its link outside m_links, so that mode has nothing to drain and finishes at once.
    if (m_links.empty()) {
        FinishShutdown();
        return;
    }
    for (const auto& link : m_links) {
        // Stops echo and forwarding to this link and lifts the read pause, so the drain only
        // counts what still arrives.
        link->closing = true;
        HalfCloseWhenWritten(link.get());
    }
    m_drainTimer.start();
}

void SimPeer::FinishShutdown()
{
    if (m_finished)
        return;
    m_finished = true;
    m_drainTimer.stop();
    for (const auto& link : m_links) {
        // abort below would otherwise emit disconnected and reach OnTcpDisconnected, which erases
        // from m_links while this loop walks it.
        link->socket->disconnect(this);
        // Bytes that arrived during the drain still count.
        const qint64 available = link->socket->bytesAvailable();
        if (available > 0) {
            link->closing = true;
            OnTcpReadyRead(link.get());
        }
        link->socket->abort();
        link->socket->deleteLater();
    }
    // Must be taken before the links are cleared, because their trackers hold counts not yet in
    // m_totals.
    const Totals t = CurrentTotals();
    m_links.clear();
    EmitLine(QStringLiteral("SUMMARY sent=%1 received=%2 bad_bytes=%3 lost=%4 reordered=%5 duplicated=%6 corrupt=%7\n")
                 .arg(t.sent)
                 .arg(t.received)
                 .arg(t.badBytes)
                 .arg(t.lost)
                 .arg(t.reordered)
                 .arg(t.duplicated)
                 .arg(t.corrupt)
                 .toUtf8(),
             true);
    // Comes after the summary has been flushed, and only once per run thanks to m_finished.
    Q_EMIT finished(m_exitCode);
}

// Gathered frame lines always go out before the given line, which keeps the output in order. An
// empty line with flush set just writes what has been gathered.
void SimPeer::EmitLine(const QByteArray& line, bool flush)
{
    // Frame lines are gathered per read and written with the next line or flush.
    if (!m_printBuffer.isEmpty()) {
        std::fwrite(m_printBuffer.constData(), 1, static_cast<size_t>(m_printBuffer.size()), stdout);
        m_printBuffer.clear();
    }
    if (!line.isEmpty())
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    if (flush)
        std::fflush(stdout);
}
