/*
 * Runs the capture, export and replay commands of one connection window and reports on them in a
 * status label. A capture goes from the command through the save chooser to StartSession, which
 * creates a session and connects the link's timed frames to it. That connection, m_feed, is what
 * marks a capture as running; ending one cuts the feed first and then stops the session, which is
 * kept so that its figures can still be read. Export copies the listed rows and writes them in one
 * go, independent of a running capture.
 */
#include "channel/CaptureControls.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <span>
#include <vector>

#include "app/MessageBox.h"
#include "capture/CaptureExport.h"
#include "capture/CaptureNames.h"
#include "capture/CaptureSession.h"
#include "capture/CaptureTarget.h"
#include "channel/CConnection.h"
#include "channel/ReplayDialog.h"
#include "signals/SignalCsv.h"

namespace {

const QString kLastFolderKey = QStringLiteral("Capture/LastFolder");

QString LastFolder()
{
    // The home folder stands in until a first path has been accepted.
    return QSettings().value(kLastFolderKey, QDir::homePath()).toString();
}

void RememberFolder(const QString& path)
{
    // Only the folder is kept: "/home/u/logs/a.log" stores "/home/u/logs".
    QSettings().setValue(kLastFolderKey, QFileInfo(path).absolutePath());
}

} // namespace

CaptureControls::CaptureControls(CConnection& connection, QWidget* parent)
    : QWidget(parent)
    , m_connection(connection)
{
    m_captureAction = new QAction(tr("开始记录"), this);
    m_captureAction->setToolTip(tr("把发送和接收的每一帧记录到 candump、ASC、pcap 或 CSV 文件"));
    m_exportAction = new QAction(tr("导出…"), this);
    m_exportAction->setToolTip(tr("把列表中现有的帧导出到文件"));
    m_replayAction = new QAction(tr("回放…"), this);
    m_replayAction->setToolTip(tr("把 candump 日志或 ASC 文件中的帧按原来的间隔发送出去"));
    connect(m_captureAction, &QAction::triggered, this, &CaptureControls::OnCaptureCommand);
    connect(m_exportAction, &QAction::triggered, this, &CaptureControls::OnExportCommand);
    connect(m_replayAction, &QAction::triggered, this, &CaptureControls::OnReplayCommand);

    auto button = [this](QAction* action) {
        auto* b = new QPushButton(action->text(), this);
        // In a dialog, a push button may otherwise become the default one and be pressed by Enter.
        b->setAutoDefault(false);
        b->setToolTip(action->toolTip());
        // The button only triggers its action, so the button and the context menu share one path.
        // Its text is copied once, which is why ShowCapturing later has to set both texts.
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        return b;
    };
    m_captureButton = button(m_captureAction);
    m_exportButton = button(m_exportAction);
    m_replayButton = button(m_replayAction);

    // One size for every window, kept per user.
    m_rollOver = new QSpinBox(this);
    // The top of the range is 1 << 20 MiB, which is 1 TiB.
    m_rollOver->setRange(0, kMaxRollOverMiB);
    m_rollOver->setSuffix(QStringLiteral(" MiB"));
    // Qt shows the special text at the spin box's minimum, so this works only while the minimum
    // stays 0.
    m_rollOver->setSpecialValueText(tr("不分割"));
    m_rollOver->setToolTip(tr("记录文件达到这个大小时换一个新文件（0：不分割）"));
    // The default is held in bytes; shifting right by 20 turns it into MiB. The value is set
    // before the connection below is made, so loading it does not write it back to the settings.
    m_rollOver->setValue(QSettings().value(RollOverKey(), int(kDefaultRollOverBytes >> 20)).toInt());
    connect(
        m_rollOver, &QSpinBox::valueChanged, this, [](int mib) { QSettings().setValue(RollOverKey(), mib); });

    m_status = new QLabel(this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_captureButton);
    layout->addWidget(m_exportButton);
    layout->addWidget(m_replayButton);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(tr("分割大小："), this));
    layout->addWidget(m_rollOver);
    layout->addSpacing(12);
    layout->addWidget(m_status, 1);

    // The timer is only prepared here; ShowCapturing starts and stops it with the capture.
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(kStatusIntervalMs);
    connect(m_statusTimer, &QTimer::timeout, this, &CaptureControls::UpdateStatus);
}

