#include "channel/CConnection.h"

#include <QDateTime>
#include <QHostAddress>
#include <QMetaMethod>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <cmath>

#include "channel/CMySocket.h"
#include "channel/CanCodec.h"
#include "channel/FrameText.h"
#include "channel/KernelTime.h"
#include "channel/StreamSocket.h"
#include "log/CLoggerEntity.h"

namespace {

constexpr int kTimerMinimumMs = 10;   // a period of 0 runs at this (the system timer minimum)
constexpr size_t kReadChunk = 65536;  // one read of a TCP stream, or the largest UDP datagram

// The row number wraps like the 32-bit value it is instead of overflowing.
int32_t Next(int32_t value)
{
    return int32_t(uint32_t(value) + 1u);
}

// Log lines a stream read may add at most before the reader waits for the writer, and how long
// it waits before it reads on regardless (then the writer's own bound drops lines, as for a disk
// that stalls).
constexpr size_t kLogQueueBound = CLoggerEntity::kMaxQueuedItems;
constexpr size_t kMinReadFrames = 128;
constexpr int kMaxLogStallMs = 250;

}  // namespace

// Rows appended while one of these lives are announced once, when the outermost one ends.
class RowBatch {
public:
    explicit RowBatch(CConnection& c) : m_c(c) { ++m_c.m_batchDepth; }
    ~RowBatch()
    {
        if (--m_c.m_batchDepth == 0)
            m_c.FlushRows();
    }

private:
    CConnection& m_c;
};

CConnection::CConnection(QObject* parent)
    : QObject(parent),
      m_pSocket(std::make_unique<CMySocket>(this)),
      m_pClient(std::make_unique<CMySocket>(this)),
      m_readBuf(kReadChunk)
{
    // Before any link starts, so that its first frames come with their arrival times too.
    KernelTime::StartStamping();
    auto logger = std::make_unique<CLoggerEntity>();
    m_logQueue = logger.get();
    m_pLogger = std::move(logger);
    m_resumeReadTimer.setSingleShot(true);
    connect(&m_resumeReadTimer, &QTimer::timeout, this, &CConnection::ResumeStreamRead);
    InitSaveData(m_SaveData);
    m_status.pOwner = this;
    connect(&m_autoSendTimer, &DeadlineTimer::timeout, this, &CConnection::OnAutoSendTick);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &CConnection::OnReconnectTick);
    m_connectRetryTimer.setSingleShot(true);
    connect(&m_connectRetryTimer, &QTimer::timeout, this, &CConnection::StartLink);
    m_rows.BeginTimeBase(m_clock.WallStartUs());
    m_signals.SetTimeBase(m_clock.WallStartUs());
    m_stats.Advance(m_clock.NowUs());  // opens the first rate window
    m_statsTimer.setInterval(int(IdStatistics::kRateWindowUs / 1000));
    connect(&m_statsTimer, &QTimer::timeout, this, &CConnection::AdvanceStatistics);
    m_statsTimer.start();
}

CConnection::~CConnection()
{
    m_autoSendTimer.Cancel();
    m_reconnectTimer.stop();
    m_connectRetryTimer.stop();
    m_resumeReadTimer.stop();
    m_statsTimer.stop();
    // Open sockets close without any report.
    m_pClient.reset();
    m_pSocket.reset();
    if (m_logging)
        m_pLogger->Stop();
}

// --- set-up ---------------------------------------------------------------------------------

void CConnection::SetName(const std::string& name)
{
    m_strName = name;
    m_status.strName = name;
}

void CConnection::Initialise(const QString& idText, const QString& dataText)
{
    CommitSendFields(idText, dataText);
    m_bySendDirty = 0;
    m_byLinkUp = 0;
    m_wAutoSend = 0;
    SetCommands(CommandStates {});
    m_nRecvCount = m_nSendCount = m_nRowCount = 0;
    m_status.nRecvCount = m_status.nSendCount = 0;
    m_status.strName = m_strName;
    ReportStatus();
}

void CConnection::SetIdText(const QString& text)
{
    m_idText = text;
    m_SaveData.m_FrameCtrlData.strFrameId = text.toStdString();
    m_bySendDirty = kOn;
}

void CConnection::SetDataText(const QString& text)
{
    m_dataText = text;
    m_SaveData.m_FrameCtrlData.strFrameData = text.toStdString();
    m_bySendDirty = kOn;
}

