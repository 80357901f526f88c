#pragma once
// New Project and Open Project: make a project folder with its project file, or open an
// existing project file, and make it the current project.
#include <QObject>

class CBrelvoApp;
class CMainFrame;

class ProjectCommands : public QObject {
    Q_OBJECT
public:
    // Connects the two commands' actions of the frame; lives as long as the frame.
    ProjectCommands(CBrelvoApp& app, CMainFrame* frame);

    void OnNewProject();
    void OnOpenProject();

    static QString ProjectFileFilter() { return tr("项目文件 (*.bp)"); }

private:
    CBrelvoApp& m_app;
    CMainFrame* m_frame;
};
