/*
 * Lets the user pick a capture file and sends its frames out again over a connection. Loading a
 * file fills the trace, the list of skipped lines and the interface choice. Starting turns the
 * trace and the chosen options into a schedule, which is handed to the player together with a
 * callback that sends on the connection. The player reports back through progress and finished
 * signals, which drive the bar, the status text and the buttons. Loading another file or closing
 * the dialog stops a running replay first.
 */
#include "channel/ReplayDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "app/MessageBox.h"
#include "capture/ReplayPlayer.h"
#include "capture/ReplaySchedule.h"
#include "channel/CConnection.h"

namespace {
const QString kLastFileKey = QStringLiteral("Capture/LastReplayFile");
}

ReplayDialog::ReplayDialog(CConnection& connection, QWidget* parent)
    : QDialog(parent)
    , m_connection(connection)
{
    setWindowTitle(tr("回放 - %1").arg(QString::fromStdString(connection.Name())));
    m_player = new ReplayPlayer(this);
    connect(m_player, &ReplayPlayer::progress, this, &ReplayDialog::OnProgress);
    connect(m_player, &ReplayPlayer::finished, this, &ReplayDialog::OnFinished);

    m_file = new QLineEdit(this);
    m_file->setPlaceholderText(tr("选择、输入或粘贴文件路径，按回车读取"));
    // A path typed or pasted is read when it is confirmed (Enter, or leaving the field).
    connect(m_file, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again when the field loses focus. LoadFile's setText
        // clears the modified flag, so the same path is not read a second time.
        if (m_file->isModified() && !m_file->text().trimmed().isEmpty())
            LoadFile(m_file->text().trimmed());
    });
    m_browse = new QPushButton(tr("浏览…"), this);
    // Push buttons in a dialog are auto-default, so Enter in the path field would otherwise press
    // one of them as well as confirm the path.
    m_browse->setAutoDefault(false);
    connect(m_browse, &QPushButton::clicked, this, &ReplayDialog::OnBrowse);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);

    m_speed = new QDoubleSpinBox(this);
    m_speed->setRange(ReplayOptions::kMinSpeed, ReplayOptions::kMaxSpeed);
    m_speed->setDecimals(1);
    m_speed->setSingleStep(0.1);
    m_speed->setValue(1);
    m_speed->setSuffix(QStringLiteral(" ×"));
    m_fastest = new QCheckBox(tr("尽快"), this);
    connect(m_fastest, &QCheckBox::toggled, m_speed, &QWidget::setDisabled);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(m_speed);
    speedRow->addWidget(m_fastest);
    speedRow->addStretch(1);

    m_loop = new QCheckBox(tr("循环回放"), this);
    m_interface = new QComboBox(this);
    m_interface->addItem(tr("全部接口"));
    m_interface->setEnabled(false);
    // A capture of this program's own link holds the frames it sent and those that came back:
    // by default only what was received goes out again.
    m_direction = new QComboBox(this);
    // The item order must match the constants that StartReplay compares the index with.
    m_direction->addItems({ tr("接收的帧"), tr("发送的帧"), tr("接收和发送的帧") });
    m_direction->setCurrentIndex(kReceived);

    m_issues = new QPlainTextEdit(this);
    m_issues->setReadOnly(true);
    m_issues->setPlaceholderText(tr("文件中无法读取的行列在这里，回放时跳过"));
    // One line more than the issues a read result keeps, for the closing line with the total.
    m_issues->setMaximumBlockCount(int(CaptureReadResult::kMaxIssues) + 1);
    m_progress = new QProgressBar(this);
    // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would show the busy animation.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    m_start = new QPushButton(tr("开始"), this);
    m_stop = new QPushButton(tr("停止"), this);
    m_close = new QPushButton(tr("关闭"), this);
    for (QPushButton* b : { m_start, m_stop, m_close })
        b->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, &ReplayDialog::StartReplay);
    connect(m_stop, &QPushButton::clicked, this, &ReplayDialog::StopReplay);
    // Goes through reject(), as Esc does, so either way of closing stops the replay.
    connect(m_close, &QPushButton::clicked, this, &ReplayDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_close);

    auto* form = new QFormLayout;
    form->addRow(tr("文件："), fileRow);
    form->addRow(tr("速度："), speedRow);
    form->addRow(QString(), m_loop);
    form->addRow(tr("接口："), m_interface);
    form->addRow(tr("方向："), m_direction);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("跳过的行："), this));
    layout->addWidget(m_issues, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(520, 420);
    UpdateButtons();
}

ReplayDialog::~ReplayDialog()
{
    // The player's sends go to the window's link; nothing may be sent once the dialog is gone.
    m_player->Stop();
}

bool ReplayDialog::IsReplaying() const
{
    return m_player->IsRunning();
}

void ReplayDialog::OnBrowse()
{
    const QString start = QSettings().value(kLastFileKey).toString();
    const QString path = MessageBox::getOpenFileName(
        this, tr("选择回放文件"), start, tr("candump 日志或 ASC (*.log *.asc);;所有文件 (*)"));
    if (!path.isEmpty())
        LoadFile(path);
}