void CConnection::SetHexSend(bool on)
{
    m_bHexSend = on;
}

void CConnection::SetIdAutoInc(bool on)
{
    m_bIdAutoInc = on;
}

void CConnection::SetPeriod(int periodMs)
{
    m_nPeriod = periodMs;
}

void CConnection::StartLogging(const std::string& folder)
{
    FlushLogLines();
    if (m_logging)
        m_pLogger->Stop();
    m_pLogger->Start(nullptr, 0, m_strName.c_str(), folder.c_str());
    m_logging = true;
}

void CConnection::StopLogging()
{
    FlushLogLines();
    m_pLogger->Stop();
    m_logging = false;
}

void CConnection::SetReconnectDelays(int reconnectMs, int retryMs)
{
    m_reconnectDelayMs = reconnectMs;
    m_connectRetryDelayMs = retryMs;
}

// --- the link -------------------------------------------------------------------------------

QString CConnection::RemoteIpText() const
{
    const uint8_t* ip = m_SaveData.m_CommuCtrlData.RemoteIp;
    return QString::asprintf("%d.%d.%d.%d", ip[0], ip[1], ip[2], ip[3]);
}

void CConnection::SetCommands(const CommandStates& states)
{
    if (states == m_commands)
        return;
    m_commands = states;
    Q_EMIT commandStatesChanged(m_commands);
}

void CConnection::SetState(const char* text, const QString& detail)
{
    m_status.strState = text;
    RecordEvent(text, detail);
}

void CConnection::RecordEvent(const char* text, const QString& detail)
{
    LinkEvent event {QDateTime::currentMSecsSinceEpoch(), QString::fromUtf8(text), detail};
    m_events.Add(event);
    Q_EMIT linkEventAdded(event);
}

void CConnection::CancelPendingStart()
{
    m_reconnectTimer.stop();
    m_connectRetryTimer.stop();
}

void CConnection::StartLink()
{
    if (!m_commands.start)
        return;
    CancelPendingStart(); // a start now replaces one that was waiting
    // A start by the user begins a new time base; a reconnect or a retry goes on with the clock.
    if (!m_clockRunning)
        RestartClock();
    CommandStates cmd = m_commands;
    cmd.start = false;
    SetCommands(cmd);

    const CommuCtrlData& commu = m_SaveData.m_CommuCtrlData;
    m_runningMode = commu.NetWorkMode;
    switch (commu.NetWorkMode) {
    case kTcpServer:
        m_status.nLocalPort = commu.LocalPort;
        if (m_pSocket->CreateTcpServer(commu.LocalPort)) {
            m_pSocket->m_byMode = kTcpServer;
            m_byLinkUp = 0;
            cmd.stop = true;
            SetState(QT_TRANSLATE_NOOP("CConnection", "等待客户端连接..."));
        } else {
            m_pSocket->Close();
            cmd.start = true;
            SetState(QT_TRANSLATE_NOOP("CConnection", "启动服务器失败"), m_pSocket->ErrorText());
        }
        SetCommands(cmd);
        ReportStatus();
        break;

    case kTcpClient:
        SetState(QT_TRANSLATE_NOOP("CConnection", "正在创建客户端"));
        ReportStatus();
        if (!m_pSocket->CreateTcpClient() || !m_pSocket->SetKeepAlive()) {
            m_pSocket->Close();
            cmd.start = true;
            SetCommands(cmd);
            SetState(QT_TRANSLATE_NOOP("CConnection", "创建客户端失败"), m_pSocket->ErrorText());
            ReportStatus();
            m_clockRunning = false;
            return;
        }
        m_pSocket->m_byMode = kTcpClient;
        m_status.strRemoteIp = RemoteIpText().toStdString();
        m_status.nRemotePort = commu.RemotePort;
        m_pSocket->Connect(QHostAddress(RemoteIpText()), commu.RemotePort);
        SetState(QT_TRANSLATE_NOOP("CConnection", "正在连接服务器..."));
        ReportStatus();
        break;

    case kUdp:
        SetState(QT_TRANSLATE_NOOP("CConnection", "就绪"));
        m_status.nLocalPort = commu.LocalPort;
        // A UDP link has no connection; its remote end is where it sends to.
        m_status.strRemoteIp = RemoteIpText().toStdString();
        m_status.nRemotePort = commu.RemotePort;
        ReportStatus();
        m_pClient->Close();
        if (m_pSocket->CreateUdp(commu.LocalPort)) {
            m_pSocket->m_byMode = kUdp;
            m_byLinkUp = 1;
            cmd.stop = cmd.sendOnce = cmd.autoSend = true;
            SetState(QT_TRANSLATE_NOOP("CConnection", "UDP已启动"));
        } else {
            m_pSocket->Close();
            cmd.start = true;
            SetState(QT_TRANSLATE_NOOP("CConnection", "创建UDP连接失败"), m_pSocket->ErrorText());
        }
        SetCommands(cmd);
        ReportStatus();
        break;

    default:
        break;  // an unknown mode: Start stays disabled
    }
    if (m_commands.start)
        m_clockRunning = false;  // the start failed: the next one is the user's again
}

