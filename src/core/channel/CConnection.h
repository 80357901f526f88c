#pragma once
// One connection window's link, without any widget: the parameter record, the socket endpoint, the
// send buffer, periodic sending, reconnection, counters, the frame rows and the logger. The window
// (CBrelvoDlg) feeds it the controls' values and mirrors its command states onto the buttons.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "channel/CanFrame.h"
#include "channel/ConnectionStatus.h"
#include "channel/FrameRowStore.h"
#include "channel/FramingDiagnostics.h"
#include "persist/SaveData.h"
#include "sendlist/DeadlineTimer.h"
#include "signals/SignalStore.h"
#include "trace/LinkEventLog.h"
#include "trace/BusLoad.h"
#include "trace/IdStatistics.h"
#include "trace/LinkClock.h"

class CLoggerEntity;
class CMySocket;
class ILogger;

// Enabled state of the four link commands and the AutoSend label.
struct CommandStates {
    bool start = true;
    bool stop = false;
    bool sendOnce = false;
    bool autoSend = false;
    QString autoSendLabel = QStringLiteral(QT_TRANSLATE_NOOP("CConnection", "自动发送"));
    bool operator==(const CommandStates&) const = default;
};

class CConnection : public QObject {
    Q_OBJECT
public:
    static constexpr uint8_t kOn = 170;  // running flags that mean "on"
    // Bytes one read event decodes at most (about 1,260 records; a UDP read goes on to the end of
    // the datagram it began). Many busy links are all ready in the same pass of the event loop;
    // without a bound, a pass after a moment without the processor would decode every socket's
    // whole backlog before a timer, a repaint or the user's input got its turn. The rest is read
    // in the next pass.
    static constexpr size_t kReceiveBytesPerEvent = 16 * 1024;

    explicit CConnection(QObject* parent = nullptr);
    ~CConnection() override;

    SaveData m_SaveData;  // the window's parameters; the window and its dialogs edit it in place

    // --- set-up by the window -------------------------------------------------------------
    void SetName(const std::string& name);  // window name with ".show"; status row and log file
    const std::string& Name() const { return m_strName; }
    // Window initialisation: commits the send fields from the texts, stops the link state,
    // zeroes the counters and reports "断开". The window sets the hex mode, auto-increment and
    // period from the record (the setters below) before it calls this.
    void Initialise(const QString& idText, const QString& dataText);

    // Control values pushed by the window. The three plain setters change only the member: the
    // window copies them into the record and marks the send fields dirty in its own handlers.
    void SetIdText(const QString& text);    // identifier edit changed: strFrameId, dirty
    void SetDataText(const QString& text);  // data edit changed: strFrameData, dirty
    void SetHexSend(bool on);               // check box "十六进制发送"
    void SetIdAutoInc(bool on);             // check box "帧ID自动增加"
    void SetPeriod(int periodMs);           // period edit (m_nPeriod)
    void MarkSendDirty() { m_bySendDirty = kOn; }
    bool HexSend() const { return m_bHexSend; }
    int Period() const { return m_nPeriod; }

    // Logging of received frames ("保存接收数据"). folder: the project file's folder (UTF-8).
    void StartLogging(const std::string& folder);
    void StopLogging();
    ILogger* Logger() const { return m_pLogger.get(); }

