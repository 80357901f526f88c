/*
 * Converts a project's flat node list to and from JSON text, hands out unused window names and
 * identifiers, and works out where a window's file lies. Reading and writing both go through
 * PersistNodeList, so the two directions share one set of keys. The path functions only add disk
 * access: bytes from ReadDocumentFile go to LoadProjectText, and the text of ProjectToText goes to
 * WriteDocumentFile. No state is kept between calls; the caller owns the list.
 */
#include "persist/ProjectFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include "persist/DocumentFile.h"
#include "persist/archive/JsonReader.h"
#include "persist/archive/JsonWriter.h"

namespace {

// A node read back has a null hItem, since each element starts fresh and no key here fills that
// member. Changing a key string would leave its member empty when reading files already written.
void PersistNodeList(Daziv::Archive& archive, std::vector<TreeNodeData>& nodes)
{
    Daziv::PersistRecordList(archive, "TreeNodeDataList", nodes, [](Daziv::Archive& ar, TreeNodeData& node) {
        ar.Value("m_strName", node.m_strName);
        ar.Value("m_strValue", node.m_strValue);
        ar.Value("m_strPath", node.m_strPath);
    });
}

bool AnyNode(const std::vector<TreeNodeData>& nodes, std::string TreeNodeData::*field, const std::string& text)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const TreeNodeData& node) { return node.*field == text; });
}

}  // namespace

bool LoadProjectText(std::string_view text, std::vector<TreeNodeData>& nodes)
{
    // Read into a fresh list so a refused document leaves the caller's list as it was.
    std::vector<TreeNodeData> read;
    Daziv::JsonReader reader;
    if (!reader.Load(text, [&read](Daziv::Archive& archive) { PersistNodeList(archive, read); }))
        return false;
    // The insert may move the existing elements, so a pointer obtained from FindRootNode before a
    // load must be fetched again.
    nodes.insert(nodes.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return true;
}

std::string ProjectToText(const std::vector<TreeNodeData>& nodes, Daziv::TextEncoding encoding)
{
    std::vector<TreeNodeData> copy = nodes;  // the description takes members by reference
    Daziv::JsonWriter writer;
    writer.m_bPretty = true;
    writer.m_encoding = encoding;
    return writer.Store([&copy](Daziv::Archive& archive) { PersistNodeList(archive, copy); });
}

bool LoadProjectFile(const QString& path, std::vector<TreeNodeData>& nodes)
{
    const auto text = ReadDocumentFile(path);
    return text && LoadProjectText(*text, nodes);
}

bool IsProjectFile(const QString& path)
{
    const auto text = ReadDocumentFile(path);
    if (!text)
        return false;
    bool hasList = false;
    Daziv::JsonReader reader;
    std::vector<TreeNodeData> nodes;
    const bool read = reader.Load(*text, [&](Daziv::Archive& archive) {
        // Load succeeds without the list, so its presence is noted separately; the nodes are read
        // only to test the document and then dropped.
        hasList = archive.HasObject("TreeNodeDataList");
        PersistNodeList(archive, nodes);
    });
    return read && hasList;
}

bool SaveProjectFile(const QString& path, const std::vector<TreeNodeData>& nodes)
{
    return WriteDocumentFile(path, ProjectToText(nodes, DocumentFileEncoding(path)));
}

const TreeNodeData* FindRootNode(const std::vector<TreeNodeData>& nodes)
{
    const auto it = std::find_if(nodes.begin(), nodes.end(), [](const TreeNodeData& n) { return n.m_strName == "1"; });
    // The result points into the caller's vector and holds only until that vector is changed.
    return it == nodes.end() ? nullptr : &*it;
}

std::string NextWindowFileName(const std::vector<TreeNodeData>& nodes, const std::string& projectName)
{
    // At most nodes.size() names are taken, so this ends within nodes.size() + 1 tries.
    for (std::size_t n = 1;; ++n) {
        std::string name = projectName + "_" + std::to_string(n) + ".show";
        // With demo_1.show and demo_3.show listed, n = 2 is the first free number and gives
        // demo_2.show. Only the list is asked, not the disk.
        if (!AnyNode(nodes, &TreeNodeData::m_strValue, name))
            return name;
    }
}

std::string NextWindowNodeId(const std::vector<TreeNodeData>& nodes)
{
    for (std::size_t n = 1;; ++n) {
        std::string id = "1-" + std::to_string(n);
        if (!AnyNode(nodes, &TreeNodeData::m_strName, id))
            return id;
    }
}

bool IsWindowNodePath(std::string_view path)
{
    constexpr std::string_view kExtension = ".show";
    const std::size_t at = path.find(kExtension);
    // For "demo.show" the match is at 4, and 4 + 5 equals the length 9; for "a.show.bak" 1 + 5
    // falls short of 10.
    return at != std::string_view::npos && at + kExtension.size() == path.size();
}

QString WindowFilePath(const QString& projectFilePath, const TreeNodeData& node)
{
    const QString name = QString::fromUtf8(node.m_strValue);
    const bool plainName = !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
    if (!plainName || projectFilePath.isEmpty())
        return QString();
    // For a bare "demo.bp" the folder part is ".", giving "./demo_1.show".
    return QFileInfo(projectFilePath).path() + QLatin1Char('/') + name;
}

QString FindWindowFile(const QString& projectFilePath, const TreeNodeData& node)
{
    const QString path = WindowFilePath(projectFilePath, node);
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const std::string codePageName = Daziv::Utf8ToGb18030(node.m_strValue);
    if (codePageName == node.m_strValue)
        return path;  // an ASCII name is the same in both
    // Joined as raw bytes: the folder keeps the file system's spelling and only the last part
    // takes the GB18030 form.
    const std::string from = QFile::encodeName(QFileInfo(path).path()).toStdString() + '/' + codePageName;
    struct stat info {};
    // lstat does not follow links, so a symbolic link under the old name is left alone.
    if (::lstat(from.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        std::rename(from.c_str(), QFile::encodeName(path).constData());  // a failure leaves it missing
    return path;
}

QString ProjectFolderOf(const QString& projectFilePath)
{
    const qsizetype cut = projectFilePath.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return QString();
    // For "/demo.bp" the cut is 0 and left(0) would be empty, so the root folder is named
    // explicitly.
    return cut == 0 ? QStringLiteral("/") : projectFilePath.left(cut);
}
