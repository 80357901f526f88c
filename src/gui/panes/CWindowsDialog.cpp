/*
 * Lists the windows of the tab area and lets the user activate or close them. Refill rebuilds the
 * rows from the area, each carrying its window pointer as item data. Activating uses the current
 * row and ends the dialog; closing uses the whole selection, leaves the dialog open and refills
 * the list.
 */
#include "panes/CWindowsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/InterfaceLanguage.h"
#include "panes/CTabGroupArea.h"

namespace {
constexpr int kWindowRole = Qt::UserRole + 1;
}

CWindowsDialog::CWindowsDialog(CTabGroupArea* area, QWidget* parent) : QDialog(parent), m_area(area)
{
    setWindowTitle(QStringLiteral("Windows"));
    InterfaceLanguage::KeepText(this);  // its texts are English in every language
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_activate = new QPushButton(QStringLiteral("&Activate"), this);
    m_close = new QPushButton(QStringLiteral("&Close Window(s)"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_activate);
    buttons->addWidget(m_close);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(420, 280);

    connect(m_activate, &QPushButton::clicked, this, &CWindowsDialog::ActivateSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CWindowsDialog::ActivateSelected);
    connect(m_close, &QPushButton::clicked, this, &CWindowsDialog::CloseSelected);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    Refill();
}

// Runs at construction and after each round of closing; the rows hold plain pointers, so they are
// valid only while their windows exist.
void CWindowsDialog::Refill()
{
    m_list->clear();
    QMdiSubWindow* active = m_area->ActiveSubWindow();
    for (QMdiSubWindow* window : m_area->SubWindowList()) {
        auto* item = new QListWidgetItem(window->windowTitle(), m_list);
        // Stored as QObject*, the exact type both readers ask the variant for before casting down.
        item->setData(kWindowRole, QVariant::fromValue(static_cast<QObject*>(window)));
        // Under extended selection this also selects the row, so both buttons start out aimed at
        // the active window.
        if (window == active)
            m_list->setCurrentItem(item);
    }
}

void CWindowsDialog::ActivateSelected()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    // If the cast gives null, nothing is activated and the dialog stays open.
    if (auto* window = qobject_cast<QMdiSubWindow*>(item->data(kWindowRole).value<QObject*>())) {
        m_area->SetActiveSubWindow(window);
        accept();
    }
}

void CWindowsDialog::CloseSelected()
{
    // Guarded pointers are collected before anything is closed: closing one window can run code
    // that destroys another, whose entry then turns null and is skipped.
    QList<QPointer<QMdiSubWindow>> chosen;
    for (QListWidgetItem* item : m_list->selectedItems())
        chosen << qobject_cast<QMdiSubWindow*>(item->data(kWindowRole).value<QObject*>());
    for (const QPointer<QMdiSubWindow>& window : chosen) {
        if (window)
            window->close();  // a modified window asks whether to save first
    }
    // Asks the area again instead of deleting the chosen rows, because a window may refuse to
    // close.
    Refill();
}
