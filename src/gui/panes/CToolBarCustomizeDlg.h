#pragma once
// "Customize...": every toolbar command in a list, in toolbar order, ticked when shown. Rows are
// moved with "上移" / "下移" (or dragged); "重置" fills the list with the default; OK applies.
#include <QDialog>
#include <QList>

#include "panes/ToolBarLayout.h"

class QListWidget;
class QPushButton;
class ToolBarCustomizer;

class CToolBarCustomizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CToolBarCustomizeDlg(ToolBarCustomizer* customizer, QWidget* parent = nullptr);

    // The layout as the list shows it now.
    QList<ToolBarButton> Chosen() const;

    QListWidget* List() const { return m_list; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override; // OK: the toolbar takes the chosen layout

private:
    void Fill(const QList<ToolBarButton>& buttons);
    void MoveCurrent(int step);
    void UpdateButtons();

    ToolBarCustomizer* m_customizer;
    QListWidget* m_list = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_ok = nullptr;
};
