#pragma once
// The socketcand bridge: a TCP server that serves connection windows' links as socketcand buses in
// raw mode. Every frame a window sends or receives goes to each client that opened its bus; a
// client's "send" goes out on the link as the window's own sends do. Frames come from the
// connection's framesTimed as they are counted, and a client that cannot keep up is dropped (its
// window's link events say so): the link never waits for a client.
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "channel/CConnection.h"

class BridgeSession;
class DescriptorServer;

// An IPv4 address in dotted-quad form ("127.0.0.1"); anything else, short forms such as "1.2.3"
// (which the system would read as 1.2.0.3) included, gives false.
bool ParseBridgeAddress(const QString& text, QHostAddress* address);

// The bus name of a window: its name without ".show" ("demo_1.show" -> "demo_1").
QString BridgeBusName(const QString& windowName);

class SocketcandServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 29536;

    explicit SocketcandServer(QObject* parent = nullptr);
    ~SocketcandServer() override;

    // Starts listening (port 0: the system picks one); false with the reason when it cannot.
    // A server that listens already is closed first.
    bool Listen(const QHostAddress& address, quint16 port, QString* error);
    // Stops listening and ends every client.
    void Close();
    bool IsListening() const;
    QHostAddress Address() const;
    quint16 Port() const;

    // Serves a connection as the bus `name` (a window's name without ".show"). A bus of that name
    // already served is replaced, its clients ended. The bus goes when the connection is destroyed.
    void AddBus(const QString& name, CConnection* connection);
    // Ends the bus and its clients' connections.
    void RemoveBus(const QString& name);
    QStringList BusNames() const;
    int ClientCount() const { return int(m_sessions.size()); }

    // --- for BridgeSession ----------------------------------------------------------------
    bool HasBus(const QString& name) const { return m_buses.count(name) != 0; }
    // The session receives the bus's frames from now on.
    void StartReading(BridgeSession* session);
    enum class SendResult { Sent, LinkDown, QueueFull, NoBus };
    // Hands the frames to the bus's link; each gets its result (all sent, or the first ones).
    std::vector<SendResult> Send(BridgeSession* session, const std::vector<CanFrame>& frames);

Q_SIGNALS:
    void clientCountChanged(int count);

private:
    struct Bus {
        QPointer<CConnection> connection;
        std::vector<BridgeSession*> readers;
        QMetaObject::Connection feed; // framesTimed, while someone reads
        QMetaObject::Connection gone; // the connection's destruction
    };

    void OnNewConnection();
    void OnSessionEnded(BridgeSession* session);
    void OnFrames(const QString& name, const QList<TimedFrame>& frames);
    void Unfeed(Bus& bus);
    void EndClientsOf(const QString& name);

    DescriptorServer* m_listener;
    std::map<QString, Bus> m_buses;
    std::vector<BridgeSession*> m_sessions;
    BridgeSession* m_sender = nullptr; // whose sends the link is counting now
    std::vector<char> m_lines; // frame lines of one batch, for every reader
    std::vector<char> m_otherLines; // the same without the sending client's own frames
};
