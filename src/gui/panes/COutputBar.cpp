/*
 * Shows one table row per connection and batches the painting. Status reports go straight into the
 * table model; when the model signals pending changes, a single-shot timer starts, and its timeout
 * has the model flush them. Column widths come from the font, the headings and sample values, and
 * the state column takes the room left over. The full fit runs at construction, on a language
 * change and after a test summary, while a resize of the list refits the state column alone.
 */
#include "panes/COutputBar.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "app/InterfaceLanguage.h"
#include "panes/StatusTableModel.h"

namespace {

// The widest value each column holds (the state column takes what is left). A name is as long as
// the user makes it: a typical one, not the longest.
const char* const kWidestValues[StatusTableModel::kState] = {"0000", "converter_can10.show", "65535",
    "255.255.255.255", "65535", "2147483647", "2147483647", "1000000", "100.0 %", ""};

// Asks for room for the pane's default number of rows, so the pane opens showing them; the user
// can still make it smaller.
class StatusListView : public QTableView {
public:
    using QTableView::QTableView;
    QSize sizeHint() const override
    {
        // With a 24 px heading, 20 px rows, a 16 px scroll bar and a 1 px frame this gives 24 + 8
        // * 20 + 16 + 2 = 202.
        const int height = horizontalHeader()->sizeHint().height()
            + COutputBar::kDefaultRows * verticalHeader()->defaultSectionSize()
            + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
        return {QTableView::sizeHint().width(), height};
    }
};

} // namespace

COutputBar::COutputBar(QWidget* parent) : QDockWidget(tr("输出"), parent)
{
    // QMainWindow saves and restores a dock's place under its object name, so a new name would
    // lose the saved layout.
    setObjectName(QStringLiteral("OutputBar"));
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);

    m_model = new StatusTableModel(this);
    m_list = new StatusListView(m_tabs);
    m_list->setObjectName(QStringLiteral("StatusList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    // The hidden header still sets the row height, and sizeHint multiplies this same value by the
    // number of rows.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FitColumns();
    m_list->viewport()->installEventFilter(this);
    connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, this, &COutputBar::FitColumns);

    m_tabs->addTab(m_list, tr("运行"));
    m_tabs->setCurrentIndex(0);
    setWidget(m_tabs);

    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setSingleShot(true);
    m_repaintTimer->setInterval(kRepaintIntervalMs);
    connect(m_repaintTimer, &QTimer::timeout, m_model, &StatusTableModel::Flush);
    connect(m_model, &StatusTableModel::changesPending, this, [this] {
        // A running timer is left alone: restarting it on every change would keep pushing the
        // repaint back under steady traffic.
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
    // The test column is the only one measured from its rows, so new text there calls for a new
    // fit.
    m_model->SetTestSummary(owner, summary);
    FitColumns();
}

int COutputBar::Scaled(int px) const
{
    const int dpi = logicalDpiX();
    // 96 dpi counts as unscaled: 160 px becomes 240 at 144 dpi. The product comes before the
    // division to keep the fraction.
    return dpi > 0 ? px * dpi / 96 : px;
}

int COutputBar::StateColumnWidthFor(int listWidth) const
{
    int others = 0;
    for (int c = 0; c < StatusTableModel::kState; ++c)
        others += m_list->columnWidth(c);
    // At 96 dpi, a list 1000 px wide with 700 px of other columns leaves 300; with 900 px taken,
    // the minimum of 160 wins and the table scrolls sideways.
    return std::max(Scaled(kMinStateColumnWidth), listWidth - others);
}

void COutputBar::FitColumns()
{
    const QHeaderView* header = m_list->horizontalHeader();
    const QFontMetrics cells = m_list->fontMetrics();
    // What a cell needs besides its text: the style's margin on either side, the grid line, and
    // a digit's width of room, since text is laid out in fractions of a pixel and elided when it
    // overruns by one.
    const int margin = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 1
        + cells.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < StatusTableModel::kState; ++c) {
        int width = std::max(header->sectionSizeHint(c),
                             cells.horizontalAdvance(QString::fromLatin1(kWidestValues[c])) + margin);
        // This column's sample value is empty, so the texts present are measured instead, and the
        // cap keeps one long summary from crowding out the rest.
        if (c == StatusTableModel::kTest) {
            for (int row = 0; row < m_model->rowCount(); ++row)
                width = std::max(width, cells.horizontalAdvance(m_model->CellText(row, c)) + margin);
            width = std::min(width, Scaled(kMaxTestColumnWidth));
        }
        m_list->setColumnWidth(c, width);
    }
    // Comes last because it subtracts the widths just set.
    FitStateColumn();
}

void COutputBar::FitStateColumn()
{
    m_list->setColumnWidth(StatusTableModel::kState, StateColumnWidthFor(m_list->viewport()->width()));
}

bool COutputBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        FitStateColumn();
    // The resize is only observed; passing it on lets the viewport still handle it.
    return QDockWidget::eventFilter(watched, event);
}
