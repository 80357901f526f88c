/*
 * Keeps one ordered list of buttons, shown and hidden alike, and rebuilds the toolbar from it when
 * it changes. The list is read from the user's settings at construction; later a menu entry or a
 * finished drag edits a copy and hands it to SetLayout, which normalises, applies, saves and
 * signals in that order. Reset goes its own way, because it removes the stored value instead of
 * writing one. Mouse input arrives through an event filter that Apply puts on the tool buttons.
 */
#include "panes/ToolBarCustomizer.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

namespace {
QSettings UserSettings()
{
    return QSettings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
}
} // namespace

ToolBarCustomizer::ToolBarCustomizer(QToolBar* toolBar, const QList<QAction*>& commands, QObject* parent)
    : QObject(parent)
    , m_toolBar(toolBar)
    , m_commands(commands)
{
    // A missing key and an empty stored list look the same here, and both give the default.
    const QStringList stored = UserSettings().value(ToolBarLayout::SettingsKey()).toStringList();
    m_buttons = stored.isEmpty() ? ToolBarLayout::Default(DefaultIds())
                                 : ToolBarLayout::FromStrings(stored, DefaultIds());
    // With this policy the toolbar only emits customContextMenuRequested; a listener has to pop up
    // the menu made by CreateContextMenu.
    m_toolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    Apply();
}

// Ids have to be positive: 0 means "no drag" in eventFilter and "no follower" in MoveVisible, and
// a leading "-" marks a hidden button in the stored text.
QList<int> ToolBarCustomizer::DefaultIds() const
{
    QList<int> ids;
    for (QAction* action : m_commands)
        ids << action->data().toInt();
    return ids;
}

// Null for an unknown id. Callers here use the result unchecked, because m_buttons holds nothing
// but ids from DefaultIds.
QAction* ToolBarCustomizer::Command(int id) const
{
    for (QAction* action : m_commands) {
        if (action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

void ToolBarCustomizer::SetLayout(const QList<ToolBarButton>& buttons)
{
    // The round trip through strings drops unknown and repeated ids and appends missing ones, so
    // m_buttons lists each command once whatever the caller passed.
    m_buttons = ToolBarLayout::FromStrings(ToolBarLayout::ToStrings(buttons), DefaultIds());
    Apply();
    Save();
    Q_EMIT layoutChanged();
}

void ToolBarCustomizer::Reset()
{
    // Back to the default, and nothing of the user's own is kept in the settings.
    m_buttons = ToolBarLayout::Default(DefaultIds());
    // Save is not called: with the key gone, the next construction takes the default branch.
    Apply();
    QSettings settings = UserSettings();
    settings.remove(ToolBarLayout::SettingsKey());
    Q_EMIT layoutChanged();
}

void ToolBarCustomizer::Save() const
{
    QSettings settings = UserSettings();
    settings.setValue(ToolBarLayout::SettingsKey(), ToolBarLayout::ToStrings(m_buttons));
}

void ToolBarCustomizer::Apply()
{
    // The toolbar makes a new button for each action added; the old ones go with deleteLater,
    // so this may run from a button's own event.
    m_toolBar->clear();
    for (int id : ToolBarLayout::VisibleIds(m_buttons)) {
        QAction* action = Command(id);
        m_toolBar->addAction(action);
        // Each rebuild makes new buttons, so the filter has to be installed again or Alt-dragging
        // would end with the first change.
        if (QWidget* button = m_toolBar->widgetForAction(action))
            button->installEventFilter(this);
    }
}

QMenu* ToolBarCustomizer::CreateContextMenu(QAction* customiseAction, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ToolBarContextMenu"));
    for (const ToolBarButton& b : m_buttons) {
        QAction* command = Command(b.id);
        // The status-bar prompt names the command best ("新建项目"); the tooltip is too short.
        const QString name = command->statusTip().isEmpty() ? command->text() : command->statusTip();
        QAction* entry = menu->addAction(command->icon(), name);
        entry->setCheckable(true);
        entry->setChecked(b.visible);
        entry->setData(b.id);
        const int id = b.id;
        // Connected after setChecked, so filling the menu does not change the layout. The id is
        // copied because b refers to a list element that SetLayout replaces.
        connect(entry, &QAction::toggled, this, [this, id](bool on) {
            QList<ToolBarButton> buttons = m_buttons;
            ToolBarLayout::SetVisible(buttons, id, on);
            SetLayout(buttons);
        });
    }
    menu->addSeparator();
    if (customiseAction)
        menu->addAction(customiseAction);
    QAction* reset = menu->addAction(tr("重置"));
    reset->setObjectName(QStringLiteral("ResetToolBar"));
    connect(reset, &QAction::triggered, this, &ToolBarCustomizer::Reset);
    return menu;
}

// Gives 0 up to the number of shown commands, the range MoveVisible takes. With middles at x = 20,
// 60 and 100, x = 70 gives 2 and x = 120 gives 3.
int ToolBarCustomizer::VisibleIndexAt(const QPoint& toolBarPos) const
{
    // The gap nearest the point: before the first button whose middle lies beyond it.
    const bool horizontal = m_toolBar->orientation() == Qt::Horizontal;
    const QList<int> visible = ToolBarLayout::VisibleIds(m_buttons);
    for (int i = 0; i < visible.size(); ++i) {
        const QWidget* button = m_toolBar->widgetForAction(Command(visible[i]));
        if (!button)
            continue;
        const QPoint middle = button->geometry().center();
        if (horizontal ? toolBarPos.x() < middle.x() : toolBarPos.y() < middle.y())
            return i;
    }
    return static_cast<int>(visible.size());
}

void ToolBarCustomizer::FinishAltDrag(const QPoint& toolBarPos)
{
    // The drag is over before SetLayout rebuilds the toolbar and signals its listeners.
    const int id = m_draggedId;
    m_draggedId = 0;
    m_toolBar->unsetCursor();
    QList<ToolBarButton> buttons = m_buttons;
    if (m_toolBar->rect().contains(toolBarPos))
        ToolBarLayout::MoveVisible(buttons, id, VisibleIndexAt(toolBarPos));
    else
        ToolBarLayout::SetVisible(buttons, id, false); // dragged off the toolbar
    // A drop that leaves the list as it was causes no rebuild, no write and no signal.
    if (buttons != m_buttons)
        SetLayout(buttons);
}

bool ToolBarCustomizer::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::AltModifier))
            break;
        // Alt held: the press picks the button up instead of running its command.
        m_draggedId = button->defaultAction() ? button->defaultAction()->data().toInt() : 0;
        m_draggedButton = button;
        if (m_draggedId)
            m_toolBar->setCursor(Qt::DragMoveCursor);
        // Swallowed only when a command was found; otherwise the button handles the press as
        // usual.
        return m_draggedId != 0;
    }
    case QEvent::MouseMove:
        if (m_draggedId && button == m_draggedButton)
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        if (!m_draggedId || button != m_draggedButton)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The event's position is relative to the button, while FinishAltDrag compares with the
        // toolbar's rectangle. The pressed button keeps receiving the mouse, so a release outside
        // the toolbar arrives here too.
        FinishAltDrag(button->mapTo(m_toolBar, mouse->position().toPoint()));
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
