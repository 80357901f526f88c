#pragma once
// One node of a project: the root ("1") or a window ("1-" and a number).
#include <string>

struct TreeNodeData {
    void* hItem = nullptr;   // the node's item in the project tree; not stored
    std::string m_strName;   // "1" for the root, "1-<n>" for a window
    std::string m_strValue;  // root: project name; window: file name ending in ".show"
    std::string m_strPath;   // root: project folder; window: full path of the window file
};
