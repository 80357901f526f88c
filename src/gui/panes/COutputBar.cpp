#include "panes/COutputBar.h"

#include <QEvent>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "panes/StatusTableModel.h"

namespace {
// Column widths in pixels at 96 dots per inch; the state column takes what is left.
constexpr int kColumnWidths[StatusTableModel::kColumnCount] = {80, 160, 160, 160, 160, 160, 160, 120, 100, 220, 160};
} // namespace

COutputBar::COutputBar(QWidget* parent) : QDockWidget(tr("输出"), parent)
{
    setObjectName(QStringLiteral("OutputBar"));
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);

    m_model = new StatusTableModel(this);
    m_list = new QTableView(m_tabs);
    m_list->setObjectName(QStringLiteral("StatusList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int c = 0; c < StatusTableModel::kColumnCount; ++c)
        m_list->setColumnWidth(c, Scaled(kColumnWidths[c]));
    m_list->viewport()->installEventFilter(this);

    m_tabs->addTab(m_list, tr("运行"));
    m_tabs->setCurrentIndex(0);
    setWidget(m_tabs);

    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setSingleShot(true);
    m_repaintTimer->setInterval(kRepaintIntervalMs);
    connect(m_repaintTimer, &QTimer::timeout, m_model, &StatusTableModel::Flush);
    connect(m_model, &StatusTableModel::changesPending, this, [this] {
        if (!m_repaintTimer->isActive())
            m_repaintTimer->start();
    });
}

unsigned COutputBar::UpdateConnection(const ConnectionStatus& status)
{
    return m_model->Update(status);
}

void COutputBar::RemoveConnectionRow(const void* owner) { m_model->RemoveRow(owner); }

void COutputBar::RemoveAllRows() { m_model->RemoveAll(); }

void COutputBar::ResetCounters() { m_model->ResetCounters(); }

void COutputBar::SetConnectionToolTip(const void* owner, const QString& text)
{
    m_model->SetToolTip(owner, text);
}

void COutputBar::SetTestSummary(const void* owner, const LinkTestSummary& summary)
{
    m_model->SetTestSummary(owner, summary);
}

int COutputBar::Scaled(int px) const
{
    const int dpi = logicalDpiX();
    return dpi > 0 ? px * dpi / 96 : px;
}

int COutputBar::StateColumnWidthFor(int listWidth) const
{
    int others = 0;
    for (int c = 0; c < StatusTableModel::kState; ++c)
        others += Scaled(kColumnWidths[c]);
    return std::max(Scaled(kMinStateColumnWidth), listWidth - others);
}

void COutputBar::FitStateColumn()
{
    m_list->setColumnWidth(StatusTableModel::kState, StateColumnWidthFor(m_list->viewport()->width()));
}

bool COutputBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        FitStateColumn();
    return QDockWidget::eventFilter(watched, event);
}
