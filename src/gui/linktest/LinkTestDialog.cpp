/*
 * Reads a link test from its controls, runs it as one LinkTest or as a RateSearch of several
 * steps, and shows, judges and saves the outcome. StartTest fills a Setup through ReadSetup and
 * makes either m_test or m_search; progress goes to ShowFigures, and the end arrives in
 * OnTestFinished or OnSearchFinished, which store the result and meet in Finish. The stop button
 * and a lost link just ask the engine to stop, so an early end takes the same way. Status texts
 * are kept as functions and results as data, so Retranslate can build their wording again.
 */
#include "linktest/LinkTestDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/InterfaceLanguage.h"
#include "app/MessageBox.h"
#include "channel/CConnection.h"
#include "channel/CEditHexId.h"
#include "channel/HexEditRule.h"
#include "linktest/LinkTestPlots.h"
#include "trace/BusLoad.h"
#include "verify/LinkTest.h"

namespace {

// ReadSetup checks against these limits and prints them in its refusals. The longest time, 86400
// s, is 86,400,000 ms and fits an int; the largest count stays below 2^32 = 4,294,967,296.
constexpr double kMaxRate = 10'000'000;
constexpr double kMaxSeconds = 86'400;
constexpr double kMaxCount = 4'000'000'000.0;
// The engine's words for why a test ended early; the dialog says them in the interface language.
const QString kStopped = QStringLiteral("stopped");
// Handed to the engine as the reason for stopping and compared again in EndReason when it comes
// back, so both places must use the constant.
const QString kLinkDown = QStringLiteral("link down");

// A number typed by the user; false when the text is not one (or not finite).
bool ReadNumber(const QLineEdit* edit, double& value)
{
    bool ok = false;
    value = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

QString Percent(double value)
{
    // Four significant digits, not four decimals: 33.33333 becomes "33.33" and 100 stays "100".
    return QString::number(value, 'g', 4);
}

QString Milliseconds(int64_t us)
{
    // Three decimals keep the full microsecond: 1234 us becomes "1.234".
    return QString::number(double(us) / 1000.0, 'f', 3);
}

QString FrameRate(double rate)
{
    return QString::number(rate, 'f', 0);
}

} // namespace

LinkTestDialog::LinkTestDialog(
    CConnection& connection, std::function<std::vector<LinkTestPeer>()> peers, QWidget* parent)
    : QDialog(parent)
    , m_connection(connection)
    , m_peers(std::move(peers))
{
    setModal(false);
    // Comes first, because the three calls after it work on the controls it makes. UpdateControls
    // then fills in the highest search rate through FollowBusCapacity.
    BuildControls();
    ShowTitle();
    RefreshPeers();
    UpdateControls();
    // Texts built from figures and names are built again in the new language; the plain ones
    // follow by themselves.
    connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, this, &LinkTestDialog::Retranslate);
    // A link that goes down ends the test at once, in every mode.
    connect(&m_connection, &CConnection::linkEventAdded, this, &LinkTestDialog::OnLinkStateChanged);
    // Both signals lead to one check that reads the link states itself, so it does no harm when
    // both arrive for the same change.
    connect(&m_connection, &CConnection::commandStatesChanged, this, &LinkTestDialog::OnLinkStateChanged);
}

// The disconnects must stay ahead of the Stop calls, otherwise OnTestFinished or OnSearchFinished
// would run on a dialog that is half destroyed.
LinkTestDialog::~LinkTestDialog()
{
    // The engine reports its end while it stops: nothing of this dialog may hear it any more.
    if (m_test)
        QObject::disconnect(m_test.get(), nullptr, this, nullptr);
    if (m_search)
        QObject::disconnect(m_search.get(), nullptr, this, nullptr);
    // This link comes from the search's current step, a LinkTest object of its own, so
    // disconnecting m_search does not cover it.
    QObject::disconnect(m_progressLink);
    if (m_search)
        m_search->Stop();
    if (m_test)
        m_test->Stop();
}

