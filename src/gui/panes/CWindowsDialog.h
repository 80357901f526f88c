#pragma once
// The window manager ("&Windows..."): every open window by name, to activate or close.
#include <QDialog>

class CTabGroupArea;
class QListWidget;
class QPushButton;

class CWindowsDialog : public QDialog {
    Q_OBJECT
public:
    CWindowsDialog(CTabGroupArea* area, QWidget* parent = nullptr);

    QListWidget* List() const { return m_list; }
    QPushButton* ActivateButton() const { return m_activate; }
    QPushButton* CloseButton() const { return m_close; }

private:
    void Refill();
    void ActivateSelected();
    void CloseSelected();

    CTabGroupArea* m_area;
    QListWidget* m_list;
    QPushButton* m_activate;
    QPushButton* m_close;
};