void CConnection::RestartClock()
{
    const int64_t elapsed = m_clock.NowUs();
    m_clock.Start();
    // Times kept per identifier move into the new clock's scale, so a period across the restart
    // is the time that really passed; the rows keep their own time base.
    m_stats.ShiftTimes(-elapsed);
    m_rows.BeginTimeBase(m_clock.WallStartUs());
    m_signals.SetTimeBase(m_clock.WallStartUs());
    m_clockRunning = true;
}

void CConnection::StopLink()
{
    // Stop means the link stays down until the next Start: a reconnect or a retry that waits is
    // cancelled, and so is a connect under way.
    CancelPendingStart();
    m_clockRunning = false;
    CommandStates cmd = m_commands;
    NoteStreamEnd(*m_pClient);
    NoteStreamEnd(*m_pSocket);
    if (m_byLinkUp != 0) {
        if (m_runningMode == kTcpServer)
            m_pClient->Close();
        m_pSocket->Close();
        m_byLinkUp = 0;
        cmd.stop = cmd.sendOnce = cmd.autoSend = false;
        cmd.start = true;
    } else if (m_runningMode == kTcpServer) {
        m_pSocket->Close();
        cmd.start = true;
        cmd.stop = false;
    } else if (m_runningMode == kTcpClient) {
        m_pSocket->Close();
        cmd.start = true;
        cmd.stop = false;
    }
    if (m_wAutoSend != 0) {
        m_autoSendTimer.Cancel();
        m_wAutoSend = 0;
        cmd.autoSendLabel = QStringLiteral(QT_TRANSLATE_NOOP("CConnection", "自动发送"));
    }
    SetCommands(cmd);
    SetState(QT_TRANSLATE_NOOP("CConnection", "连接关闭"));
    ReportStatus();
}

void CConnection::SendOnce()
{
    if (m_bySendDirty != 0) {
        CommitSendFields(m_idText, m_dataText);
        m_bySendDirty = 0;
    }
    RowBatch batch(*this);
    BuildSendBuffer();
    // Every frame of a send has the moment the write began: the peer's kernel may receive the
    // first bytes before the write call returns.
    const int64_t writeUs = m_clock.NowUs();
    const size_t sent = TransmitSendBuffer();
    // Only frames that went out are listed and counted as sent.
    for (size_t k = 0; k < sent; ++k) {
        CanFrame frame = m_sendFrames[k];
        frame.nIndex = m_nRowCount;
        AppendFrameRow(frame, writeUs);
    }
    if (m_byLinkUp != 0 && !m_pSocket->IsUdp())
        NoteSendQueue(sent < m_sendFrames.size());
}

size_t CConnection::TransmitSendBuffer()
{
    const size_t records = m_bySendBuf.size() / kRecordSize;
    if (m_byLinkUp == 0)
        return records;
    return WriteRecords(m_bySendBuf.data(), records);
}

size_t CConnection::SendRoomRecords() const
{
    if (m_byLinkUp == 0)
        return 0;
    if (m_pSocket->IsUdp())
        return SIZE_MAX;
    const CMySocket& stream = m_pSocket->m_byMode == kTcpServer ? *m_pClient : *m_pSocket;
    return stream.SendRoom() / kRecordSize;
}

