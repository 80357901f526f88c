#pragma once
// The simulator's peer: one TCP server (any number of clients), one TCP client or one UDP socket,
// with echo, paced generation, sequence checking, printed frames and rate lines. Every link (a TCP
// connection, or the UDP socket) generates its own numbered stream starting at 0.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "verify/SequenceTracker.h"
#include "channel/RecordAssembler.h"
#include "verify/FramePattern.h"
#include "SimOptions.h"
#include "RecordFaults.h"

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

class SimPeer : public QObject {
    Q_OBJECT
public:
    explicit SimPeer(const SimOptions& options, QObject* parent = nullptr);
    ~SimPeer() override;

    // Opens the mode's socket. False when a local port cannot be bound (the reason is on stderr).
    bool Start();
    // Ends the run: stops generating, closes TCP links gracefully (pending bytes are written and the
    // peer's last bytes still read), prints the summary and emits finished(exitCode).
    void Shutdown(int exitCode);

    struct Totals {
        uint64_t sent = 0;
        uint64_t received = 0;
        uint64_t badBytes = 0;
        uint64_t lost = 0;
        uint64_t reordered = 0;
        uint64_t duplicated = 0;
        uint64_t corrupt = 0;
    };
    Totals CurrentTotals() const;

Q_SIGNALS:
    void finished(int exitCode);

private:
    struct Generation {
        bool started = false;
        bool done = false;
        QElapsedTimer clock;
        uint64_t generated = 0;
    };
    struct Link {
        QTcpSocket* socket = nullptr;  // null for the UDP link
        QString peerText;
        RecordAssembler stream;  // TCP is a stream: records are reassembled across reads
        SequenceTracker tracker;
        Generation generation;
        bool closing = false;     // the run is ending: no more writes
        bool halfClosed = false;  // our direction of the stream has been ended
        std::unique_ptr<RecordFaults> faults;  // of what this link's records are echoed or forwarded as
    };
    // Bytes to be written later (--delay), to a TCP link or a UDP endpoint.
    struct Delayed {
        int64_t dueUs = 0;
        QTcpSocket* socket = nullptr;
        QHostAddress address;
        quint16 port = 0;
        QByteArray bytes;
    };

    // TCP server and client.
    void OnNewConnection();
    void ConnectOnce();
    void OnClientConnected();
    void OnClientError();
    void OnConnectTimeLimit();
    Link* AddTcpLink(QTcpSocket* socket);
    bool EchoMustWait(const Link* link) const;
    void OnTcpReadyRead(Link* link);
    void OnTcpDisconnected(Link* link);
    void RemoveLink(Link* link);
    void HalfCloseWhenWritten(Link* link);

    // UDP.
    void OnUdpReadyRead();
    SequenceTracker& UdpTracker(const QHostAddress& address, quint16 port);

    // Echo, forwarding and their faults.
    int64_t NowUs() const { return m_monotonic.nsecsElapsed() / 1000; }
    void PassOn(Link* link, const uint8_t* records, size_t length, QByteArray& out);
    void WriteTcp(QTcpSocket* socket, const QByteArray& bytes);
    void WriteUdp(const QByteArray& bytes, const QHostAddress& address, quint16 port);
    void SendOnTcp(Link* from, const QByteArray& out);
    void SendOnUdp(const QByteArray& out, const QHostAddress& sender, quint16 senderPort);
    void OnFaultTick();

    // Common.
    void HandleRecord(SequenceTracker& tracker, const uint8_t* record);
    void StartGeneration(Generation& generation);
    void OnGenerateTick();
    uint64_t DueFrames(const Generation& generation) const;
    void CheckFinished();
    void PrintRate();
    void FinishShutdown();
    void EmitLine(const QByteArray& line, bool flush);

    SimOptions m_options;
    FrameGenerator m_generator;
    uint64_t m_generationLimit = 0;  // frames per link; 0: no limit
    int m_maxBatch = 0;

    QTcpServer* m_server = nullptr;
    QUdpSocket* m_udp = nullptr;
    std::vector<std::unique_ptr<Link>> m_links;
    std::unique_ptr<Link> m_udpLink;  // generation state of the UDP socket
    std::map<std::pair<quint32, quint16>, SequenceTracker> m_udpTrackers;
    QHostAddress m_lastUdpSender;  // where a record held back for a swap is echoed
    quint16 m_lastUdpSenderPort = 0;
    QHostAddress m_udpTarget;
    quint16 m_udpTargetPort = 0;
    bool m_udpHasTarget = false;

    // TCP client.
    QTcpSocket* m_connecting = nullptr;
    QTimer m_connectLimitTimer;
    QTimer m_retryTimer;
    bool m_saidWaiting = false;

    QElapsedTimer m_monotonic;
    std::deque<Delayed> m_delayed;  // in due order: every entry waits the same delay
    QTimer m_faultTimer;            // writes delayed bytes, releases records held for a swap
    QTimer m_generateTimer;
    QTimer m_statsTimer;
    QTimer m_lingerTimer;
    QTimer m_runTimer;
    QTimer m_drainTimer;
    bool m_everLinked = false;
    bool m_shuttingDown = false;
    bool m_finished = false;
    int m_exitCode = 0;

    Totals m_totals;          // sent, received, bad bytes, corrupt; checks of links already gone
    uint64_t m_lastStatsReceived = 0;
    uint64_t m_lastStatsSent = 0;
    QElapsedTimer m_statsClock;
    std::vector<uint8_t> m_scratch;  // records of one write
    std::vector<char> m_readBuffer;
    QByteArray m_printBuffer;
};
