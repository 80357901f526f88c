/*
 * Shows a sortable, filterable table of signals and keeps a line of text in step with it. Rows
 * flow from the SignalListModel through a sort and filter proxy to the table, so typing in the
 * filter box changes only what the proxy lets through, not the source rows. Changes in the proxy's
 * rows, the interface language and the database flag all end in UpdateCount, which works out the
 * line afresh from the current state.
 */
#include "signals/SignalView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/InterfaceLanguage.h"
#include "app/MessageBox.h"
#include "signals/PlottedSignals.h"
#include "signals/SignalListModel.h"

SignalView::SignalView(const CConnection& connection, QWidget* parent)
    : QWidget(parent)
    , m_connection(connection)
{
    m_model = new SignalListModel(connection, this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(SignalListModel::SortRole);
    // The filter reads NameRole rather than the displayed text, and looks for it in the kMessage
    // column alone.
    m_proxy->setFilterRole(SignalListModel::NameRole);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setFilterKeyColumn(SignalListModel::kMessage);
    m_proxy->setDynamicSortFilter(true);

    m_filter = new QLineEdit(this);
    m_filter->setClearButtonEnabled(true);
    m_filter->setPlaceholderText(tr("报文或信号名的一部分，如 EngineData.Speed"));
    m_filter->setMinimumWidth(m_filter->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 30);
    m_count = new QLabel(this);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("SignalList"));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setModel(m_proxy);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(false);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < SignalListModel::kColumnCount; ++c)
        m_table->setColumnWidth(c, SignalListModel::ColumnWidth(c));
    m_table->setSortingEnabled(true);
    // Has to follow setSortingEnabled(true), which sorts at once by the header's current section;
    // column -1 returns the proxy to the source model's order.
    m_table->sortByColumn(-1, Qt::AscendingOrder); // first seen first, until a header is clicked

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 6, 0);
    bar->addWidget(new QLabel(tr("名称含："), this));
    bar->addWidget(m_filter);
    bar->addSpacing(12);
    bar->addWidget(m_count, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(bar);
    layout->addWidget(m_table, 1);

    // A fixed string takes the typed characters literally, so the dot in "EngineData.Speed"
    // matches only a dot.
    connect(m_filter, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    // Listening to the proxy rather than the model also catches rows that appear or vanish because
    // the filter text changed.
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        connect(m_proxy, signal, this, &SignalView::UpdateCount);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &SignalView::UpdateCount);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &SignalView::UpdateCount);
    connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, this, &SignalView::UpdateCount);
    connect(m_model, &SignalListModel::plotLimitReached, this, [this] {
        MessageBox::information(this, tr("一个窗口最多绘制 %1 条曲线。").arg(PlottedSignals::kMaxCurves));
    });
    UpdateCount();
}

void SignalView::SetRefreshing(bool on)
{
    m_model->SetRefreshing(on);
}

void SignalView::SetHasDatabases(bool has)
{
    m_hasDatabases = has;
    UpdateCount();
}

void SignalView::UpdateCount()
{
    // Without a database the hint replaces the count, even if the model holds rows.
    if (!m_hasDatabases) {
        m_count->setText(tr("没有载入数据库：用“数据库…”添加 .dbc 文件"));
        return;
    }
    const int shown = m_proxy->rowCount();
    const int all = m_model->rowCount();
    // With 40 signals of which 3 pass the filter, the line gives both numbers; when all 40 pass,
    // it gives just the 40.
    m_count->setText(shown == all ? tr("%1 个信号").arg(all) : tr("显示 %1 个，共 %2 个信号").arg(shown).arg(all));
}