CaptureControls::~CaptureControls()
{
    // Stops the session directly rather than through StopCapture, so no signal is sent and no
    // label is updated while the widget is going away. The session may already have been stopped,
    // since it is kept after a capture ends.
    if (m_session)
        m_session->Stop();
}

bool CaptureControls::IsCapturing() const
{
    // The session alone is not enough, because it outlives its capture; m_feed is reset when a
    // capture is stopped or fails, and then reads as false.
    return m_session && m_feed;
}

uint64_t CaptureControls::RollOverBytes() const
{
    // Widened to 64 bits before the shift: the largest choice, 1 << 20 MiB, is 2^40 bytes and
    // would overflow an int. A choice of 100 gives 104857600, and 0 stays 0.
    return uint64_t(m_rollOver->value()) << 20;
}

QString CaptureControls::InterfaceName() const
{
    return QString::fromStdString(SafeInterfaceName(m_connection.Name(), 0));
}

bool CaptureControls::HasDatabases() const
{
    // The handle may be null as well as empty; both mean that there is nothing to decode with.
    const auto& databases = m_connection.Signals().Databases();
    return databases && !databases->Empty();
}

QString CaptureControls::SaveFilter() const
{
    QStringList filters;
    for (CaptureFormat format : kAllCaptureFormats)
        filters << QString::fromUtf8(FormatInfo(format).label);
    // ChooseSavePath recognises signal CSV by comparing the chosen filter with this same label, so
    // the two places must use identical text.
    if (HasDatabases())
        filters << QString::fromUtf8(kSignalCsvLabel);
    // Two semicolons separate the entries of a Qt file dialog filter.
    return filters.join(QStringLiteral(";;"));
}

bool CaptureControls::StartCapture(const QString& path, CaptureFormat format)
{
    CaptureSettings settings;
    settings.path = path.toStdString();
    settings.format = format;
    return StartSession(settings);
}

bool CaptureControls::StartSignalCapture(const QString& path)
{
    CaptureSettings settings;
    settings.path = path.toStdString();
    settings.format = CaptureFormat::Csv; // names the files of a roll-over ".csv"
    // The worker decodes with the databases of the start: a later change does not reach a file
    // half written.
    return StartSession(settings, [databases = m_connection.Signals().Databases()] {
        return std::unique_ptr<CaptureWriter>(std::make_unique<SignalCsvWriter>(databases));
    });
}

bool CaptureControls::StartSession(const CaptureSettings& given, std::function<std::unique_ptr<CaptureWriter>()> makeWriter)
{
    // The running capture ends before the new one is tried. If the new one then fails to start,
    // the old one stays ended.
    if (IsCapturing())
        StopCapture();
    // A new session each time: a failure reported late by the last one is told apart by its sender.
    auto session = std::make_unique<CaptureSession>();
    // The caller chooses path and format; interface name and roll-over size are filled in here, so
    // both kinds of capture get them alike. A later change of the spin box does not alter these
    // settings.
    CaptureSettings settings = given;
    settings.interfaceName = InterfaceName().toStdString();
    settings.rollOverBytes = RollOverBytes();
    // The session stays local until it has started, so a failure discards it and leaves m_session
    // as it was.
    if (!session->Start(settings, std::move(makeWriter))) {
        m_status->setText(tr("无法开始记录：%1").arg(QString::fromStdString(session->LastError())));
        return false;
    }
    m_session = std::move(session);
    // Kept only to be compared, never dereferenced: the session may be gone when the queued call
    // runs.
    const CaptureSession* running = m_session.get();
    // The session reports a failed write from its worker thread: queued to this thread.
    connect(
        m_session.get(), &CaptureSession::failed, this,
        [this, running](const QString& message) {
            // A queued message can arrive after the user has stopped the capture or started
            // another one. Acting on it then would stop the wrong capture or overwrite the closing
            // status text.
            if (m_session.get() == running && IsCapturing())
                OnCaptureFailed(message);
        },
        Qt::QueuedConnection);
    // From this assignment on IsCapturing is true, so it has to come before ShowCapturing, whose
    // listeners may ask, and before UpdateStatus, which returns at once when nothing is being
    // captured.
    m_feed = connect(&m_connection, &CConnection::framesTimed, this, [this](const QList<TimedFrame>& frames) {
        // The span only refers to the signal's list, without copying it here. The clock's wall
        // start is read for each batch rather than once at the start.
        m_session->Append(std::span<const TimedFrame>(frames.constData(), size_t(frames.size())),
            m_connection.Clock().WallStartUs());
    });
    ShowCapturing(true);
    UpdateStatus();
    return true;
}

