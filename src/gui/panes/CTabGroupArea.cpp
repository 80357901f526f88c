#include "panes/CTabGroupArea.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

#include "panes/CommandIds.h"

CTabGroupArea::CTabGroupArea(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("TabGroupArea"));
    setChildrenCollapsible(false);
    m_activeGroup = CreateGroup(0);
}

QMdiArea* CTabGroupArea::CreateGroup(int position)
{
    auto* area = new QMdiArea;
    area->setObjectName(QStringLiteral("TabGroup"));
    area->setViewMode(QMdiArea::TabbedView);
    // No close button per tab: with hundreds of tabs every activation would lay out every
    // button again. Windows close from the tab menu, the File menu or their own exit button.
    area->setTabsClosable(false);
    area->setTabsMovable(true);
    area->setDocumentMode(true);
    area->setActivationOrder(QMdiArea::CreationOrder);
    insertWidget(position, area);
    m_groups.insert(position, area);

    if (auto* bar = area->findChild<QTabBar*>()) {
        // Window names are short; full names with scroll buttons read better than elided ones,
        // and a bar of hundreds of tabs is laid out without shaping every text again.
        bar->setElideMode(Qt::ElideNone);
        bar->setUsesScrollButtons(true);
        bar->setExpanding(false);
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        bar->installEventFilter(this);
        connect(bar, &QTabBar::customContextMenuRequested, this, [this, area, bar](const QPoint& pos) {
            const int tab = bar->tabAt(pos);
            if (tab < 0)
                return;
            bar->setCurrentIndex(tab);
            QMdiSubWindow* window = area->currentSubWindow();
            if (!window)
                return;
            m_activeGroup = area;
            Q_EMIT tabContextMenuRequested(window, bar->mapToGlobal(pos));
        });
    }
    connect(area, &QMdiArea::subWindowActivated, this, [this, area](QMdiSubWindow* window) {
        if (window) {
            m_activeGroup = area;
            Q_EMIT windowsChanged();
        }
    });
    return area;
}

void CTabGroupArea::Track(QMdiSubWindow* window)
{
    // A closed window leaves its group's list at once but is deleted later; the groups are
    // tidied as soon as it closes or is hidden.
    window->installEventFilter(this);
}

CTabGroupArea::~CTabGroupArea()
{
    // The windows are destroyed after this object; they must not call back into it.
    for (QMdiArea* group : m_groups) {
        for (QMdiSubWindow* window : group->subWindowList())
            window->removeEventFilter(this);
    }
}

void CTabGroupArea::ScheduleTidy()
{
    QTimer::singleShot(0, this, [this] {
        DropEmptyGroups();
        Q_EMIT windowsChanged();
    });
}

bool CTabGroupArea::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* bar = qobject_cast<QTabBar*>(watched)) {
        const QEvent::Type type = event->type();
        if (!m_forwarding
            && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease))
            return FilterTabDrag(bar, static_cast<QMouseEvent*>(event));
        return QSplitter::eventFilter(watched, event);
    }
    // Close is seen before the window decides; the tidy runs after it, whatever it decided.
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Close)
        && qobject_cast<QMdiSubWindow*>(watched))
        ScheduleTidy();
    return QSplitter::eventFilter(watched, event);
}

void CTabGroupArea::AddSubWindow(QMdiSubWindow* window)
{
    QMdiArea* group = m_activeGroup ? m_activeGroup : m_groups.first();
    group->addSubWindow(window);
    Track(window);
    window->showMaximized();
    group->setActiveSubWindow(window);
    m_activeGroup = group;
    Q_EMIT windowsChanged();
}

QList<QMdiSubWindow*> CTabGroupArea::SubWindowList() const
{
    QList<QMdiSubWindow*> all;
    for (QMdiArea* group : m_groups) {
        // A window closed with WA_DeleteOnClose has already left its group's list.
        all << group->subWindowList(QMdiArea::CreationOrder);
    }
    return all;
}

QMdiSubWindow* CTabGroupArea::ActiveSubWindow() const
{
    QMdiArea* group = m_activeGroup ? m_activeGroup : m_groups.first();
    return group->currentSubWindow();
}

void CTabGroupArea::SetActiveSubWindow(QMdiSubWindow* window)
{
    const int index = GroupOf(window);
    if (index < 0)
        return;
    m_activeGroup = m_groups[index];
    m_activeGroup->setActiveSubWindow(window);
    Q_EMIT windowsChanged();
}

int CTabGroupArea::GroupOf(const QMdiSubWindow* window) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->subWindowList().contains(const_cast<QMdiSubWindow*>(window)))
            return i;
    }
    return -1;
}

int CTabGroupArea::ActiveGroupIndex() const { return static_cast<int>(m_groups.indexOf(m_activeGroup)); }

int CTabGroupArea::AllowedMoves() const
{
    const int index = ActiveGroupIndex();
    if (index < 0 || !m_activeGroup->currentSubWindow())
        return 0;
    int moves = 0;
    // A new group needs a window left behind in the old one.
    if (m_activeGroup->subWindowList().size() > 1) {
        if (m_groups.size() == 1 || orientation() == Qt::Horizontal)
            moves |= TabMove::NewVerticalGroup;
        if (m_groups.size() == 1 || orientation() == Qt::Vertical)
            moves |= TabMove::NewHorizontalGroup;
    }
    if (index > 0)
        moves |= TabMove::ToPrevious;
    if (index < m_groups.size() - 1)
        moves |= TabMove::ToNext;
    return moves;
}