bool CConnection::SendFrames(const std::vector<CanFrame>& frames)
{
    if (m_byLinkUp == 0)
        return false;
    if (frames.empty())
        return true;
    RowBatch batch(*this);
    m_framesBuf.resize(frames.size() * kRecordSize);
    for (size_t i = 0; i < frames.size(); ++i)
        EncodeRecord(frames[i], m_framesBuf.data() + i * kRecordSize);
    // Like SendOnce: the frames have the moment the write began, and only those that went out are
    // listed and counted as sent.
    const int64_t writeUs = m_clock.NowUs();
    const size_t sent = WriteRecords(m_framesBuf.data(), frames.size());
    for (size_t k = 0; k < sent; ++k) {
        CanFrame frame = frames[k];
        frame.bSend = 1;
        frame.nIndex = m_nRowCount;
        AppendFrameRow(frame, writeUs);
    }
    if (!m_pSocket->IsUdp())
        NoteSendQueue(sent < frames.size());
    return true;
}

size_t CConnection::WriteRecords(const uint8_t* data, size_t records)
{
    // A send without records (empty data builds none) puts nothing on the link: an empty
    // datagram is no frame, and a converter would only count it as noise.
    if (records == 0)
        return 0;
    if (m_pSocket->IsUdp()) {
        // Datagrams of at most kMaxDatagramRecords records, so a peer that reads about 700 bytes
        // at a time receives every frame.
        const CommuCtrlData& commu = m_SaveData.m_CommuCtrlData;
        const QHostAddress address(RemoteIpText());
        const size_t most = size_t(kMaxDatagramRecords) * kRecordSize;
        for (size_t offset = 0; offset < records * kRecordSize; offset += most) {
            const size_t length = std::min(most, records * kRecordSize - offset);
            m_pSocket->SendTo(data + offset, length, address, commu.RemotePort);
        }
        return records;
    }
    CMySocket& stream = m_pSocket->m_byMode == kTcpServer ? *m_pClient : *m_pSocket;
    // Whole records that fit the bounded send queue go out; the others are dropped.
    const size_t fit = std::min(records, stream.SendRoom() / kRecordSize);
    if (fit > 0)
        stream.Send(data, fit * kRecordSize);
    return fit;
}

void CConnection::NoteSendQueue(bool full)
{
    const bool shown = m_status.strState == kSendQueueFullState;
    if (full == shown)
        return;
    if (full) {
        m_stateBeforeFull = m_status.strState;
        SetState(kSendQueueFullState);
    } else {
        m_status.strState = m_stateBeforeFull;
    }
    ReportStatus();
}

void CConnection::StartAutoSend()
{
    if (m_wAutoSend != 0)
        return;
    m_wAutoSend = kOn;
    CommandStates cmd = m_commands;
    cmd.autoSendLabel = QStringLiteral(QT_TRANSLATE_NOOP("CConnection", "停止自动发送"));
    cmd.sendOnce = false;
    SetCommands(cmd);
    m_autoSendIntervalMs = m_nPeriod > 0 ? m_nPeriod : kTimerMinimumMs;
    m_nextAutoSendUs = MonotonicNowUs() + int64_t(m_autoSendIntervalMs) * 1000;
    m_autoSendTimer.ArmAt(m_nextAutoSendUs);
}

void CConnection::StopAutoSend()
{
    if (m_wAutoSend != kOn)
        return;
    m_wAutoSend = 0;
    m_autoSendTimer.Cancel();
    CommandStates cmd = m_commands;
    cmd.autoSendLabel = QStringLiteral(QT_TRANSLATE_NOOP("CConnection", "自动发送"));
    cmd.sendOnce = true;
    SetCommands(cmd);
}

void CConnection::ToggleAutoSend()
{
    if (m_wAutoSend == 0)
        StartAutoSend();
    else if (m_wAutoSend == kOn)
        StopAutoSend();
}

void CConnection::OnAutoSendTick()
{
    // The next deadline follows the last one, not the time of this tick, so the rate does not
    // drift by the time each send takes; deadlines missed while the program was busy are dropped
    // rather than sent in a burst.
    const int64_t step = int64_t(m_autoSendIntervalMs) * 1000;
    const int64_t now = MonotonicNowUs();
    m_nextAutoSendUs += step;
    if (m_nextAutoSendUs <= now)
        m_nextAutoSendUs += ((now - m_nextAutoSendUs) / step + 1) * step;
    m_autoSendTimer.ArmAt(m_nextAutoSendUs);
    if (m_byLinkUp == 0)
        return;
    SendOnce();
}

int CConnection::AutoSendRemainingMs() const
{
    if (!m_autoSendTimer.IsArmed())
        return -1;
    const int64_t leftUs = m_nextAutoSendUs - MonotonicNowUs();
    return leftUs <= 0 ? 0 : int((leftUs + 999) / 1000);
}

