#pragma once
// The identifier edit: single line, typed characters always filtered to hexadecimal digits, full
// stop, space and backspace. Enter still reaches the window (send once). Typing and pasting stop
// at 8 characters; a longer text set by the program (a stored identifier) is shown whole.
#include <QLineEdit>

class CEditHexId : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kDefaultLimit = 8;
    explicit CEditHexId(QWidget* parent = nullptr);

    // Shows a text as the program has it, however long; typing and pasting then add nothing while
    // the text is at or beyond the limit.
    void SetStoredText(const QString& text);
    int Limit() const { return m_nLimit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The line edit cuts typed, pasted and set text alike at its maximum length; keeping that at
    // the limit or the current length, whichever is more, cuts only what the user adds.
    void FollowLength();

    int m_nLimit = kDefaultLimit;
};
