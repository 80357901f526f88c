#include "app/WindowCommands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "app/CBrelvoApp.h"
#include "app/CChildFrame.h"
#include "app/CCreateNewFile.h"
#include "app/MessageBox.h"
#include "app/WindowNodeFiles.h"
#include "app/ProjectLock.h"
#include "panes/CMainFrame.h"
#include "panes/CSmartTreeCtrl.h"
#include "panes/CommandIds.h"
#include "persist/DefaultParams.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"

namespace {
const std::string kRootName = "1";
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
    const QString folder = QFileInfo(projectFile).path();
    // A file of that name in the folder that the project does not list is someone's work: it is
    // replaced only when the user says so, and never while a window has it open.
    dlg.SetNameCheck([this, &dlg, &folder](const QString& name) {
        const QString file = folder + QLatin1Char('/') + name;
        if (m_app.WindowUsing(file, name)) {
            MessageBox::information(&dlg, tr("“%1”已在一个窗口中打开，请重新命名!").arg(name));
            return false;
        }
        const QFileInfo existing(file);
        if (!existing.exists() && !existing.isSymLink())
            return true;
        const auto answer = MessageBox::question(&dlg,
            tr("项目文件夹中已有文件“%1”，它不属于本项目。\n要用新窗口替换它吗？").arg(name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        return answer == QMessageBox::Yes;
    });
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

    // Only a window file inside the project folder is ever touched, whatever path the project
    // file stores for the node, and only one that no other node names too: a node that does not
    // own its file has no window of its own to close and no file to delete.
    const QString windowFile = WindowNodeFile(projectFile, node, nodes);
    const bool ownsFile
        = !windowFile.isEmpty() && !AnotherNodeNamesFile(nodes, node.m_strValue, node.m_strName);
    // The window goes first, without offering to save: its file is about to be deleted. Should
    // it still not close, its file and node stay (deleting them under an open window would
    // leave it saving into a file no project lists); the tree shows the node again.
    if (ownsFile && !m_app.CloseWindowByName(QString::fromStdString(node.m_strValue), false)) {
        m_frame->Tree()->AddWindowNode(node, kRootName);
        m_frame->Tree()->ExpandTree();
        return;
    }
    if (ownsFile)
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
        QString refusal;
        const QString windowFile = WindowNodeFile(projectFile, node, nodes, &refusal);
        if (windowFile.isEmpty()) {
            MessageBox::warning(m_frame, refusal);
            continue;
        }
        m_app.OpenWindowFile(windowFile);  // an open window is only activated
    }
}

void WindowCommands::OnCloseAllWindows()
{
    m_app.CloseAllWindows();
}