void CConnection::ClearFrameList()
{
    // Counts of frames not yet reported are shown before they are cleared, as they were taken.
    if (m_statusPending)
        ReportStatus();
    m_rows.Clear();
    m_stats.Clear();
    m_signals.Clear();
    m_nRecvCount = m_nSendCount = m_nRowCount = 0;
    m_status.nRecvCount = m_status.nSendCount = 0;
    m_rowsPending = false;
    Q_EMIT rowsReset();
}

void CConnection::SetSendPeriod(int periodMs)
{
    m_nPeriod = periodMs;
    m_SaveData.m_FrameCtrlData.AutoSendTime = uint32_t(periodMs);
    m_bySendDirty = kOn;
    Q_EMIT periodChanged(periodMs);
    Q_EMIT documentModified();
}

void CConnection::ScheduleReconnect(int errorCode)
{
    // A peer that closes normally is reconnected like one that broke off with an error: a converter
    // that restarts its server closes its connections normally.
    Q_UNUSED(errorCode);
    if (m_SaveData.m_CommuCtrlData.AutoConnect == 0)
        return;
    CommandStates cmd = m_commands;
    cmd.stop = true;
    SetCommands(cmd);
    SetState(QT_TRANSLATE_NOOP("CConnection", "正在连接服务器..."));
    ReportStatus();
    m_reconnectTimer.start(m_reconnectDelayMs);
}

void CConnection::OnReconnectTick()
{
    m_reconnectTimer.stop();
    StartLink();
}

void CConnection::ReportStatus()
{
    m_statusPending = false; // this report carries the counts too
    Q_EMIT statusReported(m_status);
}

// --- codec steps ----------------------------------------------------------------------------

void CConnection::CommitSendFields(const QString& idText, const QString& dataText)
{
    m_idText = idText;
    m_dataText = dataText;
    CommitSendFieldsTo(m_SaveData.m_FrameCtrlData, idText, dataText, m_bHexSend);
}

void CConnection::BuildSendBuffer()
{
    m_sendFrames.clear();
    const QString idAfter = EncodeSendFields(m_SaveData.m_FrameCtrlData, m_bIdAutoInc, m_bySendBuf,
        [this](const CanFrame& frame) { m_sendFrames.push_back(frame); });
    if (!idAfter.isNull()) {
        // The identifier edit shows the increased identifier; like any edit of it, that makes
        // the send fields dirty.
        SetIdText(idAfter);
        Q_EMIT identifierTextChanged(idAfter);
    }
}

void CConnection::DecodeReceived(const uint8_t* bytes, int length)
{
    DecodeReceived(bytes, length, m_clock.NowUs());
}

void CConnection::DecodeReceived(const uint8_t* bytes, int length, int64_t timeUs)
{
    if (length <= 0 || length % kRecordSize != 0)
        return;
    RowBatch batch(*this);
    for (int offset = 0; offset < length; offset += kRecordSize) {
        m_diagnostics.CheckRecord(bytes + offset);
        CanFrame frame = DecodeRecord(bytes + offset);
        frame.nIndex = m_nRowCount;
        AppendFrameRow(frame, timeUs);
    }
    // Queued before the next read asks how much room the log queue has.
    FlushLogLines();
}

void CConnection::AppendFrameRow(const CanFrame& frame)
{
    AppendFrameRow(frame, m_clock.NowUs());
}

void CConnection::AppendFrameRow(const CanFrame& frame, int64_t timeUs)
{
    if (frame.bSend) {
        ++m_nSendCount;
        m_status.nSendCount = m_nSendCount;
    } else {
        ++m_nRecvCount;
        m_status.nRecvCount = m_nRecvCount;
    }
    // The counts are reported once the read or send is handled, not for every frame of it.
    m_statusPending = true;

    static_assert(IdStatistics::kNoTime == FrameRowStore::kNoDelta);
    const int64_t delta = m_stats.Add(frame, timeUs);
    m_rows.Append(frame, m_bHexSend, timeUs, delta);
    if (m_signals.Active())
        m_signals.AddFrame(frame, timeUs);
    m_nRowCount = Next(m_nRowCount);
    if (m_framesTimedRecheck) {
        m_framesTimedRecheck = false;
        m_framesTimedWanted = isSignalConnected(QMetaMethod::fromSignal(&CConnection::framesTimed));
    }
    if (m_framesTimedWanted)
        m_timedBatch.append(TimedFrame {frame, timeUs});

    // A stopped logger drops every line, so a line is only formatted while frames are logged.
    // The lines of one read go to the logger together, under one lock.
    if (!frame.bSend && m_logging) {
        if (m_logTexts.size() < m_logBytes + kLogLineTextMax)
            m_logTexts.resize(std::max<size_t>(2 * m_logTexts.size(), 64 * kLogLineTextMax));
        m_logBytes += size_t(FormatLogLineUtf8(frame, m_bHexSend, m_logTexts.data() + m_logBytes));
        m_logEnds.push_back(uint32_t(m_logBytes));
    }

    m_rowsPending = true;
    if (m_batchDepth == 0)
        FlushRows();
}

