#pragma once
// The tabbed MDI area: one or more groups of tabbed windows side by side (or stacked) in a
// splitter. A window can be moved to a new group or to the next or previous group; a group left
// empty disappears. All groups share one orientation, fixed when the second group is made.
//
// A tab dragged out of its tab bar and dropped on another group moves there; dropped anywhere
// else it asks where to go (tabDropped, answered by the drop menu).
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QSplitter>

class QMdiArea;
class QMdiSubWindow;
class QMouseEvent;
class QTabBar;

class CTabGroupArea : public QSplitter {
    Q_OBJECT
public:
    explicit CTabGroupArea(QWidget* parent = nullptr);
    ~CTabGroupArea() override;

    // Adds window to the active group, shown maximised as a tab, and activates it.
    void AddSubWindow(QMdiSubWindow* window);
    // Every window, group by group, each group in the order its windows were added.
    QList<QMdiSubWindow*> SubWindowList() const;
    // The current window of the active group, or null.
    QMdiSubWindow* ActiveSubWindow() const;
    void SetActiveSubWindow(QMdiSubWindow* window);

    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    QMdiArea* Group(int index) const { return m_groups.value(index); }
    int GroupOf(const QMdiSubWindow* window) const;
    int ActiveGroupIndex() const;

    // The moves the active window may make now (TabMove bits).
    int AllowedMoves() const;
    // vertical: the new group stands beside the others; otherwise below them.
    bool NewGroup(bool vertical);
    bool MoveToNextGroup(bool next);

Q_SIGNALS:
    // Windows were added, removed, moved or activated.
    void windowsChanged();
    // The tab of window was right-clicked at globalPos (the window has been activated).
    void tabContextMenuRequested(QMdiSubWindow* window, const QPoint& globalPos);
    // The tab of window was dragged out of its bar and dropped at globalPos, not on another
    // group (the window has been activated).
    void tabDropped(QMdiSubWindow* window, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScheduleTidy();
    QMdiArea* CreateGroup(int position);
    void MoveWindow(QMdiSubWindow* window, QMdiArea* target);
    void DropEmptyGroups();
    void Track(QMdiSubWindow* window);
    // A tab dragged out of its bar; true when the event is used up.
    bool FilterTabDrag(QTabBar* bar, QMouseEvent* event);
    void ForwardToBar(QTabBar* bar, QEvent::Type type, const QPoint& pos);
    void DropTab(QMdiSubWindow* window, QMdiArea* source, const QPoint& globalPos);
    QMdiArea* GroupAt(const QPoint& globalPos) const;

    QList<QMdiArea*> m_groups;
    QMdiArea* m_activeGroup = nullptr;

    // The tab pressed in a bar: which window, where, and whether it has left the bar.
    struct TabDrag {
        QPointer<QTabBar> bar;
        QPointer<QMdiSubWindow> window;
        QPoint pressPos;
        bool outside = false;
    } m_tabDrag;
    bool m_forwarding = false;
};