// Returns true only when the file gave at least one frame. A readable file without frames still
// fills the status and the issue list, but Start stays disabled.
bool ReplayDialog::LoadFile(const QString& path)
{
    StopReplay();
    m_file->setText(path);
    // Stored before the file is read, so the next browse starts from this path even if reading
    // fails.
    QSettings().setValue(kLastFileKey, path);
    m_trace = ReadCaptureFile(path.toStdString());
    m_issues->clear();
    m_interface->clear();
    m_interface->addItem(tr("全部接口"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    bool usable = true;
    if (!m_trace.ok()) {
        m_status->setText(QString::fromStdString(m_trace.error));
        usable = false;
    } else if (!FormatInfo(m_trace.format).replayable) {
        m_status->setText(tr("只能回放 candump 日志或 ASC 文件"));
        usable = false;
    }
    if (!usable) {
        // A file of a format that cannot be replayed may have been read without error, so its
        // result is dropped here; UpdateButtons then finds no frames and keeps Start disabled.
        m_trace = CaptureReadResult {};
        UpdateButtons();
        return false;
    }
    QStringList issues;
    for (const CaptureIssue& issue : m_trace.issues)
        issues << QString::fromStdString(IssueText(m_trace, issue));
    // The skipped count can exceed the issues kept: with 30 lines skipped and 20 kept, a last line
    // tells the total of 30.
    if (m_trace.skipped > m_trace.issues.size())
        issues << tr("……共跳过 %1 行").arg(m_trace.skipped);
    m_issues->setPlainText(issues.join(QLatin1Char('\n')));
    for (const std::string& name : m_trace.interfaces) {
        if (!name.empty())
            m_interface->addItem(QString::fromStdString(name));
    }
    // The first entry stands for all interfaces, so a single named one makes a count of 2 and
    // leaves nothing to choose; two names make 3.
    m_interface->setEnabled(m_interface->count() > 2);
    QString text = tr("%1：%2 帧").arg(QFileInfo(path).fileName()).arg(m_trace.frames.size());
    if (m_trace.skipped != 0)
        text += tr("，跳过 %1 行").arg(m_trace.skipped);
    m_status->setText(text);
    UpdateButtons();
    return !m_trace.frames.empty();
}

// Returns false, with the reason in the status line, when the options leave no frame to send or
// the link is down. The options are read here, once per start.
bool ReplayDialog::StartReplay()
{
    ReplayOptions options;
    options.speed = m_fastest->isChecked() ? ReplayOptions::kAsFastAsPossible : m_speed->value();
    options.loop = m_loop->isChecked();
    // Index 0 is the entry for all interfaces and leaves the list empty.
    if (m_interface->currentIndex() > 0)
        options.interfaces.push_back(m_interface->currentText().toStdString());
    // Each flag is cleared only by the opposite choice: kReceived gives received without sent,
    // kSent the reverse, and the third entry sets both.
    options.received = m_direction->currentIndex() != kSent;
    options.sent = m_direction->currentIndex() != kReceived;
    ReplaySchedule schedule(m_trace, options);
    if (schedule.FramesPerPass() == 0) {
        m_status->setText(tr("没有可回放的帧"));
        return false;
    }
    if (m_connection.LinkUp() == 0) {
        m_status->setText(tr("链路未连接，请先启动"));
        return false;
    }
    // The bar counts in int, so a larger frame count is clamped. This must come before the
    // schedule is moved into the player.
    m_progress->setRange(0, int(std::min<size_t>(schedule.FramesPerPass(), INT_MAX)));
    m_progress->setValue(0);
    m_status->setText(tr("回放中…"));
    // The callback captures the connection alone and not the dialog; the connection has to outlive
    // the replay.
    CConnection* connection = &m_connection;
    m_player->Start(std::move(schedule),
        [connection](const std::vector<CanFrame>& frames) { return connection->SendFrames(frames); });
    UpdateButtons();
    return true;
}

// Also called by LoadFile and reject() when nothing may be running.
void ReplayDialog::StopReplay()
{
    m_player->Stop();
}

void ReplayDialog::reject()
{
    StopReplay();
    QDialog::reject();
}

void ReplayDialog::OnProgress(quint64 sent, quint64 perPass, quint64 passes)
{
    // Position within the current pass: with 100 frames per pass, 2 passes done and 250 sent, this
    // is 250 - 200 = 50. The inner min keeps the unsigned subtraction from wrapping below zero.
    const quint64 inPass = perPass == 0 ? 0 : sent - std::min(sent, passes * perPass);
    m_progress->setValue(int(std::min<quint64>(inPass, quint64(m_progress->maximum()))));
    QString text = tr("已发送 %1 帧").arg(sent);
    if (m_loop->isChecked())
        text += tr("，已完成 %1 遍").arg(passes);
    m_status->setText(text);
}

// Tells three endings apart: completed, ended with a message, which is shown as it is, and stopped
// without one.
void ReplayDialog::OnFinished(bool completed, const QString& message)
{
    const quint64 sent = m_player->Schedule().FramesHandedOut();
    if (completed) {
        // The position within a pass falls back to 0 once the pass is counted as done, so the bar
        // is set to full here.
        m_progress->setValue(m_progress->maximum());
        m_status->setText(tr("回放完成：已发送 %1 帧").arg(sent));
    } else if (!message.isEmpty()) {
        m_status->setText(message);
    } else {
        m_status->setText(tr("回放已停止：已发送 %1 帧").arg(sent));
    }
    UpdateButtons();
}

// Called whenever the trace or the running state changes. While a replay runs, the path field is
// read-only rather than disabled, so its text can still be selected and copied.
void ReplayDialog::UpdateButtons()
{
    const bool running = IsReplaying();
    m_start->setEnabled(!running && !m_trace.frames.empty());
    m_stop->setEnabled(running);
    m_browse->setEnabled(!running);
    m_file->setReadOnly(running);
    m_direction->setEnabled(!running);
}