void CConnection::FlushLogLines()
{
    if (m_logEnds.empty())
        return;
    m_logQueue->LogTexts(2, 4, std::string_view(m_logTexts.data(), m_logBytes), m_logEnds);
    m_logBytes = 0;
    m_logEnds.clear();
}

void CConnection::FlushRows()
{
    FlushLogLines();
    if (m_statusPending)
        ReportStatus();
    if (!m_timedBatch.isEmpty()) {
        // Handed out of the member first: a receiver may send a frame, which starts a new batch.
        QList<TimedFrame> frames;
        frames.swap(m_timedBatch);
        Q_EMIT framesTimed(frames);
        // The storage serves the next batch (unless a receiver kept the list), so a link at tens
        // of thousands of frames per second does not grow a new list, step by step, for every read.
        if (m_timedBatch.isEmpty()) {
            frames.clear();
            m_timedBatch.swap(frames);
        }
    }
    if (!m_rowsPending)
        return;
    m_rowsPending = false;
    Q_EMIT rowsAppended();
}

// --- socket events --------------------------------------------------------------------------

void CConnection::OnSocketReceive(CMySocket* socket, int errorCode)
{
    if (errorCode != 0)
        return;
    RowBatch batch(*this);
    if (socket->IsTcpStream())
        ReceiveStream(socket);
    else if (socket->IsUdp())
        ReceiveDatagrams(socket);
}

int64_t CConnection::ReceivedAtUs(int64_t stampNs)
{
    if (stampNs == KernelTime::kNoStamp)
        ++m_diagnostics.readsWithoutKernelTime;
    return KernelTime::ToLinkUs(stampNs, m_clock.NowUs(), KernelTime::RealtimeNowNs());
}

void CConnection::ReceiveStream(CMySocket* socket)
{
    // TCP is a stream: records are reassembled across reads, a partial record waits for the rest.
    const StreamSocket* stream = socket->TcpStream();
    int64_t readTimeUs = 0;
    auto decode = [this, &readTimeUs](const uint8_t* records, size_t length) {
        DecodeReceived(records, int(length), readTimeUs);
    };
    size_t taken = 0;
    while (socket->TcpStream() == stream) {
        if (taken >= CConnection::kReceiveBytesPerEvent) {
            // The bytes left may be in the stream's own buffer, which raises no new read event.
            if (!m_resumeReadTimer.isActive())
                m_resumeReadTimer.start(0);
            break;
        }
        const size_t room = StreamReadRoom(socket);
        if (room == 0) {
            if (!m_resumeReadTimer.isActive())
                m_resumeReadTimer.start(1);
            break;
        }
        int64_t stampNs;
        const size_t n = socket->ReadStream(
            m_readBuf.data(), std::min(room, CConnection::kReceiveBytesPerEvent - taken), &stampNs);
        if (n == 0)
            break;
        taken += n;
        // Every record this read completes has the time its newest bytes reached the kernel.
        readTimeUs = ReceivedAtUs(stampNs);
        const size_t before = socket->m_assembler.Pending();
        socket->m_assembler.Feed(m_readBuf.data(), n, decode);
        m_diagnostics.NoteRead(uint64_t(n), (before + n) / kRecordSize);
    }
}

size_t CConnection::StreamReadRoom(const CMySocket* socket)
{
    const size_t full = m_readBuf.size();
    if (!m_logging)
        return full;
    auto freeFrames = [this] {
        const size_t queued = m_logQueue->QueuedCount();
        return queued < kLogQueueBound ? kLogQueueBound - queued : 0;
    };
    // Also after the peer has closed: what is left is read as the writer makes room, from the
    // event loop, and the close is handled once it is all read.
    const size_t frames = freeFrames();
    if (frames >= kMinReadFrames) {
        m_logStall.invalidate();
        return std::min(full, frames * kRecordSize - socket->m_assembler.Pending());
    }
    if (!m_logStall.isValid())
        m_logStall.start();
    return m_logStall.elapsed() < kMaxLogStallMs ? 0 : full;
}

