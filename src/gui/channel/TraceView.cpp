/*
 * Switches one stack between the frame list, a per-identifier table and a signal view, and keeps
 * bit rate, time column and database state in step with the connection and the models. The list
 * page is in the stack from the start; IdList and Signals make the other two on first use and then
 * hand them the state that was set earlier. Changes of page or visibility end in UpdateRefreshing,
 * which lets no more than the page in sight refresh. ShowView and ApplySettings do not emit
 * settingsEdited; the button handlers, OnBitRateChosen and SetTimeColumn do.
 */
#include "channel/TraceView.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "channel/CConnection.h"
#include "channel/ChangedBytesDelegate.h"
#include "channel/FrameListModel.h"
#include "channel/FrameText.h"
#include "channel/IdStatisticsModel.h"
#include "signals/SignalListModel.h"
#include "signals/SignalView.h"

namespace {

// Per user, like the other column choices: whether the frame list shows "报文" (when the window
// has a database; without one the column would stay empty and is never shown).
const QString kMessageColumnKey = QStringLiteral("FrameList/MessageColumn");

bool MessageColumnWanted()
{
    // Without a stored choice the answer is true, so the column appears as soon as a database is
    // loaded.
    return QSettings().value(kMessageColumnKey, true).toBool();
}

QString BitRateText(int bitRate)
{
    // Whole megabits are written as such: 1000000 gives "1 Mbit/s". 1500000 fails the remainder
    // test and gives "1500 kbit/s", 500000 gives "500 kbit/s".
    return bitRate >= 1000000 && bitRate % 1000000 == 0 ? QStringLiteral("%1 Mbit/s").arg(bitRate / 1000000)
                                                        : QStringLiteral("%1 kbit/s").arg(bitRate / 1000);
}

} // namespace

TraceView::TraceView(CConnection& connection, QTableView* frameList, FrameListModel* frameModel,
    QWidget* listPage, QWidget* parent)
    : QWidget(parent)
    , m_connection(connection)
    , m_frameList(frameList)
    , m_listPage(listPage ? listPage : frameList)
    , m_frameModel(frameModel)
{
    auto toggle = [this](const char* text, const char* tip) {
        auto* b = new QToolButton(this);
        b->setText(tr(text));
        b->setToolTip(tr(tip));
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    m_listButton = toggle(QT_TR_NOOP("列表"), QT_TR_NOOP("逐帧列出发送和接收的帧"));
    m_byIdButton = toggle(QT_TR_NOOP("按ID"), QT_TR_NOOP("每个方向、帧类型、帧格式和帧ID一行：帧数、速率、周期、最后数据"));
    m_signalsButton = toggle(QT_TR_NOOP("信号"), QT_TR_NOOP("按数据库解码的每个信号一行：最新值、最小值、最大值、次数"));
    auto* group = new QButtonGroup(this);
    // Checking one button unchecks the others, so ShowView needs to check just the one it shows.
    group->setExclusive(true);
    group->addButton(m_listButton);
    group->addButton(m_byIdButton);
    group->addButton(m_signalsButton);
    m_listButton->setChecked(true);

    m_databasesButton = new QToolButton(this);
    m_databasesButton->setText(tr("数据库…"));
    m_databasesButton->setToolTip(tr("本窗口用来解码信号的 .dbc 数据库文件"));
    m_databasesButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_databaseLine = new QLabel(this);
    m_databaseLine->setTextFormat(Qt::PlainText);
    // However many files it names, the line never widens the window: it is cut, its tool tip has all.
    m_databaseLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_bitRate = new QComboBox(this);
    // The number is kept as item data beside its text; findData and OnBitRateChosen work with it,
    // so the wording can change freely.
    for (int rate : BusLoad::kBitRates)
        m_bitRate->addItem(BitRateText(rate), rate);
    m_bitRate->setCurrentIndex(m_bitRate->findData(BusLoad::kDefaultBitRate));
    m_bitRate->setToolTip(tr("转换器CAN总线的波特率；状态栏的总线负载按此计算"));
    auto* bitRateLabel = new QLabel(tr("CAN波特率："), this);
    bitRateLabel->setBuddy(m_bitRate);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(m_listButton);
    bar->addWidget(m_byIdButton);
    bar->addWidget(m_signalsButton);
    bar->addSpacing(12);
    bar->addWidget(m_databaseLine, 1);
    bar->addSpacing(6);
    bar->addWidget(m_databasesButton);
    bar->addSpacing(12);
    bar->addWidget(bitRateLabel);
    bar->addSpacing(4);
    bar->addWidget(m_bitRate);
    bar->addSpacing(6);

    // Made at once although its table waits for IdList: DatabasesChanged and UpdateRefreshing use
    // the model without a null check.
    m_idModel = new IdStatisticsModel(connection, this);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_listPage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(m_stack, 1);

    // clicked does not fire for setChecked, so the setChecked calls in ShowView cannot come back
    // here and report an edit.
    connect(m_listButton, &QToolButton::clicked, this, [this] {
        ShowView(TraceViewSettings::View::List);
        Q_EMIT settingsEdited();
    });
    connect(m_byIdButton, &QToolButton::clicked, this, [this] {
        ShowView(TraceViewSettings::View::ById);
        Q_EMIT settingsEdited();
    });
    connect(m_signalsButton, &QToolButton::clicked, this, [this] {
        ShowView(TraceViewSettings::View::Signals);
        Q_EMIT settingsEdited();
    });
    connect(m_databasesButton, &QToolButton::clicked, this, &TraceView::databasesRequested);
    // activated fires for a choice by the user, not for setCurrentIndex, so ApplySettings does not
    // end in OnBitRateChosen.
    connect(m_bitRate, &QComboBox::activated, this, &TraceView::OnBitRateChosen);
    QHeaderView* header = frameList->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &TraceView::ShowTimeMenu);
    // The message column sits beside the identifier, whatever its place in the model.
    header->moveSection(FrameListModel::kMessageColumn, kColIdentifier + 1);
    // Starts in the state without databases, which hides the message column until a load is
    // reported.
    DatabasesChanged(false);
    UpdateRefreshing();
}