void LinkTestDialog::BuildControls()
{
    // Width for the given number of digits in the present font, plus 16 pixels for frame and
    // margins.
    auto edit = [this](const QString& text, int chars) {
        auto* e = new QLineEdit(text, this);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 16);
        return e;
    };

    // What to test.
    m_mode = new QComboBox(this);
    // The order of the entries is part of the logic: UpdateControls and ReadSetup compare the
    // index with kPair and kReceive and take what is left as echo.
    m_mode->addItems({ tr("回环（对端或转换器回送每一帧）"), tr("成对（本窗口发送，另一窗口接收）"),
        tr("接收（外部发生器发送，只检查）") });
    m_peer = new QComboBox(this);
    m_peer->setMinimumContentsLength(12);
    m_rate = edit(QStringLiteral("1000"), 9);
    m_fastest = new QCheckBox(tr("尽快发送"), this);
    m_amountKind = new QComboBox(this);
    // ReadSetup compares this index with kByCount; the other entry means seconds.
    m_amountKind->addItems({ tr("帧数"), tr("时长（秒）") });
    m_amount = edit(QStringLiteral("10000"), 10);
    m_id = new CEditHexId(this);
    m_id->setText(QStringLiteral("100"));
    m_id->setMaximumWidth(m_id->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    m_frameType = new QComboBox(this);
    // Index 1 means extended in both BusCapacity and ReadSetup.
    m_frameType->addItems({ tr("标准帧"), tr("扩展帧") });
    m_length = new QSpinBox(this);
    m_length->setRange(1, 8);
    m_length->setValue(8);
    m_lengthNote = new QLabel(this);
    m_lengthNote->setWordWrap(true);
    // An empty field means no limit, which ReadSetup stores as -1; a typed 0 is a real limit.
    m_maxLoss = edit(QString(), 8);
    m_maxLoss->setPlaceholderText(tr("不限"));
    m_maxP99 = edit(QString(), 8);
    m_maxP99->setPlaceholderText(tr("不限"));

    auto* form = new QGridLayout;
    int row = 0;
    form->addWidget(new QLabel(tr("模式："), this), row, 0);
    form->addWidget(m_mode, row, 1, 1, 3);
    ++row;
    form->addWidget(new QLabel(tr("接收窗口："), this), row, 0);
    form->addWidget(m_peer, row, 1, 1, 3);
    ++row;
    form->addWidget(new QLabel(tr("速率（帧/秒）："), this), row, 0);
    form->addWidget(m_rate, row, 1);
    form->addWidget(m_fastest, row, 2, 1, 2);
    ++row;
    form->addWidget(m_amountKind, row, 0);
    form->addWidget(m_amount, row, 1);
    ++row;
    form->addWidget(new QLabel(tr("帧ID："), this), row, 0);
    form->addWidget(m_id, row, 1);
    form->addWidget(m_frameType, row, 2);
    ++row;
    form->addWidget(new QLabel(tr("数据长度："), this), row, 0);
    form->addWidget(m_length, row, 1);
    ++row;
    form->addWidget(m_lengthNote, row, 0, 1, 4);
    ++row;
    form->addWidget(new QLabel(tr("最大丢失率（%）："), this), row, 0);
    form->addWidget(m_maxLoss, row, 1);
    ++row;
    form->addWidget(new QLabel(tr("最大延迟 p99（毫秒）："), this), row, 0);
    form->addWidget(m_maxP99, row, 1);
    form->setColumnStretch(3, 1);

    // The rate search: its own values, used instead of the rate and amount above.
    m_searchBox = new QGroupBox(tr("速率搜索（逐步提高速率，找出通过的最高速率）"), this);
    // An unchecked group box disables what it holds, so the search fields need no handling of
    // their own in UpdateControls.
    m_searchBox->setCheckable(true);
    m_searchBox->setChecked(false);
    m_startRate = edit(QStringLiteral("1000"), 9);
    // Left empty on purpose of the logic below: FollowBusCapacity takes an empty field as one it
    // may fill.
    m_maxRate = edit(QString(), 9);
    m_maxRateNote = new QLabel(this);
    m_factor = edit(QStringLiteral("1.5"), 6);
    m_threshold = edit(QStringLiteral("0"), 6);
    m_stepSeconds = edit(QStringLiteral("2"), 6);
    m_searchLimitsNote = new QLabel(tr("每一步也按上面的最大丢失率和最大延迟 p99 判定。"), this);
    auto* maxRate = new QHBoxLayout;
    maxRate->addWidget(m_maxRate);
    maxRate->addWidget(m_maxRateNote, 1);
    auto* search = new QFormLayout(m_searchBox);
    search->addRow(tr("起始速率（帧/秒）："), m_startRate);
    search->addRow(tr("最高速率（帧/秒）："), maxRate);
    search->addRow(tr("每步倍数："), m_factor);
    search->addRow(tr("丢失阈值（%）："), m_threshold);
    search->addRow(tr("每步时长（秒）："), m_stepSeconds);
    search->addRow(m_searchLimitsNote);

    m_start = new QPushButton(tr("开始"), this);
    m_stop = new QPushButton(tr("停止"), this);
    m_save = new QPushButton(tr("保存结果"), this);
    m_close = new QPushButton(tr("关闭"), this);
    // Push buttons in a dialog are auto-default otherwise, and Enter in a text field would press
    // one of them, for example start a test.
    for (QPushButton* b : { m_start, m_stop, m_save, m_close })
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    // The figures, in columns of five rows of label and value; the last column is how late the
    // frames were written against the rate (what the sending side added, not the link).
    const char* names[kFigureCount] = { QT_TR_NOOP("发送："), QT_TR_NOOP("接收："), QT_TR_NOOP("丢失："),
        QT_TR_NOOP("重复："), QT_TR_NOOP("乱序："), QT_TR_NOOP("损坏："), QT_TR_NOOP("延迟 p50："),
        QT_TR_NOOP("延迟 p99："), QT_TR_NOOP("最大延迟："), QT_TR_NOOP("用时："), QT_TR_NOOP("发送延迟 p50："),
        QT_TR_NOOP("发送延迟 p99："), QT_TR_NOOP("最大发送延迟：") };
    // Entries left null get no tool tip in the loop below.
    const char* tips[kFigureCount] = {};
    tips[kLatencyP50] = tips[kLatencyP99] = tips[kLatencyMax]
        = QT_TR_NOOP("从写出帧到接收窗口的内核收到该帧（回环测试为回送的帧）的时间");
    tips[kSendLatenessP50] = tips[kSendLatenessP99] = tips[kSendLatenessMax]
        = QT_TR_NOOP("帧实际写出的时刻比按速率应发的时刻晚多少（本程序忙或发送队列满造成，与链路无关）；"
                     "“尽快”发送时没有");
    auto* figures = new QGridLayout;
    constexpr int kRows = 5;
    for (int f = 0; f < kFigureCount; ++f) {
        m_figures[f] = new QLabel(QStringLiteral("-"), this);
        m_figures[f]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Room for ten digits and the unit, so the columns do not shift while the numbers grow
        // during a test.
        m_figures[f]->setMinimumWidth(
            m_figures[f]->fontMetrics().horizontalAdvance(QStringLiteral("0000000000 ms")));
        auto* name = new QLabel(tr(names[f]), this);
        if (tips[f]) {
            name->setToolTip(tr(tips[f]));
            m_figures[f]->setToolTip(tr(tips[f]));
        }
        // Fills downwards, then to the right: figure 7 goes to row 2, with its label in column 2
        // and its value in column 3. The names above must therefore follow the order of the figure
        // constants.
        const int r = f % kRows;
        const int c = (f / kRows) * 2;
        figures->addWidget(name, r, c);
        figures->addWidget(m_figures[f], r, c + 1);
    }
    // Stretches the last value column; with 13 figures that is 2 * (12 / 5) + 1 = 5.
    figures->setColumnStretch(2 * ((kFigureCount - 1) / kRows) + 1, 1);

    m_verdict = new QLabel(this);
    m_verdict->setWordWrap(true);
    m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = m_verdict->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    m_verdict->setFont(big);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_stepLine = new QLabel(this);
    // The six columns are named in ShowStepHeaders and filled in the same order in OnStepFinished.
    m_steps = new QTableWidget(0, 6, this);
    ShowStepHeaders();
    m_steps->verticalHeader()->hide();
    m_steps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_steps->horizontalHeader()->setStretchLastSection(true);
    m_steps->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_steps->setMaximumHeight(m_steps->verticalHeader()->defaultSectionSize() * 6);

    m_plots = new LinkTestPlots(this);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(m_searchBox);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(figures);
    right->addWidget(m_verdict);
    right->addWidget(m_stepLine);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addSpacing(12);
    top->addLayout(right, 1);

    // The steps take the dialog's whole width, so every column and the reason a step failed
    // show without scrolling.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_steps);
    layout->addWidget(m_plots, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_start, &QPushButton::clicked, this, [this] { StartTest(); });
    connect(m_stop, &QPushButton::clicked, this, &LinkTestDialog::StopTest);
    connect(m_save, &QPushButton::clicked, this, &LinkTestDialog::OnSave);
    // Closing goes through reject, which stops a running test before the dialog disappears.
    connect(m_close, &QPushButton::clicked, this, &LinkTestDialog::reject);
    // Connected after the controls have their first values: UpdateControls touches controls from
    // the whole dialog and must not run while some are still missing.
    connect(m_mode, &QComboBox::currentIndexChanged, this, &LinkTestDialog::UpdateControls);
    connect(m_fastest, &QCheckBox::toggled, this, &LinkTestDialog::UpdateControls);
    connect(m_searchBox, &QGroupBox::toggled, this, &LinkTestDialog::UpdateControls);
    connect(m_length, &QSpinBox::valueChanged, this, &LinkTestDialog::UpdateControls);
    connect(m_frameType, &QComboBox::currentIndexChanged, this, &LinkTestDialog::UpdateControls);
    // An emptied highest rate goes back to the bus's, once the user is done with the field.
    connect(m_maxRate, &QLineEdit::editingFinished, this, &LinkTestDialog::FollowBusCapacity);
}

