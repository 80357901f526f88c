#include "channel/HexKeyFilter.h"

#include <QKeyEvent>

#include "channel/HexEditRule.h"

namespace HexKeyFilter {

bool IsAccepted(QChar c)
{
    return IsHexEditCharacter(c);
}

bool Rejects(const QKeyEvent* event, bool passEnter)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return !passEnter;
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return false;  // backspace is accepted; Delete types no character at all
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return true;
    // Select all types no character: it only selects, so the text can be typed over.
    if (event->matches(QKeySequence::SelectAll))
        return false;
    // Ctrl with a letter types a control character (Ctrl+V is 0x16), whatever text the platform
    // attaches to the event.
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return true;
    const QString text = event->text();
    if (text.isEmpty())
        return false;  // navigation and modifier keys
    for (QChar c : text) {
        if (!IsAccepted(c))
            return true;
    }
    return false;
}

} // namespace HexKeyFilter
