#pragma once
// New Window, Delete Window, Open All and Close All: the connection windows of the current
// project, each a node of the project file plus a ".show" file in the project folder.
#include <QObject>

class CBrelvoApp;
class CMainFrame;

class WindowCommands : public QObject {
    Q_OBJECT
public:
    // Connects the four commands' actions of the frame; lives as long as the frame.
    WindowCommands(CBrelvoApp& app, CMainFrame* frame);

    void OnNewWindow();
    void OnDeleteWindow();
    void OnOpenAllWindows();
    void OnCloseAllWindows();

    static QString DeleteConfirmText() { return tr("即将删除项目文件，点击确定删除文件。"); }

private:
    CBrelvoApp& m_app;
    CMainFrame* m_frame;
};