// Depends on the connection's bit rate, the frame format and the data length, so a change of one
// of them calls for FollowBusCapacity. The result can have a fraction.
double LinkTestDialog::BusCapacity() const
{
    return BusLoad::FramesPerSecond(
        m_connection.BusBitRate(), m_frameType->currentIndex() == 1, false, m_length->value());
}

// Keeps the highest search rate at the bus's capacity until the user types another. If 4000 was
// filled in and the capacity becomes 8000, a field still showing "4000" changes to "8000", while a
// typed "3000" stays.
void LinkTestDialog::FollowBusCapacity()
{
    const int bitRate = m_connection.BusBitRate();
    // Whole frames only: a step at the rounded-up rate would ask for more than the bus carries.
    const QString capacity = FrameRate(std::floor(BusCapacity()));
    m_maxRateNote->setText(tr("%1 kbit/s 满载时 %2 帧/秒").arg(bitRate / 1000.0, 0, 'g', 6).arg(capacity));
    // A rate of the user's own stays; one this dialog filled in follows the bus.
    const QString shown = m_maxRate->text().trimmed();
    // Has to be decided before m_maxRateDefault is replaced on the next line, as it compares with
    // the value filled in last time.
    const bool following = shown.isEmpty() || shown == m_maxRateDefault;
    m_maxRateDefault = capacity;
    if (following)
        m_maxRate->setText(capacity);
}

QString LinkTestDialog::LengthNoteText(int length)
{
    // The wraps follow from the bits left for the sequence number: 2^7 = 128, 2^12 = 4096, 2^16 =
    // 65536. The spin box allows 1 to 8, so the default case serves 5 to 8 bytes.
    switch (length) {
    case 1:
        return tr("1 字节：7 位序号加 1 位奇偶校验（序号每 128 帧回绕）。");
    case 2:
        return tr("2 字节：12 位序号加 4 位 CRC（序号每 4096 帧回绕）。");
    case 3:
        return tr("3 字节：16 位序号加 8 位 CRC（序号每 65536 帧回绕）。");
    case 4:
        return tr("4 字节：32 位序号（高位在前），损坏表现为序号错误。");
    default:
        return tr("%1 字节：前 4 字节为 32 位序号，其后每字节为序号加字节位置的低 8 位。").arg(length);
    }
}

// The one place that derives what can be used from three facts: a test runs, the chosen mode, and
// whether a search is wanted. It must be called after m_test or m_search changes, since IsRunning
// looks at them.
void LinkTestDialog::UpdateControls()
{
    const bool running = IsRunning();
    const int mode = m_mode->currentIndex();
    const bool search = m_searchBox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> {
             m_mode, m_amountKind, m_amount, m_id, m_frameType, m_length, m_maxLoss, m_maxP99, m_searchBox })
        w->setEnabled(!running);
    m_peer->setEnabled(!running && mode == kPair);
    // Receive mode only checks: how fast frames come is up to the generator.
    m_fastest->setEnabled(!running && mode != kReceive && !search);
    // A rate of its own makes sense just for a single sending test that is not set to go as fast
    // as possible.
    m_rate->setEnabled(!running && mode != kReceive && !search && !m_fastest->isChecked());
    m_amountKind->setEnabled(!running && !search);
    m_amount->setEnabled(!running && !search);
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    // Results can be saved between tests, not during one, when the stored result would still be
    // that of the test before.
    m_save->setEnabled(!running && m_haveResult);
    m_lengthNote->setText(LengthNoteText(m_length->value()));
    FollowBusCapacity();
    // The steps belong to a rate search; a single test leaves the room to the figures and plots.
    m_stepLine->setVisible(search);
    m_steps->setVisible(search);
}

// Asks for the windows again and keeps the selection by name, because positions can shift when
// windows open or close. If the name is gone, the combo box selects the first entry by itself.
void LinkTestDialog::RefreshPeers()
{
    const QString current = m_peer->currentText();
    // Filled together with the combo box in the same order: ReadSetup uses the combo's index as an
    // index into this vector.
    m_peerList = m_peers ? m_peers() : std::vector<LinkTestPeer> {};
    m_peer->clear();
    for (const LinkTestPeer& p : m_peerList)
        m_peer->addItem(p.name);
    const int again = m_peer->findText(current);
    if (again >= 0)
        m_peer->setCurrentIndex(again);
}

