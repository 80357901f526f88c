/*
 * Works on a plain list of buttons in which hidden commands hold places of their own. ToStrings
 * and FromStrings turn it into its stored form and back, with the clean-up done on reading. The
 * editing functions change the caller's list in place and return whether they found the command.
 */
#include "panes/ToolBarLayout.h"

#include <algorithm>

QList<ToolBarButton> ToolBarLayout::Default(const QList<int>& ids)
{
    QList<ToolBarButton> buttons;
    for (int id : ids)
        buttons.append({ id, true });
    return buttons;
}

QStringList ToolBarLayout::ToStrings(const QList<ToolBarButton>& buttons)
{
    QStringList out;
    for (const ToolBarButton& b : buttons)
        out << (b.visible ? QString::number(b.id) : QStringLiteral("-%1").arg(b.id));
    return out;
}

QList<ToolBarButton> ToolBarLayout::FromStrings(const QStringList& stored, const QList<int>& ids)
{
    QList<ToolBarButton> buttons;
    // Looks at the result built so far, so the first of several entries for one id decides its
    // place and visibility.
    const auto listed = [&](int id) {
        return std::any_of(
            buttons.begin(), buttons.end(), [id](const ToolBarButton& b) { return b.id == id; });
    };
    // With ids 1, 2, 3 and stored "3", "-1", "3", "x" the result is 3 shown, 1 hidden, 2 shown.
    for (const QString& entry : stored) {
        const bool hidden = entry.startsWith(QLatin1Char('-'));
        bool ok = false;
        const int id = (hidden ? entry.mid(1) : entry).toInt(&ok);
        if (ok && ids.contains(id) && !listed(id))
            buttons.append({ id, !hidden });
    }
    for (int id : ids) {
        if (!listed(id))
            buttons.append({ id, true });
    }
    return buttons;
}

QList<int> ToolBarLayout::VisibleIds(const QList<ToolBarButton>& buttons)
{
    QList<int> ids;
    for (const ToolBarButton& b : buttons) {
        if (b.visible)
            ids << b.id;
    }
    return ids;
}

bool ToolBarLayout::MoveVisible(QList<ToolBarButton>& buttons, int id, int beforeVisible)
{
    const auto from = std::find_if(
        buttons.begin(), buttons.end(), [id](const ToolBarButton& b) { return b.id == id && b.visible; });
    if (from == buttons.end())
        return false;
    const QList<int> visible = VisibleIds(buttons);
    // The shown command that will follow the moved one, or none: then it goes last.
    int follower = 0;
    // The moved command is skipped, as it cannot follow itself. Moving 4 to position 1 in 1, 2
    // (hidden), 3, 4 finds follower 3 and gives 1, 2 (hidden), 4, 3.
    for (int i = std::max(0, beforeVisible); i < visible.size(); ++i) {
        if (visible[i] != id) {
            follower = visible[i];
            break;
        }
    }
    // Copied first, because erase invalidates from and shifts later entries; the follower is then
    // looked up by id.
    const ToolBarButton moved = *from;
    buttons.erase(from);
    const auto to = std::find_if(
        buttons.begin(), buttons.end(), [follower](const ToolBarButton& b) { return b.id == follower; });
    buttons.insert(follower ? to : buttons.end(), moved);
    return true;
}

bool ToolBarLayout::SetVisible(QList<ToolBarButton>& buttons, int id, bool visible)
{
    for (ToolBarButton& b : buttons) {
        if (b.id == id) {
            b.visible = visible;
            return true;
        }
    }
    return false;
}