    // --- the link's operations ------------------------------------------------------------
    void StartLink();
    void StopLink();
    void SendOnce();
    // Sends frames as they are given (identifier, type, format, data; a replayed trace): each is
    // encoded and written like SendOnce's records, and those that went out are listed and counted
    // as sent. False, and nothing listed, while the link is down.
    bool SendFrames(const std::vector<CanFrame>& frames);
    void StartAutoSend();
    void StopAutoSend();
    void ToggleAutoSend();  // the AutoSend button: start when off, stop when on
    void ClearFrameList();
    void SetSendPeriod(int periodMs);  // batch Quick Set: also AutoSendTime, dirty, periodChanged, modified
    // Hands the send buffer to the socket and returns how many of its records were taken. A TCP
    // send takes only the records that fit the bounded send queue (CMySocket::kSendQueueBytes);
    // a UDP send goes out in datagrams of at most kMaxDatagramRecords records. Without a link
    // nothing is sent and every record counts as taken, since nothing waits.
    size_t TransmitSendBuffer();
    // Records a send can hand to the link now: what the bounded TCP send queue has room for,
    // unbounded (SIZE_MAX) on UDP, 0 while the link is down.
    size_t SendRoomRecords() const;
    // With AutoConnect on, a TcpClient whose connection ended starts again after the reconnect
    // delay; Stop stays enabled meanwhile, so the wait can be cancelled.
    void ScheduleReconnect(int errorCode);
    void ReportStatus();

    // --- codec steps ----------------------------------------------------------------------
    void CommitSendFields(const QString& idText, const QString& dataText);
    // Encodes the send fields into the send buffer; its frames are listed and counted by the send
    // once it knows which of them went out.
    void BuildSendBuffer();
    // A buffer of whole records (a UDP datagram, or records reassembled from a TCP stream); a
    // length that is not a multiple of 13 drops the whole buffer. Its frames get timeUs, the time
    // the kernel received the bytes that completed them (now, without one).
    void DecodeReceived(const uint8_t* bytes, int length);
    void DecodeReceived(const uint8_t* bytes, int length, int64_t timeUs);
    // Counts, stores, logs and times one frame (at timeUs of the link clock; now, without one).
    void AppendFrameRow(const CanFrame& frame);
    void AppendFrameRow(const CanFrame& frame, int64_t timeUs);

    // --- time and statistics --------------------------------------------------------------
    // The link clock: restarted when the link is started (not by a reconnect or a retry).
    const LinkClock& Clock() const { return m_clock; }
    // Every frame sent or received, per direction and identifier; rates renewed once a second.
    const IdStatistics& Statistics() const { return m_stats; }
    // Bit rate of the CAN bus behind the converter (bits/s), for the bus load.
    void SetBusBitRate(int bitsPerSecond);
    int BusBitRate() const { return m_busBitRate; }
    // Renews rates and bus load now if a second has passed (a timer does it every second).
    void AdvanceStatistics();

    // --- signals --------------------------------------------------------------------------
    // The signal databases every frame sent or received is decoded with, once, as it is counted
    // (nullptr or none loaded: frames are not decoded). The signal store starts afresh.
    void SetDatabases(std::shared_ptr<const SignalDatabases> databases);
    // The decoded signals, for the views; cleared with the frame list.
    const SignalStore& Signals() const { return m_signals; }
    // The same, for plots to choose the signals whose values it keeps over time.
    SignalStore& PlotStore() { return m_signals; }

    // --- state ----------------------------------------------------------------------------
    const CommandStates& Commands() const { return m_commands; }
    const ConnectionStatus& Status() const { return m_status; }
    // The remote address of the record in dotted form (a TcpServer's: its client's, once one came).
    QString RemoteIpText() const;
    const FrameRowStore& Rows() const { return m_rows; }
    uint8_t LinkUp() const { return m_byLinkUp; }
    uint16_t AutoSendFlag() const { return m_wAutoSend; }
    int32_t RowCount() const { return m_nRowCount; }
    // Frames sent and received since the link's counters were last cleared; 64 bits, so a long
    // run at a high rate never wraps them.
    int64_t SendCount() const { return m_nSendCount; }
    int64_t RecvCount() const { return m_nRecvCount; }
    const std::vector<uint8_t>& SendBuffer() const { return m_bySendBuf; }
    // State text while sent frames are dropped because the peer does not take what waits.
    static constexpr const char* kSendQueueFullState = QT_TRANSLATE_NOOP("CConnection", "发送缓冲区已满，帧未发送");
    QString IdText() const { return m_idText; }
    QString DataText() const { return m_dataText; }
    uint32_t SendDirty() const { return m_bySendDirty; }
    bool IsLogging() const { return m_logging; }
    // Every state change of the link with its time and, for a failure, the system's reason.
    const LinkEventLog& Events() const { return m_events; }
    // Adds an event that is no state change of the link (a bridge client was dropped): `text`
    // is marked for translation under "CConnection", like the states.
    void AddEvent(const char* text, const QString& detail) { RecordEvent(text, detail); }