// Checks the fields in turn and stops at the first one it refuses. On false, setup may be partly
// filled and must not be used, and *reason holds the explanation; reason itself must not be null.
bool LinkTestDialog::ReadSetup(Setup& setup, std::function<QString()>* reason)
{
    // The reason is kept as a function so that it can follow a change of language. It outlives
    // this call, so the functions given here capture copies of values, not references to locals.
    auto fail = [reason](std::function<QString()> why) {
        *reason = std::move(why);
        return false;
    };
    LinkTestParams& p = setup.test;
    const int mode = m_mode->currentIndex();
    // Echo is the fallback for an index that is neither kPair nor kReceive.
    p.mode = mode == kPair ? LinkTestMode::Pair
        : mode == kReceive ? LinkTestMode::Receive
                           : LinkTestMode::Echo;
    setup.search = m_searchBox->isChecked();
    // The window receives its own frames unless a pair test names another one below.
    setup.receiver = &m_connection;
    if (p.mode == LinkTestMode::Pair) {
        // The index is -1 when no other window is in the list.
        const int i = m_peer->currentIndex();
        if (i < 0 || i >= int(m_peerList.size()))
            return fail([] { return tr("成对测试需要一个接收窗口：请先打开项目中的另一个窗口并选择它。"); });
        if (!m_peerList[size_t(i)].connection)
            return fail([name = m_peerList[size_t(i)].name] { return tr("接收窗口“%1”已关闭。").arg(name); });
        setup.receiver = m_peerList[size_t(i)].connection;
    }
    // A search works by raising the sending rate, and in receive mode this window sends nothing.
    if (setup.search && p.mode == LinkTestMode::Receive)
        return fail([] { return tr("接收模式不能做速率搜索：速率由外部发生器决定。"); });

    double value = 0;
    // A rate of 0 covers both cases without a pace: frames that come from outside, and sending as
    // fast as possible.
    if (p.mode == LinkTestMode::Receive || m_fastest->isChecked()) {
        p.rate = 0;
    } else {
        if (!ReadNumber(m_rate, value) || value <= 0 || value > kMaxRate)
            return fail([] {
                return tr("速率必须是大于 0、不超过 %1 的数（帧/秒），或选择“尽快发送”。").arg(kMaxRate, 0, 'f', 0);
            });
        p.rate = value;
    }
    if (!setup.search) {
        if (m_amountKind->currentIndex() == kByCount) {
            bool ok = false;
            // Read as a whole number, so "10.5" and "-5" are refused here, while the time in the
            // other branch may have a fraction.
            const qulonglong count = m_amount->text().trimmed().toULongLong(&ok);
            if (!ok || count == 0 || double(count) > kMaxCount)
                return fail([] { return tr("帧数必须是 1 到 %1 之间的整数。").arg(kMaxCount, 0, 'f', 0); });
            p.count = count;
        } else {
            if (!ReadNumber(m_amount, value) || value <= 0 || value > kMaxSeconds)
                return fail(
                    [] { return tr("时长必须是大于 0、不超过 %1 的秒数。").arg(kMaxSeconds, 0, 'f', 0); });
            // 1.5 s becomes 1500 ms. A tiny time such as 0.0004 s would round to 0, so at least 1
            // ms is used.
            p.durationMs = std::max(1, int(std::lround(value * 1000)));
        }
    }

    // The identifier: the window's hexadecimal characters; a full stop reads as 0, spaces separate
    // nothing here, the value is the number the digits write.
    const QString idText = m_id->text();
    const QChar bad = FirstNonHexEditCharacter(idText);
    if (!bad.isNull())
        return fail([bad] { return tr("帧ID含有非十六进制字符“%1”。").arg(bad); });
    // "1 2.3" turns into "1203" and is read as 0x1203.
    QString digits = idText;
    digits.remove(QLatin1Char(' '));
    digits.replace(QLatin1Char('.'), QLatin1Char('0'));
    if (digits.isEmpty())
        return fail([] { return tr("请输入帧ID（十六进制）。"); });
    // Eight hexadecimal digits fit 32 bits, so after this check the conversion below cannot
    // overflow and needs no result flag.
    if (digits.size() > 8)
        return fail([] { return tr("帧ID最多 8 位十六进制数字。"); });
    p.identifier = digits.toUInt(nullptr, 16);
    p.extended = m_frameType->currentIndex() == 1;
    // Eight digits can still write more than a CAN identifier holds: 11 bits end at 7FF, 29 bits
    // at 1FFFFFFF.
    if (!p.extended && p.identifier > 0x7FF)
        return fail([] { return tr("标准帧的ID不能大于 7FF。"); });
    if (p.extended && p.identifier > 0x1FFFFFFF)
        return fail([] { return tr("扩展帧的ID不能大于 1FFFFFFF。"); });
    p.dataLength = m_length->value();

    // Gives -1 for an empty field, meaning no limit. A typed negative number is refused, so it
    // cannot be mistaken for that.
    auto limit = [&](QLineEdit* e, double max, double& out) {
        if (e->text().trimmed().isEmpty()) {
            out = -1;
            return true;
        }
        return ReadNumber(e, out) && out >= 0 && out <= max;
    };
    if (!limit(m_maxLoss, 100, p.limits.maxLossPercent))
        return fail([] { return tr("最大丢失率必须是 0 到 100 之间的数，留空表示不限。"); });
    // The upper bound is one hour in milliseconds, though the message names just the lower one.
    if (!limit(m_maxP99, 3'600'000, p.limits.maxLatencyP99Ms))
        return fail([] { return tr("最大延迟 p99 必须是不小于 0 的毫秒数，留空表示不限。"); });

    if (setup.search) {
        RateSearchParams& s = setup.searchParams;
        if (!ReadNumber(m_startRate, value) || value <= 0 || value > kMaxRate)
            return fail([] {
                return tr("起始速率必须是大于 0、不超过 %1 的数（帧/秒）。").arg(kMaxRate, 0, 'f', 0);
            });
        s.startRate = value;
        if (!ReadNumber(m_maxRate, value) || value <= 0 || value > kMaxRate)
            return fail([] {
                return tr("最高速率必须是大于 0、不超过 %1 的数（帧/秒）。").arg(kMaxRate, 0, 'f', 0);
            });
        // Equal rates pass.
        if (value < s.startRate)
            return fail([value, start = s.startRate] {
                return tr("最高速率 %1 帧/秒 低于起始速率 %2 帧/秒。").arg(FrameRate(value), FrameRate(start));
            });
        s.maxRate = value;
        // A factor of 1 or less would not raise the rate from step to step.
        if (!ReadNumber(m_factor, value) || value <= 1 || value > 100)
            return fail([] { return tr("每步倍数必须大于 1（不超过 100）。"); });
        s.factor = value;
        if (!ReadNumber(m_threshold, value) || value < 0 || value > 100)
            return fail([] { return tr("丢失阈值必须是 0 到 100 之间的数。"); });
        s.lossThresholdPercent = value;
        if (!ReadNumber(m_stepSeconds, value) || value <= 0 || value > kMaxSeconds)
            return fail([] { return tr("每步时长必须是大于 0 的秒数。"); });
        // Steps are measured by time, so the count is cleared. The copy into s.step has to come
        // last, when identifier, length and limits are already in p.
        p.count = 0;
        p.durationMs = std::max(1, int(std::lround(value * 1000)));
        s.step = p;
    }
    // The engine has the last word on the assembled parameters; its answer is put into a
    // translated sentence as it stands.
    const QString invalid = LinkTest::ValidateParams(p);
    if (!invalid.isEmpty())
        return fail([invalid] { return tr("参数无效：%1").arg(invalid); });
    return true;
}

