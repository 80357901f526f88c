#pragma once
// Which file a window node of a project stands for. A node is a window of its own only when its
// file name ends in ".show" (the rule its path follows too), names a plain file in the project's
// folder, and no earlier window node of the list names the same file. So a hand-edited project
// can make a window neither of its own project file nor of a file another node already owns.
#include <QString>
#include <vector>

#include "persist/TreeNodeData.h"

// The node's file in the folder of projectFile; empty, with refusal saying why, when the node
// cannot be a window. nodes is the project's list (the node among them): an earlier window node
// with the same file name keeps the file.
QString WindowNodeFile(const QString& projectFile, const TreeNodeData& node,
    const std::vector<TreeNodeData>& nodes, QString* refusal = nullptr);

// True when some window node of nodes other than the one named exceptName names fileName.
bool AnotherNodeNamesFile(
    const std::vector<TreeNodeData>& nodes, const std::string& fileName, const std::string& exceptName);
