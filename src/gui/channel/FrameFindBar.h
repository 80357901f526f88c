#pragma once
// The find bar of the frame list (Ctrl+F): an identifier (or identifier range, or value/mask) or
// data bytes, found among the rows the list shows, next or previous, going round the end. Enter
// finds the next, Shift+Enter the previous, Escape closes the bar.
#include <QWidget>

class FrameListModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class FrameFindBar : public QWidget {
    Q_OBJECT
public:
    enum Mode { kIdentifier = 0, kData = 1 };

    FrameFindBar(FrameListModel* model, QTableView* view, QWidget* parent = nullptr);

    // Shows the bar with the text selected, ready for typing.
    void Open();
    // Selects the next (or previous) matching row after the current one. False when none.
    bool Find(bool forward);

    QComboBox* ModeCombo() const { return m_mode; }
    QLineEdit* Edit() const { return m_edit; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* PreviousButton() const { return m_previous; }
    QLabel* ResultLabel() const { return m_result; }

Q_SIGNALS:
    void rowFound(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowResult(const QString& text, bool bad);
    void ShowPlaceholder();

    FrameListModel* m_model;
    QTableView* m_view;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_result = nullptr;
};
