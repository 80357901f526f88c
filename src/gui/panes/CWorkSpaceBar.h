#pragma once
// The project pane "项目": a docking pane that holds the project tree and nothing else.
#include <QDockWidget>

class CSmartTreeCtrl;

class CWorkSpaceBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CWorkSpaceBar(QWidget* parent = nullptr);
    CSmartTreeCtrl* Tree() const { return m_wndTree; }

private:
    CSmartTreeCtrl* m_wndTree = nullptr;
};
