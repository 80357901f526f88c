#include "channel/CEditHexId.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include "channel/HexKeyFilter.h"

CEditHexId::CEditHexId(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kDefaultLimit);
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
