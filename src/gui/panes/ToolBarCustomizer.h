#pragma once
// The user's own toolbar: which of its commands it shows and in what order, remembered per user.
// Buttons are rearranged by dragging them with Alt held (dragged off the toolbar, a button is
// hidden); the toolbar's context menu shows or hides each one, opens the customise dialog and
// puts the default back ("重置").
#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include "panes/ToolBarLayout.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

class ToolBarCustomizer : public QObject {
    Q_OBJECT
public:
    // commands: every command the toolbar can carry, in the default order. The layout remembered
    // in the settings is applied at once.
    ToolBarCustomizer(QToolBar* toolBar, const QList<QAction*>& commands, QObject* parent = nullptr);

    QList<ToolBarButton> Layout() const { return m_buttons; }
    QList<int> DefaultIds() const;
    QAction* Command(int id) const;
    // Shows the layout on the toolbar and remembers it.
    void SetLayout(const QList<ToolBarButton>& buttons);
    void Reset();

    // The context menu: one checkable entry per command, then customiseAction and "重置".
    // The caller owns the menu.
    QMenu* CreateContextMenu(QAction* customiseAction, QWidget* parent);

Q_SIGNALS:
    void layoutChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    void Save() const;
    void FinishAltDrag(const QPoint& toolBarPos);
    int VisibleIndexAt(const QPoint& toolBarPos) const;

    QToolBar* m_toolBar;
    QList<QAction*> m_commands;
    QList<ToolBarButton> m_buttons;
    // The command being dragged with Alt held, 0 when none.
    int m_draggedId = 0;
    QPointer<QToolButton> m_draggedButton;
};
