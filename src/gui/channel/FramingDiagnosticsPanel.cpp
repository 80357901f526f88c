/*
 * Builds and keeps current a page of framing counters read from the connection's
 * FramingDiagnostics. Nothing but the connection reference is set up at construction; the first
 * showEvent runs Build, which creates the labels, the per-read table, the button and the timer.
 * From then on Refresh, run on show, on each timer tick and after a clear, copies the counters
 * into the widgets, and hideEvent stops the timer. Four tables tie a counter to its text, its
 * field, its grid cell and its label, so adding a counter means changing the enum, kCounterTexts,
 * kFramingCounters and kLayout together.
 */
#include "channel/FramingDiagnosticsPanel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <iterator>

#include "channel/CConnection.h"

namespace {

// Holds untranslated source strings marked for extraction; Build passes them through tr() when the
// labels are made.
struct CounterText {
    const char* name;
    const char* tip;
};

// In the order of the Counter enum; the names are what the page shows beside each value.
constexpr CounterText kCounterTexts[] = {
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "接收字节数"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "从套接字读到的全部字节") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "读取次数"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "TCP的读取次数，或收到的UDP数据报个数") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "关闭时不完整的记录"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "TCP连接关闭时只收到一部分的13字节记录，已丢弃") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "不完整记录的字节"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "这些不完整记录已收到的字节数") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "丢弃的UDP数据报"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "长度不是13的倍数的UDP数据报，整个丢弃") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "保留位非零"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "字节0的保留位(位5-4)被置1的记录") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "长度大于8"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "长度字段为9到15的记录") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "填充字节非零"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "数据长度之后的字节不为0的记录") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "标准帧ID大于7FF"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "标准帧的帧ID超出11位的记录") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "扩展帧ID大于1FFFFFFF"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "扩展帧的帧ID超出29位的记录（照原样显示，有的转换器会屏蔽高3位）") },
    { QT_TRANSLATE_NOOP("FramingDiagnosticsPanel", "无内核时间的读取"),
        QT_TRANSLATE_NOOP("FramingDiagnosticsPanel",
            "内核没有给出接收时间的读取次数（TCP读取或UDP数据报），其中的帧以读取时刻为时间") },
};
// Both tables are indexed by Counter. The asserts catch a missing or extra row, but not two rows
// in the wrong order, which would show a value under another counter's name.
static_assert(std::size(kCounterTexts) == FramingDiagnosticsPanel::kCounterCount);
static_assert(std::size(kFramingCounters) == FramingDiagnosticsPanel::kCounterCount);

// Three counters a row: the totals and the reads without the kernel's time first, then the faults
// of the link, then those of records.
constexpr int kCountersPerRow = 3;
// Position in this array decides the grid cell, independently of the enum order. Each counter has
// to appear exactly once: the assert below checks only the length, and a counter left out in
// favour of a duplicate would have a null label, which ShowValue would dereference at the first
// non-zero value.
constexpr FramingDiagnosticsPanel::Counter kLayout[] = {
    FramingDiagnosticsPanel::kBytes,
    FramingDiagnosticsPanel::kReads,
    FramingDiagnosticsPanel::kReadsWithoutKernelTime,
    FramingDiagnosticsPanel::kDatagramsDropped,
    FramingDiagnosticsPanel::kPartialAtClose,
    FramingDiagnosticsPanel::kPartialBytesAtClose,
    FramingDiagnosticsPanel::kReservedBits,
    FramingDiagnosticsPanel::kLengthAbove8,
    FramingDiagnosticsPanel::kPaddingNotZero,
    FramingDiagnosticsPanel::kStandardIdAbove7FF,
    FramingDiagnosticsPanel::kExtendedIdAbove1FFFFFFF,
};
static_assert(std::size(kLayout) == FramingDiagnosticsPanel::kCounterCount);

