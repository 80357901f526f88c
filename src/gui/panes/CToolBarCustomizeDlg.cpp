/*
 * Edits the toolbar layout as rows of a checkable list and hands it back only on acceptance. The
 * constructor fills the list from the customizer's current layout; the buttons and dragging then
 * change nothing but the rows. On OK, accept has Chosen read the ids and ticks back from top to
 * bottom and passes them to the customizer, so leaving the dialog any other way changes no
 * toolbar.
 */
#include "panes/CToolBarCustomizeDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/OkCancelRow.h"
#include "panes/ToolBarCustomizer.h"

namespace {
// Item data role that carries the command id; the row's text is for display, and Chosen identifies
// the command by this value alone.
constexpr int kIdRole = Qt::UserRole + 1;
}

CToolBarCustomizeDlg::CToolBarCustomizeDlg(ToolBarCustomizer* customizer, QWidget* parent)
    : QDialog(parent)
    , m_customizer(customizer)
{
    setObjectName(QStringLiteral("ToolBarCustomizeDlg"));
    setWindowTitle(tr("自定义工具栏"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ToolBarButtonList"));
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_up = new QPushButton(tr("上移"), this);
    m_down = new QPushButton(tr("下移"), this);
    m_reset = new QPushButton(tr("重置"), this);
    // Push buttons in a QDialog are auto-default, so Enter could press one of these when it has
    // the focus.
    for (QPushButton* b : { m_up, m_down, m_reset })
        b->setAutoDefault(false);
    const OkCancelRow row = MakeOkCancelRow(this);
    m_ok = row.ok;

    auto* side = new QVBoxLayout;
    side->addWidget(m_up);
    side->addWidget(m_down);
    side->addSpacing(12);
    side->addWidget(m_reset);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("勾选要显示的按钮，用“上移”“下移”或拖动排列它们："), this));
    layout->addLayout(middle);
    layout->addLayout(row.layout);
    resize(380, 420);

    connect(m_up, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
    // Reset refills only the list; the toolbar keeps its layout until OK.
    connect(m_reset, &QPushButton::clicked, this,
        [this] { Fill(ToolBarLayout::Default(m_customizer->DefaultIds())); });
    connect(m_list, &QListWidget::currentRowChanged, this, &CToolBarCustomizeDlg::UpdateButtons);
    Fill(m_customizer->Layout());
}

// Replaces all rows with the given buttons, in their order. Each id must have a command in the
// customizer, since the pointer is used directly.
void CToolBarCustomizeDlg::Fill(const QList<ToolBarButton>& buttons)
{
    m_list->clear();
    for (const ToolBarButton& b : buttons) {
        const QAction* command = m_customizer->Command(b.id);
        const QString name = command->statusTip().isEmpty() ? command->text() : command->statusTip();
        auto* item = new QListWidgetItem(command->icon(), name, m_list);
        item->setData(kIdRole, b.id);
        // Without the drop flag a dragged row can only land between rows, not on top of another
        // one.
        item->setFlags(
            (item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
        item->setCheckState(b.visible ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setCurrentRow(0);
    // An empty list has no row 0 to select, so the buttons are set here instead of relying on the
    // row-change signal.
    UpdateButtons();
}

QList<ToolBarButton> CToolBarCustomizeDlg::Chosen() const
{
    QList<ToolBarButton> buttons;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        buttons.append({ item->data(kIdRole).toInt(), item->checkState() == Qt::Checked });
    }
    return buttons;
}

void CToolBarCustomizeDlg::MoveCurrent(int step)
{
    const int row = m_list->currentRow();
    const int target = row + step;
    // Covers both "no current row" (-1) and the ends: with 5 rows, row 4 and step 1 give target 5,
    // which is refused.
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    // takeItem hands the item over without deleting it, so its id, tick and flags survive the
    // move. The target counts rows after the removal: row 2 moved by 1 goes in at 3, just past its
    // old neighbour.
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(target, item);
    // Keeps the moved row current, so repeated clicks carry the same button further.
    m_list->setCurrentRow(target);
}

void CToolBarCustomizeDlg::UpdateButtons()
{
    const int row = m_list->currentRow();
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_list->count() - 1);
}

void CToolBarCustomizeDlg::accept()
{
    // The layout goes over before the base class closes the dialog and emits accepted.
    m_customizer->SetLayout(Chosen());
    QDialog::accept();
}