// Returns true when an engine was started. The verdict and the origin that is saved with the
// results are replaced only after that point, while each refusal before it leaves its reason in
// the status line.
bool LinkTestDialog::StartTest()
{
    if (IsRunning())
        return false;
    // Windows may have opened or closed since the list was last filled, so ReadSetup must work on
    // a fresh one.
    RefreshPeers();
    FollowBusCapacity(); // the window's bit rate may have changed since the dialog opened
    Setup setup;
    std::function<QString()> reason;
    if (!ReadSetup(setup, &reason)) {
        ShowStatus(reason);
        return false;
    }
    if (m_connection.LinkUp() == 0) {
        ShowStatus([] { return tr("链路未连接，不能开始测试：请先启动本窗口的连接。"); });
        return false;
    }
    // In echo and receive mode this asks the same connection a second time; it matters for a pair
    // test.
    if (setup.receiver->LinkUp() == 0) {
        ShowStatus([peer = m_peer->currentText()] {
            return tr("接收窗口“%1”的链路未连接，不能开始测试。").arg(peer);
        });
        return false;
    }

    // Receive mode gets no sender at all, since the frames come from outside.
    CConnection* sender = setup.test.mode == LinkTestMode::Receive ? nullptr : &m_connection;
    // Set before the engine starts, because OnLinkStateChanged takes a missing receiver for a link
    // that is down.
    m_receiver = setup.receiver;
    // The window's own connection was connected in the constructor. Connecting it again would run
    // the slot twice per signal, and the disconnect at the end of a test would cut the lasting
    // connection too.
    if (setup.receiver != &m_connection) {
        connect(setup.receiver, &CConnection::linkEventAdded, this, &LinkTestDialog::OnLinkStateChanged);
        connect(
            setup.receiver, &CConnection::commandStatesChanged, this, &LinkTestDialog::OnLinkStateChanged);
    }
    QString error;
    bool started = false;
    if (setup.search) {
        m_search = std::make_unique<RateSearch>(setup.searchParams, sender, setup.receiver);
        connect(m_search.get(), &RateSearch::stepStarted, this, &LinkTestDialog::OnStepStarted);
        connect(m_search.get(), &RateSearch::stepFinished, this, &LinkTestDialog::OnStepFinished);
        connect(m_search.get(), &RateSearch::finished, this, &LinkTestDialog::OnSearchFinished);
        // StepResultText and the verdict measure the steps against this copy, so it must be in
        // place before the first step is reported.
        m_lastSearchParams = setup.searchParams;
        // Emptied before Start, since ShowStepLine numbers a step by the rows already in the
        // table.
        m_shownSteps.clear();
        m_steps->setRowCount(0);
        m_plots->Clear();
        started = m_search->Start(&error);
        if (!started)
            m_search.reset();
    } else {
        m_test = std::make_unique<LinkTest>(setup.test, sender, setup.receiver);
        connect(m_test.get(), &LinkTest::progress, this, &LinkTestDialog::ShowFigures);
        connect(m_test.get(), &LinkTest::finished, this, &LinkTestDialog::OnTestFinished);
        m_shownSteps.clear();
        m_steps->setRowCount(0);
        // A negative rate means that no search step is under way, and keeps the step line empty
        // when the language changes.
        m_stepRate = -1;
        m_stepLine->clear();
        m_plots->Clear();
        started = m_test->Start(&error);
        if (!started)
            m_test.reset();
    }
    if (!started) {
        // This one answer of the engine is known by its exact English words and replaced by a
        // translated hint; others are shown as given.
        ShowStatus([error] {
            return error == QLatin1String("link is not connected")
                ? tr("链路未连接，不能开始测试：请先启动本窗口的连接。")
                : tr("不能开始测试：%1").arg(error);
        });
        // Takes back the connections made above for another window, leaving those to this window's
        // own connection alone.
        if (setup.receiver != &m_connection)
            QObject::disconnect(setup.receiver, nullptr, this, nullptr);
        m_receiver = nullptr;
        return false;
    }
    m_origin = LinkTestOrigin {};
    m_origin.started = QDateTime::currentDateTime();
    m_origin.window = DescribeWindow(m_connection);
    // Only a pair test has a second window to name in the saved results.
    if (setup.test.mode == LinkTestMode::Pair)
        m_origin.receivingWindow = DescribeWindow(*setup.receiver);
    // The old verdict must not stand beside the figures of the new test.
    m_verdict->clear();
    m_verdict->setStyleSheet(QString());
    ShowStatus([] { return tr("测试进行中…"); });
    if (m_test)
        ShowFigures(m_test->Snapshot());
    // Needs the started engine, because the buttons switch on IsRunning.
    UpdateControls();
    return true;
}

// Asks whichever engine exists to stop and does nothing when there is none. The result still comes
// through the finished handlers.
void LinkTestDialog::StopTest()
{
    if (m_search)
        m_search->Stop();
    else if (m_test)
        m_test->Stop(kStopped);
}

bool LinkTestDialog::IsRunning() const
{
    return (m_test && m_test->IsRunning()) || (m_search && m_search->IsRunning());
}