// The buckets of FramingDiagnostics::recordsPerRead.
const char* const kBucketTexts[] = { "0", "1", "2-3", "4-7", "8-15", "16-31", "32-63", "≥64" };
// Refresh uses the table's column number as the index into recordsPerRead, so there must be as
// many labels as buckets.
static_assert(std::size(kBucketTexts) == std::tuple_size_v<decltype(FramingDiagnostics::recordsPerRead)>);

} // namespace

FramingDiagnosticsPanel::FramingDiagnosticsPanel(CConnection& connection, QWidget* parent)
    : QWidget(parent)
    , m_connection(connection)
{
}

// Reads the field through the pointer to member stored for the counter. kCounterCount, or anything
// above it, gives 0 instead of reading past the table.
uint64_t FramingDiagnosticsPanel::Value(const FramingDiagnostics& d, Counter counter)
{
    return counter < kCounterCount ? d.*kFramingCounters[counter].field : 0;
}

bool FramingDiagnosticsPanel::IndicatesFault(Counter counter)
{
    return counter < kCounterCount && kFramingCounters[counter].fault;
}

// False before the first show, when there is no timer yet, and again while the page is hidden.
bool FramingDiagnosticsPanel::IsRefreshing() const
{
    return m_timer != nullptr && m_timer->isActive();
}

// Reports the state last drawn by ShowValue, not the connection's present value. The counter must
// be below kCounterCount, as it indexes the array directly.
bool FramingDiagnosticsPanel::IsHighlighted(Counter counter) const
{
    return m_highlighted[size_t(counter)];
}

// Runs once, from the first showEvent. It sets m_clear, which is what IsBuilt tests, and creates
// the timer without starting it.
void FramingDiagnosticsPanel::Build()
{
    // Created without a parent; the scroll area takes ownership in setWidget below.
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // Room for ten digits is reserved, so the columns do not shift as the counters grow up to that
    // length.
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("0000000000"));
    for (size_t i = 0; i < std::size(kLayout); ++i) {
        const Counter counter = kLayout[i];
        // Each counter takes two grid columns, name then value. With three a row, index 4 lands in
        // row 1, columns 2 and 3.
        const int row = int(i) / kCountersPerRow;
        const int column = 2 * (int(i) % kCountersPerRow);
        const CounterText& text = kCounterTexts[counter];
        auto* name = new QLabel(tr(text.name), content);
        name->setToolTip(tr(text.tip));
        // The starting "0" matches the zeros in m_shown, which lets ShowValue skip counters that
        // have not moved.
        auto* value = new QLabel(QStringLiteral("0"), content);
        value->setToolTip(tr(text.tip));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(digits);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, column);
        grid->addWidget(value, row, column + 1);
        m_values[counter] = value;
    }
    // Rounds up so that a partly filled last row counts: 11 counters give (11 + 3 - 1) / 3 = 4
    // rows, and the table's caption goes into row 4.
    const int counterRows = int(std::size(kLayout) + kCountersPerRow - 1) / kCountersPerRow;

    m_clear = new QPushButton(tr("清零"), content);
    // Keeps Enter in a dialog from pressing this button by default and wiping the counts.
    m_clear->setAutoDefault(false);
    m_clear->setToolTip(tr("把本窗口的诊断计数全部清零"));
    grid->addWidget(m_clear, 0, 2 * kCountersPerRow + 1, Qt::AlignRight | Qt::AlignTop);
    // The empty column between the counters and the button takes the spare width, which keeps the
    // counters packed to the left.
    grid->setColumnStretch(2 * kCountersPerRow, 1);

    auto* perReadName = new QLabel(tr("每次读取完成的记录数（表中为读取次数）"), content);
    grid->addWidget(perReadName, counterRows, 0, 1, 2 * kCountersPerRow);

    const int buckets = int(std::size(kBucketTexts));
    m_perRead = new QTableWidget(1, buckets, content);
    m_perRead->verticalHeader()->hide();
    m_perRead->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_perRead->setSelectionMode(QAbstractItemView::NoSelection);
    m_perRead->setFocusPolicy(Qt::NoFocus);
    m_perRead->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_perRead->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_perRead->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_perRead->horizontalHeader()->setHighlightSections(false);
    const int cellWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 8;
    for (int b = 0; b < buckets; ++b) {
        // The last label contains a non-ASCII character, hence the explicit UTF-8 conversion.
        m_perRead->setHorizontalHeaderItem(b, new QTableWidgetItem(QString::fromUtf8(kBucketTexts[b])));
        auto* cell = new QTableWidgetItem(QStringLiteral("0"));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_perRead->setItem(0, b, cell);
        m_perRead->setColumnWidth(b, cellWidth);
    }
    // Has to come before the fixed size is computed, because rowHeight(0) below depends on it.
    m_perRead->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    const int frame = 2 * m_perRead->frameWidth();
    // Both scroll bars are off, so the table must be exactly as large as its eight columns,
    // header, single row and frame; anything smaller would cut cells off with no way to reach
    // them.
    m_perRead->setFixedSize(cellWidth * buckets + frame,
        m_perRead->horizontalHeader()->sizeHint().height() + m_perRead->rowHeight(0) + frame);
    grid->addWidget(m_perRead, counterRows + 1, 0, 1, 2 * kCountersPerRow + 1, Qt::AlignLeft);
    grid->setRowStretch(counterRows + 2, 1);

    // The window's bottom pane is a few lines high; the page scrolls rather than squeezing.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &FramingDiagnosticsPanel::Refresh);
    connect(m_clear, &QPushButton::clicked, this, &FramingDiagnosticsPanel::OnClear);
}