void TraceView::SetPlots(PlottedSignals* plots)
{
    // Kept even when the signal view does not exist yet; Signals passes it on when it makes the
    // view.
    m_plots = plots;
    if (m_signals)
        m_signals->Model()->SetPlots(plots);
}

SignalView* TraceView::Signals()
{
    // Calls of DatabasesChanged and SetPlots made before the view existed are made up for below
    // from m_databasesLoaded and m_plots.
    if (m_signals)
        return m_signals;
    m_signals = new SignalView(m_connection, this);
    m_signals->Table()->setFont(m_frameList->font());
    m_signals->Table()->verticalHeader()->setDefaultSectionSize(
        m_frameList->verticalHeader()->defaultSectionSize());
    m_signals->SetHasDatabases(m_databasesLoaded);
    if (m_plots)
        m_signals->Model()->SetPlots(m_plots);
    m_stack->addWidget(m_signals);
    return m_signals;
}

void TraceView::DatabasesChanged(bool loaded)
{
    // Stored first because IdList, Signals and the header menu read it later, long after this
    // call.
    m_databasesLoaded = loaded;
    // The signals the views show came from the databases before: they start afresh.
    if (m_signals) {
        m_signals->Model()->Reset();
        m_signals->SetHasDatabases(loaded);
    }
    m_frameModel->MessageNamesChanged();
    m_idModel->MessageNamesChanged();
    // The frame list needs both a database and the user's wish for the column; the per-identifier
    // table below depends on the database alone.
    m_frameList->setColumnHidden(FrameListModel::kMessageColumn, !(loaded && MessageColumnWanted()));
    if (m_idList)
        m_idList->setColumnHidden(IdStatisticsModel::kMessage, !loaded);
}

void TraceView::ShowDatabaseState(const QString& text, const QString& toolTip, bool problem)
{
    QPalette p = m_databaseLine->palette();
    // The normal colour comes from this widget's palette, since the label's own may still hold the
    // red of an earlier problem.
    p.setColor(QPalette::WindowText, problem ? QColor(0xC0, 0x00, 0x00) : palette().color(QPalette::WindowText));
    m_databaseLine->setPalette(p);
    m_databaseLine->setText(text);
    m_databaseLine->setToolTip(toolTip);
}

QTableView* TraceView::IdList()
{
    if (m_idList)
        return m_idList;
    m_idList = new QTableView(this);
    m_idList->setObjectName(QStringLiteral("IdStatisticsList"));
    m_idList->setFont(m_frameList->font());
    m_idList->verticalHeader()->hide();
    m_idList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_idList->verticalHeader()->setDefaultSectionSize(m_frameList->verticalHeader()->defaultSectionSize());
    m_idList->setModel(m_idModel);
    // A view does not take ownership of an item delegate, so the table is made its parent and
    // deletes it.
    m_idList->setItemDelegateForColumn(
        IdStatisticsModel::kData, new ChangedBytesDelegate(IdStatisticsModel::ChangedBytesRole, m_idList));
    m_idList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_idList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_idList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_idList->setWordWrap(false);
    m_idList->setCornerButtonEnabled(false);
    m_idList->horizontalHeader()->setHighlightSections(false);
    m_idList->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int c = 0; c < IdStatisticsModel::kColumnCount; ++c)
        m_idList->setColumnWidth(c, IdStatisticsModel::ColumnWidth(c));
    m_idList->setColumnHidden(IdStatisticsModel::kMessage, !m_databasesLoaded);
    // Turning sorting on sorts at once by the header's present indicator; the next call sets the
    // order the table starts with.
    m_idList->setSortingEnabled(true);
    m_idList->sortByColumn(IdStatisticsModel::kIdentifier, Qt::AscendingOrder);

    m_stack->addWidget(m_idList);
    return m_idList;
}

