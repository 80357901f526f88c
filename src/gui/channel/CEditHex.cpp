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

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Line breaks as the edit holds them (a paragraph or line separator) to CR LF.
QString WithCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, kLineBreak);
    text.replace(QChar::LineSeparator, kLineBreak);
    return text;
}

// Every kind of line break in a text from outside (the clipboard) to CR LF.
QString NormalisedLineBreaks(QString text)
{
    text.replace(kLineBreak, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), kLineBreak);
    return text;
}

}  // namespace

QString CEditHex::Text() const
{
    // The raw text keeps every character as it is; the plain text would turn a no-break space
    // into a space.
    return WithCrLf(document()->toRawText());
}

void CEditHex::SetText(const QString& text)
{
    setPlainText(text);
}

int CEditHex::Room() const
{
    const QTextCursor cursor = textCursor();
    const int selected = int(WithCrLf(cursor.selectedText()).size());
    return m_nLimit - (int(Text().size()) - selected);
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
        const int typed = typesNewLine ? int(kLineBreak.size()) : int(text.size());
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
    QString text = NormalisedLineBreaks(source->text());
    text.truncate(room);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);  // half a line break does not fit
    insertPlainText(text);
}
