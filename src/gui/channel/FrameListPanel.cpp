#include "channel/FrameListPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "channel/CConnection.h"
#include "channel/FrameFilterBar.h"
#include "channel/FrameFindBar.h"
#include "channel/FrameListModel.h"
#include "channel/LinkEventListModel.h"
#include "signals/FrameSignalsView.h"
#include "trace/FrameDetails.h"
#include "trace/TabText.h"

namespace {
constexpr int kMinIndexDigits = 7; // the number column never elides a number of this many digits
constexpr int kDetailLines = 5; // the details text

QString DetailsPlaceholder()
{
    return FrameListPanel::tr("选中列表中的一行，这里显示它的13字节记录和各个字段。");
}
} // namespace

FrameListPanel::FrameListPanel(
    const CConnection& connection, FrameListModel* model, QTableView* list, QWidget* parent)
    : QWidget(parent)
    , m_connection(connection)
    , m_model(model)
    , m_list(list)
{
    m_filterBar = new FrameFilterBar(this);
    m_pause = new QPushButton(tr("暂停显示"), this);
    m_pause->setCheckable(true);
    m_pause->setAutoDefault(false);
    m_pause->setToolTip(tr("列表停止滚动；帧照常接收、计数、记录"));
    m_follow = new QCheckBox(tr("跟随最新"), this);
    m_follow->setChecked(true);
    m_findButton = new QPushButton(tr("查找"), this);
    m_findButton->setAutoDefault(false);
    m_findButton->setToolTip(tr("按帧ID或数据查找 (Ctrl+F)"));

    // Several rows are selected for copying.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->installEventFilter(this);

    const QFont fixed = m_list->font();
    // A label, not a text edit: light enough for a window that opens with 200 others.
    m_details = new QLabel(this);
    m_details->setFont(fixed);
    m_details->setTextFormat(Qt::PlainText);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setContentsMargins(6, 4, 6, 4);
    m_details->setBackgroundRole(QPalette::Base);
    m_details->setAutoFillBackground(true);
    m_placeholderColor = m_details->palette().color(QPalette::PlaceholderText);
    m_frameSignals = new FrameSignalsView(this);
    m_frameSignals->setFont(fixed);
    auto* detailsPage = new QWidget(this);
    auto* detailsLayout = new QHBoxLayout(detailsPage);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(0);
    detailsLayout->addWidget(m_details);
    detailsLayout->addWidget(m_frameSignals, 1);
    ShowDetailsOf(-1);

    // The events table is made when its tab is first shown: a window opens with 200 others.
    m_eventModel = new LinkEventListModel(connection, this);
    m_eventsPage = new QWidget(this);
    auto* eventsLayout = new QVBoxLayout(m_eventsPage);
    eventsLayout->setContentsMargins(0, 0, 0, 0);

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(detailsPage, tr("帧详情"));
    m_tabs->addTab(m_eventsPage, tr("连接事件"));

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(true);
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_tabs);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // The details' five lines are never cut; the splitter may still fold the pane away.
    m_details->setMinimumHeight(QFontMetrics(fixed).lineSpacing() * kDetailLines + 8 + 4);
    const int detailHeight = m_details->minimumHeight() + m_tabs->tabBar()->sizeHint().height();
    // The list takes whatever the details leave (its stretch); the details keep their five lines.
    m_splitter->setSizes({ 1, detailHeight });

    // The controls keep the window's right margin; the list and the tabs reach the edge.
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 6, 0);
    controls->addWidget(m_filterBar, 1, Qt::AlignTop);
    controls->addSpacing(12);
    controls->addWidget(m_pause, 0, Qt::AlignTop);
    controls->addWidget(m_follow, 0, Qt::AlignTop);
    controls->addWidget(m_findButton, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(controls);
    layout->addWidget(m_splitter, 1);

    connect(m_filterBar, &FrameFilterBar::filterChanged, m_model, &FrameListModel::SetFilter);
    connect(m_pause, &QPushButton::toggled, this, &FrameListPanel::OnPauseToggled);
    connect(m_follow, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            OnNewestRow();
    });
    connect(m_findButton, &QPushButton::clicked, this, &FrameListPanel::OpenFind);
    connect(m_model, &FrameListModel::newestRowChanged, this, &FrameListPanel::OnNewestRow);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { ShowDetailsOf(current.isValid() ? current.row() : -1); });
    connect(m_model, &FrameListModel::oldestRowsLeaving, this, &FrameListPanel::OnOldestRowsLeaving);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex&, int first, int last) { OnOldestRowsLeft(last - first + 1); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &FrameListPanel::OnLayoutChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { ShowDetailsOf(-1); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (m_tabs->widget(tab) == m_eventsPage)
            EventList();
    });
    FitIndexColumn();
}

FrameFindBar* FrameListPanel::FindBar()
{
    if (!m_findBar) {
        // Made on first use, below the filter bar.
        m_findBar = new FrameFindBar(m_model, m_list, this);
        m_findBar->setContentsMargins(0, 0, 6, 0);
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_findBar);
        connect(m_findBar, &FrameFindBar::rowFound, this, [this] { m_follow->setChecked(false); });
    }
    return m_findBar;
}