    // The sockets, for inspection: m_pSocket (listening, connecting/connected or UDP) and m_pClient
    // (a TcpServer's accepted client).
    const CMySocket& Socket() const { return *m_pSocket; }
    const CMySocket& Client() const { return *m_pClient; }
    // Port the link is bound to (TcpServer and UDP; LocalPort 0 lets the system choose), 0 if none.
    uint16_t BoundPort() const;
    // Bytes of an incomplete record waiting for the rest of a TCP stream.
    size_t PendingReceiveBytes() const;
    // Framing of everything received since the connection was made (or cleared).
    const FramingDiagnostics& Diagnostics() const { return m_diagnostics; }
    void ClearDiagnostics() { m_diagnostics = FramingDiagnostics {}; }
    // Interval periodic sending runs at (the last one started): the period, or the 10 ms timer
    // minimum for a period of 0.
    int AutoSendIntervalMs() const { return m_autoSendIntervalMs; }
    // Time left until the next periodic send, -1 while periodic sending is off.
    int AutoSendRemainingMs() const;

    // Delays of the reconnect (timer 2) and of the retry after a failed connect; tests shorten them.
    void SetReconnectDelays(int reconnectMs, int retryMs);

    // --- called by CMySocket --------------------------------------------------------------
    void OnSocketReceive(CMySocket* socket, int errorCode);
    void OnSocketAccept(CMySocket* socket, int errorCode);
    void OnSocketConnect(CMySocket* socket, int errorCode);
    void OnSocketClose(CMySocket* socket, int errorCode);

Q_SIGNALS:
    // Synchronous status report (connect with Qt::DirectConnection); copy what you keep. State
    // changes are reported at once; changed counts once per socket read and once per send, with
    // the counts of all its frames, before rowsAppended.
    void statusReported(const ConnectionStatus& status);
    void commandStatesChanged(const CommandStates& states);
    // One or more rows were added (the store may have restarted meanwhile); at most once per
    // socket read and once per send, not once per frame.
    void rowsAppended();
    void rowsReset();     // the list was cleared
    void identifierTextChanged(const QString& text);  // auto-increment wrote the identifier
    void documentModified();                          // a batch change the document must save
    void periodChanged(int periodMs);                 // SetSendPeriod changed the period
    void linkEventAdded(const LinkEvent& event);      // a state change went into Events()
    // The frames sent or received since the last emission, with their times, in counting order;
    // at most once per socket read and once per send, just before rowsAppended. Frames are only
    // gathered while something is connected.
    void framesTimed(const QList<TimedFrame>& frames);
    // Rates and bus load were renewed (about once a second).
    void statisticsAdvanced();

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    // Link members (m_pSocket, m_pClient, m_byLinkUp, m_wAutoSend, m_bySendDirty, m_nPeriod, the
    // counters, the status record, timers 1 and 2, the send buffer, the rows, the logger).
    // The implementer may add or change private members; the public interface above is what the
    // window and the application code against.
    std::unique_ptr<CMySocket> m_pSocket;
    std::unique_ptr<CMySocket> m_pClient;
    uint8_t m_byLinkUp = 0;
    uint16_t m_wAutoSend = 0;
    uint32_t m_bySendDirty = 0;
    int32_t m_nPeriod = 0;
    int32_t m_nRowCount = 0;
    int64_t m_nSendCount = 0;
    int64_t m_nRecvCount = 0;
    bool m_bHexSend = false;
    bool m_bIdAutoInc = false;
    std::string m_strName;
    QString m_idText;
    QString m_dataText;
    ConnectionStatus m_status;
    CommandStates m_commands;
    FrameRowStore m_rows;
    std::vector<uint8_t> m_bySendBuf;
    std::vector<uint8_t> m_framesBuf;  // records of SendFrames
    std::vector<CanFrame> m_sendFrames; // the frames of m_bySendBuf, in order
    std::string m_stateBeforeFull; // the state the link returns to once sends fit again
    std::unique_ptr<ILogger> m_pLogger;
    // Timer 1, on deadlines of the monotonic clock to the microsecond: periods of a few
    // milliseconds keep their rate, which a timer of whole milliseconds from now would not.
    DeadlineTimer m_autoSendTimer;
    int m_autoSendIntervalMs = 0;
    int64_t m_nextAutoSendUs = 0; // the deadline armed
    QTimer m_reconnectTimer;  // timer 2
    QTimer m_connectRetryTimer;  // restart after a failed connect
    int m_reconnectDelayMs = 5000;
    int m_connectRetryDelayMs = 1000;

