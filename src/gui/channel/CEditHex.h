#pragma once
// The send-data edit: multi-line, at most 1000 characters typed or pasted, and a switchable filter
// that keeps typed characters to hexadecimal digits, full stop, space and backspace.
#include <QPlainTextEdit>
#include <cstdint>

class CEditHex : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr uint32_t kFilterOn = 170;
    static constexpr int kDefaultLimit = 1000;

    explicit CEditHex(QWidget* parent = nullptr);

    // 170 turns the filter on, 0 turns it off (the window follows its "十六进制发送" box).
    void SetFilter(uint32_t flag) { m_bFilter = flag; }
    uint32_t Filter() const { return m_bFilter; }
    bool FilterOn() const { return m_bFilter == kFilterOn; }

    // Length limit for typing and pasting; text set by the program is not cut.
    void SetLimit(int limit) { m_nLimit = limit; }
    int Limit() const { return m_nLimit; }

    // The text as the window stores and sends it: a line break is CR LF, as typed into the edit
    // control of the system the files come from.
    QString Text() const;
    // Shows a text set by the program: CR LF, a lone CR and a lone LF each break the line.
    void SetText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int Room() const;  // characters that may still be typed, the selection counting as free;
                       // a line break counts as its two characters

    uint32_t m_bFilter = 0;
    int m_nLimit = kDefaultLimit;
};
