/*
 * Resolves a window node to its file in two steps, first the form of the name and then the order
 * of the list, and answers an empty path when either refuses it. The second function looks at the
 * nodes on both sides, so a deletion can spare a file that a later node names too.
 */
#include "app/WindowNodeFiles.h"

#include <QCoreApplication>

#include "persist/ProjectFile.h"

namespace {
const std::string kRootName = "1";

QString Quoted(const TreeNodeData& node)
{
    return QString::fromStdString(node.m_strValue);
}
} // namespace

QString WindowNodeFile(const QString& projectFile, const TreeNodeData& node,
    const std::vector<TreeNodeData>& nodes, QString* refusal)
{
    const auto refuse = [refusal](const QString& why) {
        if (refusal)
            *refusal = why;
        return QString();
    };
    const QString file = IsWindowNodePath(node.m_strValue) ? WindowFilePath(projectFile, node) : QString();
    if (file.isEmpty())
        return refuse(QCoreApplication::translate("WindowNodeFiles", "窗口文件名“%1”无效，该窗口未打开。").arg(Quoted(node)));
    // Say nodes A and B both name x.show, in that order: A reaches itself first and gets the file,
    // B meets A and is refused.
    for (const TreeNodeData& other : nodes) {
        if (other.m_strName == node.m_strName)
            break; // only nodes before this one keep a file from it
        if (other.m_strName != kRootName && other.m_strValue == node.m_strValue)
            return refuse(
                QCoreApplication::translate("WindowNodeFiles", "窗口文件“%1”已属于另一个窗口节点，该节点未打开。").arg(Quoted(node)));
    }
    return file;
}

bool AnotherNodeNamesFile(
    const std::vector<TreeNodeData>& nodes, const std::string& fileName, const std::string& exceptName)
{
    for (const TreeNodeData& node : nodes) {
        if (node.m_strName != kRootName && node.m_strName != exceptName && node.m_strValue == fileName)
            return true;
    }
    return false;
}
