#include "channel/CEditHex.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "channel/HexKeyFilter.h"

CEditHex::CEditHex(QWidget* parent) : QPlainTextEdit(parent)
{
    // A multi-line edit in a window of controls: Tab moves on, Enter stays in the edit.
    setTabChangesFocus(true);
}

int CEditHex::Room() const
{
    const int length = document()->characterCount() - 1;  // the document counts a final separator
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    return m_nLimit - (length - selected);
}

void CEditHex::keyPressEvent(QKeyEvent* event)
{
    if (FilterOn() && HexKeyFilter::Rejects(event, false)) {
        event->accept();  // swallowed
        return;
    }
    const int key = event->key();
    const bool typesNewLine = key == Qt::Key_Return || key == Qt::Key_Enter;
    const QString text = event->text();
    const bool typesText = typesNewLine || (!text.isEmpty() && text.at(0).isPrint());
    if (typesText && !(event->modifiers() & Qt::ControlModifier)) {
        const int typed = typesNewLine ? 1 : int(text.size());
        if (typed > Room()) {
            event->accept();  // full: the edit refuses the character
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CEditHex::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed input is typed input: the filter and the limit apply to the committed text.
    QString commit = event->commitString();
    if (FilterOn()) {
        QString kept;
        for (QChar c : commit) {
            if (HexKeyFilter::IsAccepted(c))
                kept += c;
        }
        commit = kept;
    }
    commit.truncate(qMax(0, Room()));
    if (commit != event->commitString()) {
        QInputMethodEvent trimmed(event->preeditString(), event->attributes());
        trimmed.setCommitString(commit, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&trimmed);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void CEditHex::insertFromMimeData(const QMimeData* source)
{
    // Pasting is not filtered, only cut to the room left.
    if (!source->hasText())
        return;
    const int room = Room();
    if (room <= 0)
        return;
    QString text = source->text();
    text.truncate(room);
    insertPlainText(text);
}