void CaptureControls::StopCapture()
{
    if (!IsCapturing())
        return;
    // The feed is cut before the session stops, so no batch is appended to a stopped session.
    // Clearing m_feed makes IsCapturing false before captureStateChanged goes out.
    disconnect(m_feed);
    m_feed = {};
    m_session->Stop();
    ShowCapturing(false);
    // Read after Stop, so the closing line gives the figures of the ended session and not those of
    // the last timer tick.
    const CaptureStats stats = m_session->Stats();
    const std::vector<std::string> files = m_session->Files();
    // Names the path the capture was started with, even after a roll-over; the number of files is
    // added when there is more than one.
    QString text = tr("记录已结束：%1，共 %2 帧")
                       .arg(QFileInfo(QString::fromStdString(m_session->Settings().path)).fileName())
                       .arg(stats.framesWritten);
    if (files.size() > 1)
        text += tr("，%1 个文件").arg(files.size());
    if (stats.framesDropped != 0)
        text += tr("，丢弃 %1 帧").arg(stats.framesDropped);
    text += OutOfRangeText(stats.framesOutOfRange);
    m_status->setText(text);
}

// Ends the capture in the same order as StopCapture, but leaves the reason for the failure in the
// status line where the totals would be.
void CaptureControls::OnCaptureFailed(const QString& message)
{
    disconnect(m_feed);
    m_feed = {};
    m_session->Stop();
    ShowCapturing(false);
    m_status->setText(tr("记录已停止：%1").arg(message));
}

void CaptureControls::ShowCapturing(bool capturing)
{
    const QString text = capturing ? tr("停止记录") : tr("开始记录");
    m_captureAction->setText(text);
    m_captureButton->setText(text);
    if (capturing)
        m_statusTimer->start();
    else
        m_statusTimer->stop();
    // Sent last, when texts and timer already match. The callers set or clear m_feed beforehand,
    // so a listener that asks IsCapturing gets the same answer as the argument.
    Q_EMIT captureStateChanged(capturing);
}

void CaptureControls::UpdateStatus()
{
    if (!IsCapturing())
        return;
    // After a roll-over the last entry is the newest file, so the line names that one; while the
    // list is still empty it falls back to the path asked for.
    const std::vector<std::string> files = m_session->Files();
    const QString file
        = QFileInfo(QString::fromStdString(files.empty() ? m_session->Settings().path : files.back()))
              .fileName();
    const CaptureStats stats = m_session->Stats();
    QString text = tr("记录中：%1，已写 %2 帧").arg(file).arg(stats.framesWritten);
    if (stats.framesDropped != 0)
        text += tr("，丢弃 %1 帧").arg(stats.framesDropped);
    text += OutOfRangeText(stats.framesOutOfRange);
    m_status->setText(text);
}

// Returns an empty path when the user cancels the chooser or declines to replace a file. Callers
// must test the path before using format or signalCsv: format is then unchanged, but signalCsv may
// already have been set.
QString CaptureControls::ChooseSavePath(const QString& caption, CaptureFormat& format, bool& signalCsv)
{
    QString filter;
    const QString answer = MessageBox::getSaveFileName(this, caption, LastFolder(), SaveFilter(), &filter);
    if (answer.isEmpty())
        return {};
    signalCsv = filter == QString::fromUtf8(kSignalCsvLabel);
    // Signal CSV is no capture format: it goes by the name of Brelvo's CSV, whose extension it has.
    const CaptureTarget target = CaptureTargetFor(answer.toStdString(),
        signalCsv ? FormatInfo(CaptureFormat::Csv).label : filter.toStdString());
    if (signalCsv && target.format != CaptureFormat::Csv)
        signalCsv = false; // the name says another format ("trace.asc")
    // The target's path is used from here on, not the chooser's answer, so the question about
    // replacing concerns the file that will really be written.
    const QString path = QString::fromStdString(target.path);
    if (QFileInfo::exists(path)
        && MessageBox::question(this, tr("%1 已存在。\n要替换它吗？").arg(path)) != QMessageBox::Yes)
        return {};
    // Reached only with an accepted path, so a cancelled choice does not move the remembered
    // folder. Captures and exports share that folder.
    RememberFolder(path);
    format = target.format;
    return path;
}