bool CTabGroupArea::NewGroup(bool vertical)
{
    const int needed = vertical ? TabMove::NewVerticalGroup : TabMove::NewHorizontalGroup;
    if (!(AllowedMoves() & needed))
        return false;
    QMdiSubWindow* window = m_activeGroup->currentSubWindow();
    if (m_groups.size() == 1)
        setOrientation(vertical ? Qt::Horizontal : Qt::Vertical);
    QMdiArea* group = CreateGroup(ActiveGroupIndex() + 1);
    MoveWindow(window, group);
    // Share the room evenly between the groups.
    QList<int> sizes;
    const int extent = orientation() == Qt::Horizontal ? width() : height();
    for (int i = 0; i < count(); ++i)
        sizes << std::max(1, extent / count());
    setSizes(sizes);
    return true;
}

bool CTabGroupArea::MoveToNextGroup(bool next)
{
    const int needed = next ? TabMove::ToNext : TabMove::ToPrevious;
    if (!(AllowedMoves() & needed))
        return false;
    QMdiSubWindow* window = m_activeGroup->currentSubWindow();
    MoveWindow(window, m_groups[ActiveGroupIndex() + (next ? 1 : -1)]);
    return true;
}

void CTabGroupArea::MoveWindow(QMdiSubWindow* window, QMdiArea* target)
{
    QMdiArea* source = m_groups[GroupOf(window)];
    source->removeSubWindow(window);
    target->addSubWindow(window);
    window->showMaximized();
    target->setActiveSubWindow(window);
    m_activeGroup = target;
    DropEmptyGroups();
    Q_EMIT windowsChanged();
}

void CTabGroupArea::DropEmptyGroups()
{
    for (int i = static_cast<int>(m_groups.size()) - 1; i >= 0 && m_groups.size() > 1; --i) {
        QMdiArea* group = m_groups[i];
        if (!group->subWindowList().isEmpty())
            continue;
        m_groups.removeAt(i);
        if (m_activeGroup == group)
            m_activeGroup = m_groups[std::min<int>(i, static_cast<int>(m_groups.size()) - 1)];
        group->hide();
        group->deleteLater();
    }
    if (m_groups.size() == 1)
        setOrientation(Qt::Horizontal);
}

bool CTabGroupArea::FilterTabDrag(QTabBar* bar, QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_tabDrag = {};
        if (event->button() != Qt::LeftButton)
            return false;
        const int tab = bar->tabAt(pos);
        auto* area = qobject_cast<QMdiArea*>(bar->parentWidget());
        if (tab < 0 || !area)
            return false;
        // The area keeps its windows in the order of its tabs.
        m_tabDrag.window = area->subWindowList(QMdiArea::CreationOrder).value(tab);
        m_tabDrag.bar = bar;
        m_tabDrag.pressPos = pos;
        return false;
    }
    case QEvent::MouseMove: {
        if (bar != m_tabDrag.bar || !m_tabDrag.window || !(event->buttons() & Qt::LeftButton))
            return false;
        const int margin = QApplication::startDragDistance();
        const bool inBar = bar->rect().adjusted(-margin, -margin, margin, margin).contains(pos);
        if (!inBar && !m_tabDrag.outside) {
            // Out of the bar: the tab goes back to its place there and the drag becomes ours.
            m_tabDrag.outside = true;
            ForwardToBar(bar, QEvent::MouseMove, m_tabDrag.pressPos);
            bar->setCursor(Qt::DragMoveCursor);
        } else if (inBar && m_tabDrag.outside) {
            m_tabDrag.outside = false;  // back in the bar: moving along it again
            bar->unsetCursor();
        }
        return m_tabDrag.outside;
    }
    case QEvent::MouseButtonRelease: {
        const TabDrag drag = m_tabDrag;
        m_tabDrag = {};
        if (bar != drag.bar || !drag.outside || event->button() != Qt::LeftButton)
            return false;
        bar->unsetCursor();
        // The bar ends its own drag where it started, then the window goes where it was dropped.
        ForwardToBar(bar, QEvent::MouseButtonRelease, drag.pressPos);
        auto* source = qobject_cast<QMdiArea*>(bar->parentWidget());
        if (drag.window && source && GroupOf(drag.window) >= 0)
            DropTab(drag.window, source, bar->mapToGlobal(pos));
        return true;
    }
    default:
        return false;
    }
}

void CTabGroupArea::ForwardToBar(QTabBar* bar, QEvent::Type type, const QPoint& pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(bar->mapToGlobal(pos)), button, held, Qt::NoModifier);
    m_forwarding = true;
    QCoreApplication::sendEvent(bar, &event);
    m_forwarding = false;
}

QMdiArea* CTabGroupArea::GroupAt(const QPoint& globalPos) const
{
    for (QMdiArea* group : m_groups) {
        if (group->isVisible() && group->rect().contains(group->mapFromGlobal(globalPos)))
            return group;
    }
    return nullptr;
}

void CTabGroupArea::DropTab(QMdiSubWindow* window, QMdiArea* source, const QPoint& globalPos)
{
    QMdiArea* target = GroupAt(globalPos);
    if (target && target != source) {
        MoveWindow(window, target);
        return;
    }
    m_activeGroup = source;
    source->setActiveSubWindow(window);
    Q_EMIT windowsChanged();
    Q_EMIT tabDropped(window, globalPos);
}
