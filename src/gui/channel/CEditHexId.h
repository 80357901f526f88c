#pragma once
// The identifier edit: single line, at most 8 characters, typed characters always filtered to
// hexadecimal digits, full stop, space and backspace. Enter still reaches the window (send once).
#include <QLineEdit>

class CEditHexId : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kDefaultLimit = 8;
    explicit CEditHexId(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};