TraceViewSettings TraceView::Settings() const
{
    TraceViewSettings s;
    s.busBitRate = m_connection.BusBitRate();
    const QWidget* shown = m_stack->currentWidget();
    // A page that was not made yet is a null pointer and cannot equal the shown one, so the answer
    // falls through to List.
    s.view = shown == m_idList ? TraceViewSettings::View::ById
        : shown == m_signals   ? TraceViewSettings::View::Signals
                               : TraceViewSettings::View::List;
    s.timeColumn = m_frameModel->TimeMode();
    return s;
}

void TraceView::ApplySettings(const TraceViewSettings& settings)
{
    m_connection.SetBusBitRate(settings.busBitRate);
    // findData gives -1 for a rate that is not among the entries; the selection then stays as it
    // is, though the rate was handed to the connection.
    const int index = m_bitRate->findData(settings.busBitRate);
    if (index >= 0)
        m_bitRate->setCurrentIndex(index);
    m_frameModel->SetTimeMode(settings.timeColumn);
    ShowView(settings.view);
}

void TraceView::ShowView(TraceViewSettings::View view)
{
    switch (view) {
    case TraceViewSettings::View::ById:
        m_byIdButton->setChecked(true);
        m_stack->setCurrentWidget(IdList());
        break;
    case TraceViewSettings::View::Signals:
        m_signalsButton->setChecked(true);
        m_stack->setCurrentWidget(Signals());
        break;
    case TraceViewSettings::View::List:
        m_listButton->setChecked(true);
        m_stack->setCurrentWidget(m_listPage);
        break;
    }
    // Must follow the page change, because it compares the stack's current page with the three
    // views.
    UpdateRefreshing();
}

void TraceView::UpdateRefreshing()
{
    // Only a table that can be seen is refreshed; its data stays current regardless. The frame
    // list out of sight is told of its rows less often.
    m_idModel->SetRefreshing(isVisible() && m_stack->currentWidget() == m_idList);
    if (m_signals)
        m_signals->SetRefreshing(isVisible() && m_stack->currentWidget() == m_signals);
    m_frameModel->SetInSight(isVisible() && m_stack->currentWidget() == m_listPage);
}

void TraceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The whole view can be shown or hidden without a change of page, so what refreshes is decided
    // again here and in hideEvent.
    UpdateRefreshing();
}

void TraceView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    UpdateRefreshing();
}

void TraceView::OnBitRateChosen(int index)
{
    const int rate = m_bitRate->itemData(index).toInt();
    // Picking the entry that is already in force is no edit and must not mark the settings as
    // changed.
    if (rate == m_connection.BusBitRate())
        return;
    m_connection.SetBusBitRate(rate);
    Q_EMIT settingsEdited();
}

void TraceView::SetTimeColumn(TraceViewSettings::TimeColumn mode)
{
    if (mode == m_frameModel->TimeMode())
        return;
    m_frameModel->SetTimeMode(mode);
    Q_EMIT settingsEdited();
}

void TraceView::ShowTimeMenu(const QPoint& pos)
{
    using TimeColumn = TraceViewSettings::TimeColumn;
    // The menu lives on the stack for as long as exec runs; the group and the actions are its
    // children and go with it.
    QMenu menu(this);
    auto* group = new QActionGroup(&menu);
    // The inner handler copies mode, since it runs after this helper has returned.
    auto add = [&](const QString& text, TimeColumn mode) {
        QAction* a = menu.addAction(text, this, [this, mode] { SetTimeColumn(mode); });
        a->setCheckable(true);
        a->setChecked(m_frameModel->TimeMode() == mode);
        group->addAction(a);
    };
    add(tr("时间：自链路启动起的秒数"), TimeColumn::SinceStart);
    add(tr("时间：时刻（时:分:秒.毫秒）"), TimeColumn::WallClock);
    menu.addSeparator();
    // The action becomes checkable below, so the handler's argument is the state after the click.
    // This window's column follows at once; another TraceView reads the stored choice at its next
    // DatabasesChanged.
    QAction* message = menu.addAction(tr("显示“报文”列（有数据库时）"), this, [this](bool on) {
        QSettings().setValue(kMessageColumnKey, on);
        m_frameList->setColumnHidden(FrameListModel::kMessageColumn, !(m_databasesLoaded && on));
    });
    message->setCheckable(true);
    message->setChecked(MessageColumnWanted());
    // The position comes in the header's own coordinates, so the header has to map it to the
    // screen.
    menu.exec(m_frameList->horizontalHeader()->mapToGlobal(pos));
}