void LinkTestDialog::OnLinkStateChanged()
{
    if (!IsRunning())
        return;
    // A receiver that is gone counts as down. Without a second window m_receiver is this
    // connection, and the last test repeats the first.
    const bool down = m_connection.LinkUp() == 0 || !m_receiver || m_receiver->LinkUp() == 0;
    if (!down)
        return;
    // A search is stopped without a reason of its own; a single test carries kLinkDown, which
    // EndReason turns into words for the verdict.
    if (m_search)
        m_search->Stop();
    else if (m_test)
        m_test->Stop(kLinkDown);
}

bool LinkTestDialog::event(QEvent* e)
{
    // The base class goes first, so the layout has dealt with the event before its needs are
    // measured.
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize)
        KeepContentsWhole();
    return handled;
}

void LinkTestDialog::KeepContentsWhole()
{
    // A wrapped text (the length note, the verdict) needs more lines the narrower the dialog is,
    // and the verdict grows when a test ends. The window's minimum height follows what the
    // contents need at the present width, so no text is squeezed into less than its lines.
    QLayout* l = layout();
    if (!l || !l->hasHeightForWidth())
        return;
    // Asks for the height at the present width, which grows as the dialog gets narrower and texts
    // wrap onto more lines.
    const int need = l->totalHeightForWidth(width());
    // An unchanged value is left alone, since a new minimum can resize the dialog and bring this
    // method back through event.
    if (need > 0 && need != minimumHeight())
        setMinimumHeight(need);
}

// Escape and the window's close button come here too in a QDialog, so a test does not go on behind
// a closed dialog.
void LinkTestDialog::reject()
{
    StopTest();
    QDialog::reject();
}

// Serves running tests, finished steps and final results alike, and keeps the snapshot so that
// Retranslate can show it again.
void LinkTestDialog::ShowFigures(const LinkTestSnapshot& s)
{
    m_shownFigures = s;
    m_figuresShown = true;
    const LinkTestCounts& c = s.counts;
    m_figures[kSent]->setText(QString::number(c.sent));
    m_figures[kReceived]->setText(QString::number(c.received));
    m_figures[kLost]->setText(tr("%1（%2 %）").arg(c.lost).arg(Percent(s.LossPercent())));
    m_figures[kDuplicated]->setText(QString::number(c.duplicated));
    m_figures[kOutOfOrder]->setText(QString::number(c.outOfOrder));
    m_figures[kCorrupted]->setText(QString::number(c.corrupted));
    // Without samples there is no latency to tell, and a dash avoids showing it as a measured 0
    // ms. The sending lateness below is treated the same way.
    const bool latency = s.latencySamples > 0;
    m_figures[kLatencyP50]->setText(
        latency ? Milliseconds(s.latencyP50Us) + QStringLiteral(" ms") : QStringLiteral("-"));
    m_figures[kLatencyP99]->setText(
        latency ? Milliseconds(s.latencyP99Us) + QStringLiteral(" ms") : QStringLiteral("-"));
    m_figures[kLatencyMax]->setText(
        latency ? Milliseconds(s.latencyMaxUs) + QStringLiteral(" ms") : QStringLiteral("-"));
    m_figures[kElapsed]->setText(tr("%1 秒").arg(double(s.elapsedUs) / 1e6, 0, 'f', 1));
    const bool lateness = s.sendLatenessSamples > 0;
    m_figures[kSendLatenessP50]->setText(
        lateness ? Milliseconds(s.sendLatenessP50Us) + QStringLiteral(" ms") : QStringLiteral("-"));
    m_figures[kSendLatenessP99]->setText(
        lateness ? Milliseconds(s.sendLatenessP99Us) + QStringLiteral(" ms") : QStringLiteral("-"));
    m_figures[kSendLatenessMax]->setText(
        lateness ? Milliseconds(s.sendLatenessMaxUs) + QStringLiteral(" ms") : QStringLiteral("-"));
    m_plots->Show(s);
}

namespace {

// One failed limit of a finished test, in the interface language; the limit's key leads the line
// as it does in the saved results.
QString FailureLine(const QString& failure, const LinkTestSnapshot& s)
{
    // A receiving test does not know how many frames were sent, so it takes received plus lost:
    // 990 received and 10 lost give 1000.
    const uint64_t base
        = s.params.mode == LinkTestMode::Receive ? s.counts.received + s.counts.lost : s.counts.sent;
    // The engine's text is recognised by the key it begins with; the figures are taken from the
    // snapshot, not from that text.
    if (failure.startsWith(QLatin1String("max_loss_percent")))
        return LinkTestDialog::tr("最大丢失率 max_loss_percent：丢失 %1 %（%2 / %3 帧），超过 %4 %")
            .arg(Percent(s.LossPercent()))
            .arg(s.counts.lost)
            .arg(base)
            .arg(s.params.limits.maxLossPercent);
    if (failure.startsWith(QLatin1String("max_latency_p99_ms"))) {
        // With a latency limit set, a test that measured no latency is reported as failed for that
        // reason, not with a p99 of zero.
        if (s.latencySamples == 0)
            return LinkTestDialog::tr("最大延迟 max_latency_p99_ms：没有测到延迟");
        return LinkTestDialog::tr("最大延迟 max_latency_p99_ms：延迟 p99 %1 ms，超过 %2 ms")
            .arg(Milliseconds(s.latencyP99Us))
            .arg(s.params.limits.maxLatencyP99Ms);
    }
    // A limit this function does not know is still shown, in the engine's own words.
    return failure;
}

QString EndReason(const QString& reason)
{
    if (reason == kLinkDown)
        return LinkTestDialog::tr("链路断开");
    // An end without a stated reason reads as stopped.
    if (reason == kStopped || reason.isEmpty())
        return LinkTestDialog::tr("已停止");
    return reason;
}

} // namespace

void LinkTestDialog::OnTestFinished(const LinkTestSnapshot& s)
{
    ShowFigures(s);
    // The snapshot is copied here for the verdict, for saving and for a later change of language,
    // as the engine that reported it is about to go.
    m_lastTest = s;
    m_wasSearch = false;
    m_haveResult = true;
    // The engine object goes from the event loop, not from inside its own signal.
    if (m_test)
        m_test.release()->deleteLater();
    // Comes after m_test was let go: IsRunning is then false, and UpdateControls inside Finish
    // enables the start button again.
    Finish(LinkTestSummary::OfTest(s));
}