void CaptureControls::OnCaptureCommand()
{
    // The command is a toggle: during a capture it stops without asking for a path.
    if (IsCapturing()) {
        StopCapture();
        return;
    }
    CaptureFormat format = CaptureFormat::CandumpLog;
    bool signalCsv = false;
    const QString path = ChooseSavePath(tr("开始记录"), format, signalCsv);
    if (path.isEmpty())
        return;
    if (signalCsv)
        StartSignalCapture(path);
    else
        StartCapture(path, format);
}

// Gives an empty text for zero, so callers can append the result without testing the count.
QString CaptureControls::OutOfRangeText(uint64_t frames)
{
    // candump, ASC and pcap hold 11-bit standard and 29-bit extended identifiers; a frame sent
    // with a wider one is left out rather than written with another identifier.
    if (frames == 0)
        return {};
    return tr("，%1 帧未写入：标识符超出此格式的范围（标准帧 7FF，扩展帧 1FFFFFFF）").arg(frames);
}

// Copies the rows in list order, each with its wall time, into a vector that no longer depends on
// the row store.
std::vector<CapturedFrame> CaptureControls::ListedFrames() const
{
    const FrameRowStore& rows = m_connection.Rows();
    std::vector<CapturedFrame> frames;
    frames.reserve(size_t(rows.Count()));
    for (int i = 0; i < rows.Count(); ++i)
        frames.push_back(CapturedFrame { rows.FrameAt(i), rows.WallUsAt(i), 0 });
    return frames;
}

CaptureExportResult CaptureControls::ExportList(const QString& path, CaptureFormat format) const
{
    return ExportCapture(path.toStdString(), format, ListedFrames(), InterfaceName().toStdString());
}

CaptureExportResult CaptureControls::ExportSignals(const QString& path, uint64_t* values) const
{
    // The writer is created here and not inside the export, so that its count of values can still
    // be read afterwards. Databases are taken as they are at the moment of the call.
    SignalCsvWriter writer(m_connection.Signals().Databases());
    const CaptureExportResult result = ExportCapture(path.toStdString(), writer, ListedFrames());
    if (values)
        *values = writer.Values();
    return result;
}

void CaptureControls::OnExportCommand()
{
    CaptureFormat format = CaptureFormat::CandumpLog;
    bool signalCsv = false;
    const QString path = ChooseSavePath(tr("导出列表"), format, signalCsv);
    if (path.isEmpty())
        return;
    uint64_t values = 0;
    const CaptureExportResult result = signalCsv ? ExportSignals(path, &values) : ExportList(path, format);
    if (!result.ok()) {
        MessageBox::warning(this, QString::fromStdString(result.error));
        return;
    }
    // The out-of-range note belongs to the second branch only, because + binds tighter than the
    // conditional operator.
    const QString text = signalCsv
        ? tr("已导出 %1 帧的 %2 个信号值：%3").arg(result.written).arg(values).arg(QFileInfo(path).fileName())
        : tr("已导出 %1 帧：%2").arg(result.written).arg(QFileInfo(path).fileName()) + OutOfRangeText(result.outOfRange);
    // While a capture runs, the timer would replace this text within half a second. A complete
    // export then passes without a message, and one that left frames out opens a box.
    if (!IsCapturing())
        m_status->setText(text);
    else if (result.outOfRange != 0) // a running capture keeps its line
        MessageBox::warning(this, text);
}

void CaptureControls::OnReplayCommand()
{
    // Created on first use as a child of this widget and then reused; showing, raising and
    // activating it also brings an already open dialog to the front.
    if (!m_replay)
        m_replay = new ReplayDialog(m_connection, this);
    m_replay->show();
    m_replay->raise();
    m_replay->activateWindow();
}