QTableView* FrameListPanel::EventList()
{
    if (!m_events) {
        m_events = new QTableView(m_eventsPage);
        m_events->setModel(m_eventModel);
        m_events->verticalHeader()->hide();
        m_events->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_events->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_events->setWordWrap(false);
        m_events->horizontalHeader()->setStretchLastSection(true);
        m_events->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        const QFontMetrics font = m_events->fontMetrics();
        m_events->verticalHeader()->setDefaultSectionSize(font.height() + 4);
        m_events->setColumnWidth(
            LinkEventListModel::kTime, font.horizontalAdvance(QStringLiteral("00:00:00.000")) + 16);
        m_events->setColumnWidth(
            LinkEventListModel::kEvent, font.horizontalAdvance(tr("等待客户端连接...")) + 16);
        m_eventsPage->layout()->addWidget(m_events);
        connect(m_eventModel, &QAbstractItemModel::rowsInserted, m_events, &QTableView::scrollToBottom);
        m_events->scrollToBottom();
    }
    return m_events;
}

void FrameListPanel::OpenFind()
{
    FindBar()->Open();
}

void FrameListPanel::OnNewestRow()
{
    FitIndexColumn();
    // The newest row is the last; scrolling to the bottom also lays out the rows just added.
    if (m_follow->isChecked() && !m_model->IsPaused())
        m_list->scrollToBottom();
}

void FrameListPanel::OnPauseToggled(bool paused)
{
    m_pause->setText(paused ? tr("继续显示") : tr("暂停显示"));
    m_model->SetPaused(paused);
}

void FrameListPanel::ShowDetailsOf(int row)
{
    CanFrame frame;
    if (row >= 0 && m_model->FrameAtRow(row, frame)) {
        QPalette p = m_details->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Text));
        m_details->setPalette(p);
        m_details->setText(FrameDetailText(frame));
        m_showingFrame = true;
        m_frameSignals->Show(&frame, m_connection.Signals().Databases());
    } else {
        ShowDetailsNote(DetailsPlaceholder());
    }
}

void FrameListPanel::RefreshDetails()
{
    const QModelIndex current = m_list->currentIndex();
    if (m_showingFrame || current.isValid())
        ShowDetailsOf(current.isValid() ? current.row() : -1);
}

void FrameListPanel::ShowDetailsNote(const QString& text)
{
    QPalette p = m_details->palette();
    p.setColor(QPalette::WindowText, m_placeholderColor);
    m_details->setPalette(p);
    m_details->setText(text);
    m_showingFrame = false;
    m_frameSignals->Show(nullptr, nullptr);
}

QString FrameListPanel::DetailsText() const
{
    return m_showingFrame ? m_details->text() : QString();
}

QString FrameListPanel::FrameLeftText()
{
    return tr("选中的帧已移出列表：列表只保留最新的10000帧。");
}

void FrameListPanel::OnOldestRowsLeaving(int count)
{
    // Told before the selection model moves the current row off the rows that leave.
    const QModelIndex current = m_list->currentIndex();
    m_currentLeaving = current.isValid() && current.row() < count;
}

void FrameListPanel::OnOldestRowsLeft(int count)
{
    // The rows above the frames in sight left: the view moves up by as many, so those frames
    // stay where they were (rows have one fixed height).
    QScrollBar* bar = m_list->verticalScrollBar();
    const int step = m_list->verticalScrollMode() == QAbstractItemView::ScrollPerItem
        ? 1
        : m_list->verticalHeader()->defaultSectionSize();
    bar->setValue(std::max(0, bar->value() - count * step));

    if (!m_currentLeaving)
        return;
    m_currentLeaving = false;
    // The current frame left: the oldest selected frame left becomes current, else none is and
    // the details pane says why.
    QItemSelectionModel* selection = m_list->selectionModel();
    QModelIndexList selected = selection->selectedRows();
    if (!selected.isEmpty()) {
        const auto oldest = std::min_element(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        selection->setCurrentIndex(*oldest, QItemSelectionModel::NoUpdate);
        return;
    }
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    ShowDetailsNote(FrameLeftText());
}

void FrameListPanel::OnLayoutChanged()
{
    // The filter changed: the current frame is still shown, or no longer.
    const QModelIndex current = m_list->currentIndex();
    ShowDetailsOf(current.isValid() ? current.row() : -1);
    if (current.isValid() && !m_follow->isChecked()) {
        m_list->doItemsLayout(); // the rows changed in number: the scroll range follows first
        m_list->scrollTo(current);
    }
}

void FrameListPanel::FitIndexColumn()
{
    // Numbers go on counting past the list's 10000 rows; the column widens before one would be cut.
    const int digits = std::max<int>(kMinIndexDigits, int(QString::number(m_connection.RowCount()).size()));
    if (digits <= m_indexDigits)
        return;
    m_indexDigits = digits;
    const QFontMetrics fm(m_list->font());
    const int text = fm.horizontalAdvance(QString(digits, QLatin1Char('0')));
    const int margins
        = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 8;
    const int header = m_list->horizontalHeader()->sectionSizeHint(0);
    m_list->setColumnWidth(0, std::max({ FrameListModel::ColumnWidth(0), text + margins, header }));
}

QString FrameListPanel::SelectedRowsText() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<QStringList> cells;
    for (const QModelIndex& index : rows)
        cells << m_model->RowTexts(index.row());
    if (cells.isEmpty())
        return {};
    return TabSeparatedText(m_model->HeaderTexts(), cells);
}

void FrameListPanel::CopySelectedRows() const
{
    const QString text = SelectedRowsText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

bool FrameListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopySelectedRows();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
