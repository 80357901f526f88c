#include "app/WindowCommands.h"

#include <QAction>
#include <QFile>
#include <algorithm>
#include <vector>

#include "app/CBrelvoApp.h"
#include "app/CCreateNewFile.h"
#include "app/MessageBox.h"
#include "app/ProjectLock.h"
#include "panes/CMainFrame.h"
#include "panes/CSmartTreeCtrl.h"
#include "panes/CommandIds.h"
#include "persist/DefaultParams.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"

namespace {
const std::string kRootName = "1";

void ReportUnsafeName(QWidget* parent, const TreeNodeData& node)
{
    MessageBox::warning(parent, QStringLiteral("窗口文件名“%1”无效，该窗口未打开。")
                                    .arg(QString::fromStdString(node.m_strValue)));
}
} // namespace

WindowCommands::WindowCommands(CBrelvoApp& app, CMainFrame* frame)
    : QObject(frame), m_app(app), m_frame(frame)
{
    connect(frame->Action(CommandId::NewWindow), &QAction::triggered, this,
            &WindowCommands::OnNewWindow);
    connect(frame->Action(CommandId::DeleteWindow), &QAction::triggered, this,
            &WindowCommands::OnDeleteWindow);
    connect(frame->Action(CommandId::OpenAllWindows), &QAction::triggered, this,
            &WindowCommands::OnOpenAllWindows);
    connect(frame->Action(CommandId::CloseAllWindows), &QAction::triggered, this,
            &WindowCommands::OnCloseAllWindows);
}

void WindowCommands::OnNewWindow()
{
    if (m_app.IsProjectReadOnly()) {
        MessageBox::warning(m_frame, ProjectLock::ReadOnlyRefusal());
        return;
    }
    const QString projectFile = m_app.ProjectPath();
    std::vector<TreeNodeData> nodes;
    if (projectFile.isEmpty() || !LoadProjectFile(projectFile, nodes))
        return;
    const TreeNodeData* root = FindRootNode(nodes);
    if (!root || root->m_strPath.empty() || root->m_strValue.empty())
        return;
    const std::string rootPath = root->m_strPath;  // the list grows below; keep copies

    CCreateNewFile dlg(&nodes, NextWindowFileName(nodes, root->m_strValue));
    if (dlg.exec() != QDialog::Accepted)
        return;

    TreeNodeData node;
    node.m_strName = NextWindowNodeId(nodes);
    node.m_strValue = dlg.GetFileName().toStdString();
    node.m_strPath = rootPath + "/" + node.m_strValue;
    // The dialog refuses names that are not plain file names, so the file is in the folder.
    const QString windowFile = WindowFilePath(projectFile, node);
    if (windowFile.isEmpty())
        return;
    nodes.push_back(node);
    // The list goes back into the file it was read from: the project may have been moved or
    // copied since the root's path was stored, and the file at that old place is not ours.
    SaveProjectFile(projectFile, nodes);

    SaveData record;
    LoadDefaultSaveData(record);
    ApplyAutoIncrement(record, nodes, projectFile);
    StoreSaveData(windowFile, record);

    CSmartTreeCtrl* tree = m_frame->Tree();
    tree->AddWindowNode(node, kRootName);
    tree->ExpandTree();
    m_app.OpenWindowFile(windowFile);
}

void WindowCommands::OnDeleteWindow()
{
    if (m_app.IsProjectReadOnly()) {
        MessageBox::warning(m_frame, ProjectLock::ReadOnlyRefusal());
        return;
    }
    const auto answer = MessageBox::warning(m_frame, DeleteConfirmText(),
                                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    const std::string name = m_frame->TakeSelectedWindow();
    if (name.empty())
        return;
    const QString projectFile = m_app.ProjectPath();
    std::vector<TreeNodeData> nodes;
    if (projectFile.isEmpty() || !LoadProjectFile(projectFile, nodes))
        return;
    const auto it = std::find_if(nodes.begin(), nodes.end(),
                                 [&](const TreeNodeData& n) { return n.m_strName == name; });
    if (it == nodes.end())
        return;
    const TreeNodeData node = *it;

    // The window goes first, through its save prompt. Cancelling that prompt keeps the window,
    // so its file and node stay too (deleting them under an open window would leave it saving
    // into a file no project lists); the tree shows the node again.
    if (!m_app.CloseWindowByName(QString::fromStdString(node.m_strValue))) {
        m_frame->Tree()->AddWindowNode(node, kRootName);
        m_frame->Tree()->ExpandTree();
        return;
    }
    // Only a file inside the project folder is ever deleted, whatever path the project file
    // stores for the node.
    const QString windowFile = WindowFilePath(projectFile, node);
    if (!windowFile.isEmpty())
        QFile::remove(windowFile);
    nodes.erase(nodes.begin() + (it - nodes.begin()));
    SaveProjectFile(projectFile, nodes);
}

void WindowCommands::OnOpenAllWindows()
{
    const QString projectFile = m_app.ProjectPath();
    std::vector<TreeNodeData> nodes;
    if (projectFile.isEmpty() || !LoadProjectFile(projectFile, nodes))
        return;
    for (const TreeNodeData& node : nodes) {
        if (node.m_strName == kRootName)
            continue;
        const QString windowFile = WindowFilePath(projectFile, node);
        if (windowFile.isEmpty()) {
            ReportUnsafeName(m_frame, node);
            continue;
        }
        m_app.OpenWindowFile(windowFile);  // an open window is only activated
    }
}

void WindowCommands::OnCloseAllWindows()
{
    m_app.CloseAllWindows();
}