    uint8_t m_runningMode = 0;  // NetWorkMode of the last StartLink: the socket kinds now open
    bool m_logging = false;
    LinkClock m_clock;
    bool m_clockRunning = false;  // started by the user; reconnects keep it going
    IdStatistics m_stats;
    SignalStore m_signals;
    QTimer m_statsTimer;
    int m_busBitRate = BusLoad::kDefaultBitRate;
    bool m_framesTimedWanted = false;  // something is connected to framesTimed
    bool m_framesTimedRecheck = false;  // something was disconnected: ask again with the next frame
    QList<TimedFrame> m_timedBatch;
    int m_batchDepth = 0;        // rows are announced once per read or send
    bool m_statusPending = false; // counts changed since the last status report
    bool m_rowsPending = false;
    std::vector<uint8_t> m_readBuf;
    FramingDiagnostics m_diagnostics;
    // While received frames are logged, a TCP stream is read no faster than the log queue takes
    // lines (the bytes wait in the socket), unless the writer stalls for long.
    CLoggerEntity* m_logQueue = nullptr;  // the logger, for its queue length
    QTimer m_resumeReadTimer;
    QElapsedTimer m_logStall;
    // Log lines of received frames not yet handed to the logger: their texts one after another
    // in the first m_logBytes bytes of a buffer that only grows, and where each ends.
    std::vector<char> m_logTexts;
    size_t m_logBytes = 0;
    std::vector<uint32_t> m_logEnds;
    LinkEventLog m_events;

    friend class RowBatch;
    void SetCommands(const CommandStates& states);
    // The status text of a state change; the change goes into the event list with `detail`.
    void SetState(const char* text, const QString& detail = QString());
    void RecordEvent(const char* text, const QString& detail);
    void OnAutoSendTick();
    void OnReconnectTick();
    // Writes whole records: UDP in datagrams of at most kMaxDatagramRecords, TCP as far as the
    // bounded send queue has room. Returns the number of records that went out.
    size_t WriteRecords(const uint8_t* data, size_t records);
    void CancelPendingStart();
    void NoteSendQueue(bool full);
    void ReceiveStream(CMySocket* socket);
    size_t StreamReadRoom(const CMySocket* socket);
    void ResumeStreamRead();
    void ReceiveDatagrams(CMySocket* socket);
    // Link time of a read's bytes from the kernel's receive stamp (KernelTime); a read without one
    // has the time of the read and is counted.
    int64_t ReceivedAtUs(int64_t stampNs);
    void NoteStreamEnd(const CMySocket& socket);
    void FlushRows();
    void FlushLogLines();
    void RestartClock();
};
