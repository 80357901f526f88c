// Arbitrary bytes as a project file. A refused document must leave the list as it was; an accepted
// one must survive a write and a read unchanged, and the node helpers must stay inside the project.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "persist/ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<TreeNodeData> nodes(1);
    nodes[0].m_strName = "kept";
    if (!LoadProjectText(text, nodes)) {
        if (nodes.size() != 1 || nodes[0].m_strName != "kept")
            std::abort();  // a refused document changed the list
        return 0;
    }
    nodes.erase(nodes.begin());

    const std::string stored = ProjectToText(nodes);
    std::vector<TreeNodeData> again;
    if (!LoadProjectText(stored, again) || ProjectToText(again) != stored || again.size() != nodes.size())
        std::abort();  // our own output was refused or changed

    const QString projectPath = QStringLiteral("/project/demo.bp");
    for (const TreeNodeData& node : nodes) {
        IsWindowNodePath(node.m_strPath);
        const QString windowPath = WindowFilePath(projectPath, node);
        // A window file is either refused or a plain name inside the project folder.
        if (!windowPath.isEmpty()
            && (!windowPath.startsWith(QStringLiteral("/project/")) || windowPath.indexOf(QLatin1Char('/'), 9) >= 0
                || windowPath == QStringLiteral("/project/..") || windowPath == QStringLiteral("/project/.")))
            std::abort();
    }
    if (nodes.size() <= 64) {
        // Both names are new ones.
        const std::string fileName = NextWindowFileName(nodes, "demo");
        const std::string nodeId = NextWindowNodeId(nodes);
        for (const TreeNodeData& node : nodes) {
            if (node.m_strValue == fileName || node.m_strName == nodeId)
                std::abort();
        }
    }
    return 0;
}