void CConnection::ResumeStreamRead()
{
    for (CMySocket* socket : {m_pClient.get(), m_pSocket.get()}) {
        if (socket->IsDraining())
            socket->ContinueDrain();
        else if (socket->StreamAvailable() > 0)
            OnSocketReceive(socket, 0);
    }
}

void CConnection::ReceiveDatagrams(CMySocket* socket)
{
    // Each datagram is decoded by itself; one whose length is not a multiple of 13 is dropped whole.
    const QUdpSocket* udp = socket->Udp();
    size_t taken = 0;
    // Datagrams left waiting raise the next read event by themselves.
    while (socket->Udp() == udp && taken < CConnection::kReceiveBytesPerEvent) {
        int64_t stampNs;
        const int64_t n = socket->ReadDatagram(m_readBuf.data(), m_readBuf.size(), &stampNs);
        if (n < 0)
            break;  // none left, or a failed read; the next read event tries again
        taken += size_t(std::max<int64_t>(n, 1));
        m_diagnostics.NoteRead(uint64_t(n), n % kRecordSize == 0 ? uint64_t(n) / kRecordSize : 0);
        if (n == 0 || n % kRecordSize != 0)
            ++m_diagnostics.datagramsDropped;
        // Each datagram has the time it reached the kernel.
        DecodeReceived(m_readBuf.data(), int(n), ReceivedAtUs(stampNs));
    }
}

void CConnection::OnSocketAccept(CMySocket* socket, int errorCode)
{
    if (errorCode != 0 || socket->m_byMode != kTcpServer || socket != m_pSocket.get())
        return;
    while (socket->HasPendingConnection()) {
        // While the last client's final bytes are still read, the next one waits to be accepted.
        if (m_pClient->IsDraining())
            return;
        std::unique_ptr<StreamSocket> incoming = socket->TakePendingConnection();
        if (m_byLinkUp != 0)
            continue; // one client at a time: another is disconnected at once, without a report
        const quint32 ip = incoming->PeerAddress().toIPv4Address();
        const uint16_t peerPort = incoming->PeerPort();
        m_pClient->Attach(std::move(incoming));
        m_byLinkUp = 1;
        CommuCtrlData& commu = m_SaveData.m_CommuCtrlData;
        commu.RemoteIp[0] = uint8_t(ip >> 24);
        commu.RemoteIp[1] = uint8_t(ip >> 16);
        commu.RemoteIp[2] = uint8_t(ip >> 8);
        commu.RemoteIp[3] = uint8_t(ip);
        commu.RemotePort = peerPort;
        m_pClient->m_byMode = kTcpServer;
        m_pClient->SetKeepAlive();  // a client whose keep-alive cannot be set is served all the same
        CommandStates cmd = m_commands;
        cmd.sendOnce = cmd.autoSend = true;
        SetCommands(cmd);
        m_status.strRemoteIp = RemoteIpText().toStdString();
        m_status.nRemotePort = commu.RemotePort;
        SetState(QT_TRANSLATE_NOOP("CConnection", "连接成功"), QStringLiteral("%1:%2").arg(RemoteIpText()).arg(commu.RemotePort));
        ReportStatus();
        // Bytes the client sent before it was taken wait in the kernel: they raise a read event.
    }
}

void CConnection::OnSocketConnect(CMySocket* socket, int errorCode)
{
    if (socket != m_pSocket.get())
        return;
    CommandStates cmd = m_commands;
    if (errorCode == 0) {
        m_byLinkUp = kOn;
        cmd.stop = cmd.sendOnce = cmd.autoSend = true;
        m_status.strRemoteIp = RemoteIpText().toStdString();
        m_status.nRemotePort = m_SaveData.m_CommuCtrlData.RemotePort;
        SetState(QT_TRANSLATE_NOOP("CConnection", "连接成功"), QStringLiteral("%1:%2").arg(RemoteIpText()).arg(m_status.nRemotePort));
    } else {
        m_pSocket->Close();
        cmd.start = true;
        SetState(QT_TRANSLATE_NOOP("CConnection", "连接失败"), m_pSocket->ErrorText());
    }
    SetCommands(cmd);
    ReportStatus();
    if (errorCode == 0) {
        // Periodic sending that was on when the link last dropped starts again.
        if (m_wAutoSend == kOn) {
            m_wAutoSend = 0;
            StartAutoSend();
        }
    } else {
        // A refused connect fails at once; the next attempt waits a little instead of spinning.
        m_connectRetryTimer.start(m_connectRetryDelayMs);
    }
}

