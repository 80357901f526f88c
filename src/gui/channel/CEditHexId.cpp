#include "channel/CEditHexId.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include "channel/HexKeyFilter.h"

CEditHexId::CEditHexId(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(m_nLimit);
    connect(this, &QLineEdit::textChanged, this, &CEditHexId::FollowLength);
}

void CEditHexId::SetStoredText(const QString& text)
{
    setMaxLength(qMax(m_nLimit, int(text.size())));
    setText(text);
}

void CEditHexId::FollowLength()
{
    const int wanted = qMax(m_nLimit, int(text().size()));
    if (wanted == maxLength())
        return;  // the usual case: a text within the limit keeps the limit
    // Setting the maximum sets the text again, which moves the cursor to the end: put it back.
    const int cursor = cursorPosition();
    setMaxLength(wanted);
    setCursorPosition(cursor);
}

void CEditHexId::keyPressEvent(QKeyEvent* event)
{
    if (HexKeyFilter::Rejects(event, true)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CEditHexId::inputMethodEvent(QInputMethodEvent* event)
{
    QString kept;
    for (QChar c : event->commitString()) {
        if (HexKeyFilter::IsAccepted(c))
            kept += c;
    }
    if (kept != event->commitString()) {
        QInputMethodEvent trimmed(event->preeditString(), event->attributes());
        trimmed.setCommitString(kept, event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&trimmed);
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}
