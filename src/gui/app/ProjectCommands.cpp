/*
 * Carries out the two project commands when their actions fire. A new project goes from the dialog
 * to a folder, a one-node tree, the frame and at last the project file; an open request passes the
 * chosen path to the application. Cancelling either dialog leaves the current project untouched.
 */
#include "app/ProjectCommands.h"

#include <QAction>
#include <QDir>
#include <vector>

#include "app/CBrelvoApp.h"
#include "app/CProjectCreateWnd.h"
#include "app/MessageBox.h"
#include "panes/COutputBar.h"
#include "panes/CMainFrame.h"
#include "panes/CommandIds.h"
#include "persist/ProjectFile.h"

// The frame is the parent and deletes this object, while app is held by reference and must outlive
// it.
ProjectCommands::ProjectCommands(CBrelvoApp& app, CMainFrame* frame)
    : QObject(frame), m_app(app), m_frame(frame)
{
    connect(frame->Action(CommandId::NewProject), &QAction::triggered, this,
            &ProjectCommands::OnNewProject);
    connect(frame->Action(CommandId::OpenProject), &QAction::triggered, this,
            &ProjectCommands::OnOpenProject);
}

void ProjectCommands::OnNewProject()
{
    CProjectCreateWnd dlg;
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString name = dlg.GetName();
    const QString folder = CProjectCreateWnd::ProjectFolder(dlg.GetLocation(), name);
    // Only the project's own folder is made; a location that does not exist is not created, and
    // the project file then simply cannot be written.
    QDir().mkdir(folder);

    // One list with a single root goes to both the tree and the file, so the two start from the
    // same data.
    TreeNodeData root;
    root.m_strName = "1";
    root.m_strValue = name.toStdString();
    root.m_strPath = folder.toStdString();
    const std::vector<TreeNodeData> nodes{root};

    m_app.CloseAllWindows();
    m_frame->OutputBar()->RemoveAllRows();
    m_frame->LoadProjectTree(nodes);
    // Folder /p/demo and name demo give /p/demo/demo.bp.
    const QString projectFile = folder + QLatin1Char('/') + name + QStringLiteral(".bp");
    m_app.SetProjectPath(projectFile);
    SaveProjectFile(projectFile, nodes);
}

void ProjectCommands::OnOpenProject()
{
    const QString path =
        MessageBox::getOpenFileName(m_frame, tr("打开"), QString(), ProjectFileFilter());
    if (!path.isEmpty())
        m_app.OpenProjectFile(path);  // ignores anything but a readable ".bp" file
}