void CConnection::NoteStreamEnd(const CMySocket& socket)
{
    const size_t pending = socket.m_assembler.Pending();
    if (!socket.IsTcpStream() || pending == 0)
        return;
    ++m_diagnostics.partialAtClose;
    m_diagnostics.partialBytesAtClose += pending;
}

void CConnection::OnSocketClose(CMySocket* socket, int errorCode)
{
    NoteStreamEnd(*socket);
    if (socket->m_byMode == kTcpServer) {
        if (socket != m_pClient.get())
            return;
        // The server's client left; the listening socket stays open for the next one.
        m_pClient->Close();
        m_byLinkUp = 0;
        RecordEvent(QT_TRANSLATE_NOOP("CConnection", "客户端已断开"), m_pClient->ErrorText());
        SetState(QT_TRANSLATE_NOOP("CConnection", "等待客户端连接..."));
        ReportStatus();
        // A client that came while the last one was read to its end is taken now.
        if (m_pSocket->HasPendingConnection())
            OnSocketAccept(m_pSocket.get(), 0);
        return;
    }
    if (socket != m_pSocket.get())
        return;
    m_pSocket->Close();
    m_byLinkUp = 0;
    CommandStates cmd = m_commands;
    if (m_wAutoSend != 0) {
        // m_wAutoSend stays on, so a reconnect resumes periodic sending.
        m_autoSendTimer.Cancel();
        cmd.autoSendLabel = QStringLiteral(QT_TRANSLATE_NOOP("CConnection", "自动发送"));
    }
    cmd.start = true;
    cmd.stop = cmd.sendOnce = cmd.autoSend = false;
    SetCommands(cmd);
    SetState(QT_TRANSLATE_NOOP("CConnection", "连接已断开"), m_pSocket->ErrorText());
    ReportStatus();
    if (socket->m_byMode == kTcpClient)
        ScheduleReconnect(errorCode);
}

// --- inspection -----------------------------------------------------------------------------

uint16_t CConnection::BoundPort() const
{
    return m_pSocket->IsOpen() ? m_pSocket->LocalPort() : 0;
}

size_t CConnection::PendingReceiveBytes() const
{
    return m_pClient->IsTcpStream() ? m_pClient->m_assembler.Pending() : m_pSocket->m_assembler.Pending();
}

// --- statistics -----------------------------------------------------------------------------

void CConnection::SetDatabases(std::shared_ptr<const SignalDatabases> databases)
{
    m_signals.SetDatabases(std::move(databases));
}

void CConnection::SetBusBitRate(int bitsPerSecond)
{
    if (bitsPerSecond <= 0 || bitsPerSecond == m_busBitRate)
        return;
    m_busBitRate = bitsPerSecond;
    const int32_t load = int32_t(std::lround(m_stats.BusLoadPercent(m_busBitRate) * 10));
    if (load != m_status.nBusLoadPermille) {
        m_status.nBusLoadPermille = load;
        ReportStatus();
    }
}

void CConnection::AdvanceStatistics()
{
    if (!m_stats.Advance(m_clock.NowUs()))
        return;
    const int32_t rate = int32_t(std::lround(m_stats.ReceiveRate()));
    const int32_t load = int32_t(std::lround(m_stats.BusLoadPercent(m_busBitRate) * 10));
    if (rate != m_status.nRecvRate || load != m_status.nBusLoadPermille) {
        m_status.nRecvRate = rate;
        m_status.nBusLoadPermille = load;
        ReportStatus();
    }
    Q_EMIT statisticsAdvanced();
}

void CConnection::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&CConnection::framesTimed))
        m_framesTimedWanted = true;
}

void CConnection::disconnectNotify(const QMetaMethod& signal)
{
    // An invalid method: everything of a receiver was disconnected at once. Qt still holds its
    // connection lock here, so whether anything is left connected is asked with the next frame.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&CConnection::framesTimed))
        m_framesTimedRecheck = true;
}