void LinkTestDialog::OnStepStarted(double rate)
{
    m_stepRate = rate;
    ShowStepLine();
    // The progress link is moved from step to step, because the search hands out a test object
    // through CurrentTest that belongs to the present step.
    QObject::disconnect(m_progressLink);
    if (const LinkTest* step = m_search ? m_search->CurrentTest() : nullptr)
        m_progressLink = connect(step, &LinkTest::progress, this, &LinkTestDialog::ShowFigures);
}

void LinkTestDialog::ShowStepLine()
{
    if (m_stepRate < 0)
        m_stepLine->clear();
    else
        m_stepLine->setText(tr("第 %1 步：%2 帧/秒").arg(m_steps->rowCount() + 1).arg(FrameRate(m_stepRate)));
}

void LinkTestDialog::OnStepFinished(const RateSearchStep& step)
{
    // Cut before the step's final figures are shown, so late progress of this step cannot
    // overwrite them.
    QObject::disconnect(m_progressLink);
    ShowFigures(step.result);
    const LinkTestSnapshot& s = step.result;
    // Runs parallel to the table's rows; Retranslate pairs row n with entry n to write the result
    // text again.
    m_shownSteps.push_back(step);
    const int row = m_steps->rowCount();
    m_steps->insertRow(row);
    // The order must match ShowStepHeaders, with the result in the column Retranslate knows as
    // kStepResultColumn.
    const QStringList cells = { FrameRate(step.rate), QString::number(s.counts.sent),
        QString::number(s.counts.lost), Percent(s.LossPercent()),
        s.latencySamples > 0 ? Milliseconds(s.latencyP99Us) : QStringLiteral("-"), StepResultText(step) };
    for (int c = 0; c < cells.size(); ++c)
        m_steps->setItem(row, c, new QTableWidgetItem(cells[c]));
    m_steps->scrollToBottom();
}

QString LinkTestDialog::StepResultText(const RateSearchStep& step) const
{
    if (step.passed)
        return tr("通过");
    const LinkTestSnapshot& s = step.result;
    // A step that was cut short is explained by that alone; its figures are not held against the
    // limits.
    if (s.stoppedEarly)
        return EndReason(s.endReason);
    // Every reason the step failed for, in the order the search judges them.
    QStringList reasons;
    // The search threshold and the general loss limit are separate: with a threshold of 0 %, a
    // limit of 1 % and a loss of 2 %, both reasons are listed.
    if (s.LossPercent() > m_lastSearchParams.lossThresholdPercent)
        reasons << tr("丢失 %1 % 超过阈值 %2 %")
                       .arg(Percent(s.LossPercent()))
                       .arg(m_lastSearchParams.lossThresholdPercent);
    // A failure that does not begin with the loss key is taken as one of latency, either
    // unmeasured or too high.
    for (const QString& f : s.failures) {
        if (f.startsWith(QLatin1String("max_loss_percent")))
            reasons << tr("丢失 %1 % 超过最大丢失率 %2 %")
                           .arg(Percent(s.LossPercent()))
                           .arg(s.params.limits.maxLossPercent);
        else if (s.latencySamples == 0)
            reasons << tr("没有测到延迟");
        else
            reasons << tr("延迟 p99 %1 ms 超过 %2 ms")
                           .arg(Milliseconds(s.latencyP99Us))
                           .arg(s.params.limits.maxLatencyP99Ms);
    }
    // The step failed although neither loss nor latency was over its limit, so what remains to
    // tell is the rate that was really sent.
    if (reasons.isEmpty())
        reasons << tr("只发出 %1 帧/秒").arg(FrameRate(s.SentRate()));
    return reasons.join(tr("；"));
}

void LinkTestDialog::OnSearchFinished(const RateSearchResult& r)
{
    QObject::disconnect(m_progressLink);
    // Stored before Finish, because the verdict lines and SaveResults read the search from here.
    m_lastSearch = r;
    m_wasSearch = true;
    m_haveResult = true;
    m_stepRate = -1;
    m_stepLine->clear();
    if (m_search)
        m_search.release()->deleteLater();
    // As with a single test, m_search is already released, so the controls come back to their idle
    // state.
    Finish(LinkTestSummary::OfSearch(r, m_lastSearchParams));
}

// What the search found, naming the loss (and p99) a passing step was allowed, and why it ended.
QStringList LinkTestDialog::SearchVerdictLines() const
{
    const RateSearchResult& r = m_lastSearch;
    const RateSearchParams& p = m_lastSearchParams;
    const LinkTestLimits& limits = p.step.limits;
    const double allowedLoss = p.AllowedLossPercent();
    // Limits of 0 and above are real, -1 means none; 0 ms must therefore still be named in the
    // text.
    const bool latencyLimit = limits.maxLatencyP99Ms >= 0;
    QStringList lines;
    if (r.stoppedEarly)
        lines << tr("速率搜索未完成：已停止");
    const QString highest = FrameRate(r.highestLosslessRate);
    // No rate above 0 means that no step passed, so the starting rate is named. Otherwise the
    // wording depends on whether loss is allowed and whether latency is limited, which makes four
    // cases.
    if (r.highestLosslessRate <= 0)
        lines << tr("起始速率 %1 帧/秒 就未通过").arg(FrameRate(p.startRate));
    else if (allowedLoss == 0 && !latencyLimit)
        lines << tr("无丢失的最高速率：%1 帧/秒").arg(highest);
    else if (allowedLoss == 0)
        lines << tr("无丢失、延迟 p99 不超过 %1 ms 的最高速率：%2 帧/秒")
                     .arg(limits.maxLatencyP99Ms)
                     .arg(highest);
    else if (!latencyLimit)
        lines << tr("丢失不超过 %1 % 的最高速率：%2 帧/秒").arg(allowedLoss).arg(highest);
    else
        lines << tr("丢失不超过 %1 %、延迟 p99 不超过 %2 ms 的最高速率：%3 帧/秒")
                     .arg(allowedLoss)
                     .arg(limits.maxLatencyP99Ms)
                     .arg(highest);
    // Explains why a complete search ended. A failed last step marks the limit that was found; a
    // passed one means that the highest rate or the number of steps ran out first.
    if (!r.stoppedEarly && !r.steps.empty()) {
        const RateSearchStep& last = r.steps.back();
        if (!last.passed)
            lines << tr("%1 帧/秒 未通过：%2").arg(FrameRate(last.rate), StepResultText(last));
        else
            lines << tr("每一步都通过，未找到极限（最高速率 %1 帧/秒，最多 %2 步）。")
                         .arg(FrameRate(p.maxRate))
                         .arg(p.maxSteps);
    }
    return lines;
}