// Touches the label only when something differs, since it runs for every counter on each tick. For
// a fault counter, going from 0 to 3 changes the text and turns it red and bold, 3 to 4 changes
// only the text, and a clear back to 0 restores the normal look.
void FramingDiagnosticsPanel::ShowValue(Counter counter, uint64_t value)
{
    QLabel* label = m_values[counter];
    if (value == m_shown[counter])
        return; // the label shows it already (it starts at 0)
    m_shown[counter] = value;
    label->setText(QString::number(value));
    const bool fault = IndicatesFault(counter) && value != 0;
    if (fault == m_highlighted[counter])
        return;
    m_highlighted[counter] = fault;
    QPalette p = label->palette();
    // The normal colour comes from the panel's palette, as the label's own may still hold the
    // fault colour.
    p.setColor(QPalette::WindowText, fault ? FaultColor() : palette().color(QPalette::WindowText));
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(fault);
    label->setFont(f);
}

void FramingDiagnosticsPanel::Refresh()
{
    // The widgets used below exist only after Build; before the first show there is nothing to
    // update.
    if (!IsBuilt())
        return;
    const FramingDiagnostics& d = m_connection.Diagnostics();
    for (int c = 0; c < kCounterCount; ++c)
        ShowValue(Counter(c), Value(d, Counter(c)));
    for (int b = 0; b < m_perRead->columnCount(); ++b) {
        QTableWidgetItem* cell = m_perRead->item(0, b);
        const QString text = QString::number(d.recordsPerRead[size_t(b)]);
        // Setting an item's text notifies the view even if the text is the same, so unchanged
        // cells are left alone.
        if (cell->text() != text)
            cell->setText(text);
    }
}

void FramingDiagnosticsPanel::OnClear()
{
    m_connection.ClearDiagnostics();
    // Shows the zeros at once rather than at the next tick, up to a second later.
    Refresh();
}

void FramingDiagnosticsPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!IsBuilt())
        Build();
    // Reads the counters immediately, since they may have moved while the page was hidden and the
    // timer first fires after a full interval. The timer exists here because Build has run.
    Refresh();
    m_timer->start();
}

void FramingDiagnosticsPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Null if the page is hidden before it was ever built.
    if (m_timer)
        m_timer->stop();
}
