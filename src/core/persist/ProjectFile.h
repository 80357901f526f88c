#pragma once
// The project file (".bp"): the list of a project's nodes, the root first, then one node per
// connection window, as a JSON document under the key "TreeNodeDataList".
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "persist/TreeNodeData.h"
#include "persist/archive/TextEncoding.h"

// Appends the file's nodes to the list, in file order. False, with the list untouched, when the
// file is missing, too large or not a readable document.
bool LoadProjectFile(const QString& path, std::vector<TreeNodeData>& nodes);
// Whether the file is a project file: a readable document that holds the node list, empty or
// not. Loading reads a document without the list as a project of no nodes, as the format's
// missing keys read as defaults, so a file named by the user is asked this first.
bool IsProjectFile(const QString& path);
// Writes the whole file atomically; returns whether it was written. The texts keep the encoding
// the file had (a project made on Chinese Windows stays GB18030); a new file is UTF-8.
bool SaveProjectFile(const QString& path, const std::vector<TreeNodeData>& nodes);

// The same, on document text in memory. Texts are read as UTF-8, or as GB18030 when the text is
// not valid UTF-8.
bool LoadProjectText(std::string_view text, std::vector<TreeNodeData>& nodes);
std::string ProjectToText(const std::vector<TreeNodeData>& nodes,
                          Daziv::TextEncoding encoding = Daziv::TextEncoding::Utf8);

// The first node named "1", or null.
const TreeNodeData* FindRootNode(const std::vector<TreeNodeData>& nodes);
// "<project>_<n>.show" for the smallest n = 1, 2, ... that no node has as its file name.
std::string NextWindowFileName(const std::vector<TreeNodeData>& nodes, const std::string& projectName);
// "1-<n>" for the smallest n = 1, 2, ... that no node has as its identifier.
std::string NextWindowNodeId(const std::vector<TreeNodeData>& nodes);
// True when the first ".show" in the path (lower case) ends it.
bool IsWindowNodePath(std::string_view path);

// Where a window node's file is: the project file's folder plus the node's file name. The stored
// full path is not used, so a project moved to another folder or made on another system opens.
// Empty when the node's file name is not a plain name inside that folder (empty, ".", "..", or
// holding a path separator), so a crafted project file cannot point outside its folder.
QString WindowFilePath(const QString& projectFilePath, const TreeNodeData& node);

// WindowFilePath, after giving a window file of a project made on Windows the name the program
// looks for. Copied by a tool that converts names (a zip archive with Unicode names, a Samba share,
// a USB stick), such a file already has its UTF-8 name. Unpacked without converting names, it
// keeps the GB18030 bytes of its name, which no UTF-8 path reaches: when the file is missing under
// its UTF-8 name but is a regular file under those bytes, it is renamed to its UTF-8 name.
QString FindWindowFile(const QString& projectFilePath, const TreeNodeData& node);

// The folder of the project file for log files: the path up to its last slash, else empty. On this
// system a backslash is a character of a name, not a separator.
QString ProjectFolderOf(const QString& projectFilePath);