QStringList LinkTestDialog::VerdictLines() const
{
    // The first line is the plain pass or fail from m_summary; the lines after it give the
    // reasons, from the search or from the single test.
    QStringList lines { m_summary.Passed() ? tr("通过") : tr("未通过") };
    if (m_wasSearch) {
        lines << SearchVerdictLines();
        return lines;
    }
    const LinkTestSnapshot& s = m_lastTest;
    if (s.stoppedEarly)
        lines << tr("测试未完成：%1").arg(EndReason(s.endReason));
    for (const QString& f : s.failures)
        lines << FailureLine(f, s);
    return lines;
}

void LinkTestDialog::ShowVerdict()
{
    // Reads m_summary and the stored results, so those must be set first. Text and colour both
    // follow m_summary.
    m_verdict->setText(VerdictLines().join(QLatin1Char('\n')));
    m_verdict->setStyleSheet(
        m_summary.Passed() ? QStringLiteral("color: #1a7f37;") : QStringLiteral("color: #c62828;"));
}

// The common end of single tests and searches. The caller has already stored its result and
// released its engine; here the receiver is let go, the end time taken and the outcome shown.
void LinkTestDialog::Finish(const LinkTestSummary& summary)
{
    // Undoes what StartTest connected for another window. The window's own connection is left out,
    // as its signals are needed for the next test.
    if (m_receiver && m_receiver.data() != &m_connection)
        QObject::disconnect(m_receiver.data(), nullptr, this, nullptr);
    m_receiver = nullptr;
    m_origin.finished = QDateTime::currentDateTime();
    // Has to be set ahead of ShowVerdict, which reads it.
    m_summary = summary;
    ShowVerdict();
    ShowStatus([] { return tr("测试结束。"); });
    UpdateControls();
    // Emitted last, so a listener that calls SaveResults finds result, origin and verdict
    // complete.
    Q_EMIT testFinished(summary);
}

// Keeps the function as well as showing its text, so Retranslate can call it again. It may run
// much later and must own the values it uses; an empty function clears the line.
void LinkTestDialog::ShowStatus(std::function<QString()> text)
{
    m_statusText = std::move(text);
    m_status->setText(m_statusText ? m_statusText() : QString());
}

void LinkTestDialog::ShowTitle()
{
    setWindowTitle(tr("测试 - %1").arg(QString::fromStdString(m_connection.Name())));
}

void LinkTestDialog::ShowStepHeaders()
{
    m_steps->setHorizontalHeaderLabels({ tr("速率（帧/秒）"), tr("发送"), tr("丢失"), tr("丢失率（%）"),
        tr("延迟 p99（毫秒）"), tr("结果") });
}

void LinkTestDialog::Retranslate()
{
    ShowTitle();
    ShowStepHeaders();
    // Bounded by both the rows and the stored steps. Just the result column holds words; the other
    // cells are numbers and stay.
    for (int row = 0; row < m_steps->rowCount() && row < int(m_shownSteps.size()); ++row) {
        if (QTableWidgetItem* result = m_steps->item(row, kStepResultColumn))
            result->setText(StepResultText(m_shownSteps[size_t(row)]));
    }
    ShowStepLine();
    // Before the first test there is no snapshot, and the dashes must not be replaced by zeros.
    if (m_figuresShown)
        ShowFigures(m_shownFigures);
    // During a test the verdict is blank and m_summary still belongs to the one before, so it is
    // not brought back.
    if (m_haveResult && !IsRunning())
        ShowVerdict();
    if (m_statusText)
        m_status->setText(m_statusText());
    UpdateControls(); // the note on the data length
}

// Writes the result as JSON and, beside it, as CSV with the same base name. Returns an empty text
// on success, otherwise the message to show.
QString LinkTestDialog::SaveResults(const QString& jsonPath) const
{
    if (!m_haveResult)
        return tr("还没有测试结果。");
    QJsonObject json;
    std::vector<LinkTestSnapshot> rows;
    if (m_wasSearch) {
        json = RateSearchToJson(m_lastSearch, m_lastSearchParams);
        // The CSV gets a snapshot per search step; a single test gives just one.
        for (const RateSearchStep& step : m_lastSearch.steps)
            rows.push_back(step.result);
    } else {
        json = LinkTestToJson(m_lastTest);
        rows.push_back(m_lastTest);
    }
    AddOrigin(json, m_origin);
    const QFileInfo info(jsonPath);
    // Only the last suffix is exchanged: "run.a.json" leads to "run.a.csv" in the same folder.
    const QString csvPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".csv"));
    QString error;
    if (!WriteReportFile(jsonPath, QJsonDocument(json).toJson(QJsonDocument::Indented), &error))
        return tr("无法写入“%1”：%2").arg(QDir::toNativeSeparators(jsonPath), error);
    // When this second file fails, the JSON file has already been written and stays.
    if (!WriteReportFile(csvPath, LinkTestsToCsv(rows), &error))
        return tr("无法写入“%1”：%2").arg(QDir::toNativeSeparators(csvPath), error);
    return QString();
}

void LinkTestDialog::OnSave()
{
    QString path = MessageBox::getSaveFileName(this, tr("保存测试结果"), QString(), tr("JSON 文件 (*.json)"));
    // An empty path means the chooser was cancelled, and the status line is left as it was.
    if (path.isEmpty())
        return;
    // "run1" becomes "run1.json", while a name that already has a suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".json");
    const QString error = SaveResults(path);
    if (!error.isEmpty()) {
        ShowStatus([error] { return error; }); // the system's reason, in the words it gave
        MessageBox::warning(this, error);
        return;
    }
    const QFileInfo info(path);
    // The names are copied into the function, because it is called again after this method has
    // returned.
    ShowStatus([name = info.fileName(), base = info.completeBaseName()] {
        return tr("结果已保存：%1 和 %2.csv").arg(name, base);
    });
}
