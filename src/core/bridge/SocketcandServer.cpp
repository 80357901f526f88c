/*
 * Passes frames between connections registered under bus names and the TCP clients that opened
 * those buses. Frames from a link arrive in OnFrames, are formatted once and are queued on each
 * reading session. Frames from a client go through Send to the link, which reports them back
 * through OnFrames before Send returns, with m_sender marking whose they are. A bus listens to its
 * connection just while it has readers. Ending a session changes m_sessions and the reader lists
 * at once, so loops that may end sessions run over copies.
 */
#include "bridge/SocketcandServer.h"

#include <algorithm>

#include "bridge/BridgeSession.h"
#include "bridge/SocketcandText.h"
#include "channel/DescriptorServer.h"

bool ParseBridgeAddress(const QString& text, QHostAddress* address)
{
    QHostAddress parsed;
    if (text.count(u'.') != 3 || !parsed.setAddress(text) || parsed.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    if (address)
        *address = parsed;
    return true;
}

QString BridgeBusName(const QString& windowName)
{
    static const QString kSuffix = QStringLiteral(".show");
    // Case does not matter and one suffix is removed: "demo.SHOW" gives "demo", "a.show.show"
    // gives "a.show".
    return windowName.endsWith(kSuffix, Qt::CaseInsensitive) ? windowName.chopped(kSuffix.size()) : windowName;
}

SocketcandServer::SocketcandServer(QObject* parent)
    : QObject(parent)
    , m_listener(new DescriptorServer(this))
{
    connect(m_listener, &QTcpServer::newConnection, this, &SocketcandServer::OnNewConnection);
}

SocketcandServer::~SocketcandServer()
{
    // The sessions are children; their sockets close without signals as they go.
    for (auto& [name, bus] : m_buses) {
        // Both handlers use m_buses, which is destroyed before the QObject base would disconnect
        // them, so they are cut while the map still exists.
        Unfeed(bus);
        disconnect(bus.gone);
    }
}

bool SocketcandServer::Listen(const QHostAddress& address, quint16 port, QString* error)
{
    // This also ends the present clients, even if listening then fails. The registered buses stay
    // and are served again by the new listener.
    Close();
    if (m_listener->listen(address, port))
        return true;
    if (error)
        *error = m_listener->errorString();
    return false;
}

void SocketcandServer::Close()
{
    m_listener->close();
    // End() leads straight to OnSessionEnded, which erases from m_sessions; looping over the
    // member itself would use invalid iterators.
    const std::vector<BridgeSession*> sessions = m_sessions;
    for (BridgeSession* s : sessions)
        s->End();
}

bool SocketcandServer::IsListening() const
{
    return m_listener->isListening();
}

QHostAddress SocketcandServer::Address() const
{
    return m_listener->serverAddress();
}

quint16 SocketcandServer::Port() const
{
    return m_listener->serverPort();
}

void SocketcandServer::AddBus(const QString& name, CConnection* connection)
{
    // Also drops the old connection's destruction handler; otherwise its later end would remove
    // the new bus of the same name.
    RemoveBus(name);
    Bus& bus = m_buses[name];
    bus.connection = connection;
    bus.gone = connect(connection, &QObject::destroyed, this, [this, name] { RemoveBus(name); });
}

void SocketcandServer::RemoveBus(const QString& name)
{
    const auto it = m_buses.find(name);
    if (it == m_buses.end())
        return;
    Unfeed(it->second);
    disconnect(it->second.gone);
    // Erased before the clients end, so OnSessionEnded finds no bus and leaves the reader list
    // alone.
    m_buses.erase(it);
    EndClientsOf(name);
}

QStringList SocketcandServer::BusNames() const
{
    QStringList names;
    for (const auto& entry : m_buses)
        names << entry.first;
    return names;
}

void SocketcandServer::EndClientsOf(const QString& name)
{
    const std::vector<BridgeSession*> sessions = m_sessions;
    for (BridgeSession* s : sessions) {
        // Matches each client that opened the bus, whether or not it has entered raw mode.
        if (s->Bus() == name)
            s->End();
    }
}

void SocketcandServer::OnNewConnection()
{
    while (m_listener->HasAccepted()) {
        auto* session = new BridgeSession(m_listener->TakeAccepted(), *this);
        m_sessions.push_back(session);
        connect(session, &BridgeSession::ended, this, &SocketcandServer::OnSessionEnded);
        Q_EMIT clientCountChanged(ClientCount());
        // A client gone before it was greeted has ended already.
        if (session->IsEnded())
            OnSessionEnded(session);
    }
}

void SocketcandServer::OnSessionEnded(BridgeSession* session)
{
    // A session no longer listed has been dealt with, so a second call changes nothing and the
    // count is not announced twice.
    const auto it = std::find(m_sessions.begin(), m_sessions.end(), session);
    if (it == m_sessions.end())
        return;
    m_sessions.erase(it);
    const auto bus = m_buses.find(session->Bus());
    if (bus != m_buses.end()) {
        std::vector<BridgeSession*>& readers = bus->second.readers;
        readers.erase(std::remove(readers.begin(), readers.end(), session), readers.end());
        if (readers.empty())
            Unfeed(bus->second);
    }
    if (m_sender == session)
        m_sender = nullptr;
    // Possibly inside one of the session's own calls.
    session->deleteLater();
    Q_EMIT clientCountChanged(ClientCount());
}

void SocketcandServer::StartReading(BridgeSession* session)
{
    const auto it = m_buses.find(session->Bus());
    if (it == m_buses.end())
        return;
    Bus& bus = it->second;
    bus.readers.push_back(session);
    // The first reader connects the signal and later ones share it; a connection per reader would
    // deliver each batch several times to everyone.
    if (!bus.feed && bus.connection) {
        const QString name = it->first;
        bus.feed = connect(bus.connection.data(), &CConnection::framesTimed, this,
            [this, name](const QList<TimedFrame>& frames) { OnFrames(name, frames); });
    }
}

void SocketcandServer::Unfeed(Bus& bus)
{
    // Without a reader the connection stops gathering frames for the signal.
    disconnect(bus.feed);
    // StartReading tests this handle, so an empty one lets the next reader connect again.
    bus.feed = {};
}

std::vector<SocketcandServer::SendResult> SocketcandServer::Send(
    BridgeSession* session, const std::vector<CanFrame>& frames)
{
    // One result per frame, in order, starting as NoBus so the early return needs no filling.
    std::vector<SendResult> results(frames.size(), SendResult::NoBus);
    const auto it = m_buses.find(session->Bus());
    if (it == m_buses.end() || !it->second.connection)
        return results;
    CConnection& link = *it->second.connection;
    if (link.LinkUp() == 0) {
        std::fill(results.begin(), results.end(), SendResult::LinkDown);
        return results;
    }
    // Frames the link's send queue has no room for are refused to the client, not queued: a client
    // that sends faster than the converter takes learns it at once.
    const size_t fit = std::min(frames.size(), link.SendRoomRecords());
    // With 5 frames and room for 3, the first three become Sent and the last two QueueFull. A
    // client can thus tell that what went out is an unbroken front part.
    std::fill(results.begin(), results.begin() + ptrdiff_t(fit), SendResult::Sent);
    std::fill(results.begin() + ptrdiff_t(fit), results.end(), SendResult::QueueFull);
    if (fit == 0)
        return results;
    // The link counts the frames and hands them to framesTimed before SendFrames returns; the
    // sender is not sent its own frames back (an echoing converter returns them as received ones).
    m_sender = session;
    link.SendFrames(std::vector<CanFrame>(frames.begin(), frames.begin() + ptrdiff_t(fit)));
    m_sender = nullptr;
    return results;
}

// Runs for each batch of a bus with readers, including from inside Send while m_sender is set.
void SocketcandServer::OnFrames(const QString& name, const QList<TimedFrame>& frames)
{
    const auto it = m_buses.find(name);
    if (it == m_buses.end() || !it->second.connection)
        return;
    Bus& bus = it->second;
    const LinkClock& clock = bus.connection->Clock();
    // Each line is formatted once for all readers.
    m_lines.resize(size_t(frames.size()) * kFrameLineMax);
    m_otherLines.resize(m_sender ? m_lines.size() : 0);
    size_t length = 0;
    size_t otherLength = 0;
    uint32_t others = 0;
    for (const TimedFrame& t : frames) {
        const size_t n = FormatFrameLine(t.frame, clock.ToWallUs(t.timeUs), m_lines.data() + length);
        // A batch counted during a send can hold received frames as well, and those must still
        // reach the sender.
        if (m_sender && !t.frame.bSend) {
            std::copy_n(m_lines.data() + length, n, m_otherLines.data() + otherLength);
            otherLength += n;
            ++others;
        }
        length += n;
    }
    // A reader that cannot keep up is removed from bus.readers during the loop. The copied
    // pointers stay valid because ended sessions are deleted later.
    const std::vector<BridgeSession*> readers = bus.readers;
    for (BridgeSession* s : readers) {
        // A sender with nothing but its own frames in the batch is skipped and counts as served.
        const bool ok = s == m_sender ? otherLength == 0 || s->QueueFrames(m_otherLines.data(), otherLength, others)
                                      : s->QueueFrames(m_lines.data(), length, uint32_t(frames.size()));
        if (!ok && bus.connection) {
            bus.connection->AddEvent(QT_TRANSLATE_NOOP("CConnection", "桥接客户端读得太慢，已断开"),
                tr("%1，丢弃 %2 帧").arg(s->Peer()).arg(s->DroppedFrames()));
        }
    }
}
