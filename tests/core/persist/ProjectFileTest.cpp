#include <gtest/gtest.h>
#include <picojson.h>

#include <QDir>
#include <QTemporaryDir>

#include "PersistTestSupport.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"

namespace {

TreeNodeData Node(const char* name, const char* value, const char* path)
{
    TreeNodeData node;
    node.m_strName = name;
    node.m_strValue = value;
    node.m_strPath = path;
    return node;
}

void ExpectSameNodes(const std::vector<TreeNodeData>& actual, const std::vector<TreeNodeData>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        EXPECT_EQ(actual[k].m_strName, expected[k].m_strName) << "node " << k;
        EXPECT_EQ(actual[k].m_strValue, expected[k].m_strValue) << "node " << k;
        EXPECT_EQ(actual[k].m_strPath, expected[k].m_strPath) << "node " << k;
    }
}

const std::vector<TreeNodeData> kDemo{
    Node("1", "demo", "D:\\work\\demo"),
    Node("1-1", "demo_1.show", "D:\\work\\demo\\demo_1.show"),
};

TEST(ProjectFile, DocumentHoldsOneArrayOfThreeStringsPerNode)
{
    const std::string text = ProjectToText(kDemo);
    picojson::value doc;
    ASSERT_EQ(picojson::parse(doc, text), "");
    ASSERT_EQ(doc.get<picojson::object>().size(), 1u);
    const auto& list = doc.get("TreeNodeDataList").get<picojson::array>();
    ASSERT_EQ(list.size(), kDemo.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        const auto& object = list[k].get<picojson::object>();
        ASSERT_EQ(object.size(), 3u);
        EXPECT_EQ(object.at("m_strName").get<std::string>(), kDemo[k].m_strName);
        EXPECT_EQ(object.at("m_strValue").get<std::string>(), kDemo[k].m_strValue);
        EXPECT_EQ(object.at("m_strPath").get<std::string>(), kDemo[k].m_strPath);
    }
    EXPECT_NE(text.find("\"m_strPath\": \"D:\\\\work\\\\demo\\\\demo_1.show\""), std::string::npos)
        << "backslashes are doubled in the text";
    EXPECT_EQ(text.substr(0, 3), "{\r\n");
    EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
}

TEST(ProjectFile, SaveAndLoadRoundTripAppendingToTheList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.bp"));
    std::vector<TreeNodeData> nodes = kDemo;
    nodes.push_back(Node("1-3", "\xe4\xb8\xad.show", "/p/\xe4\xb8\xad.show"));
    nodes.push_back(Node("1-2", "", ""));
    ASSERT_TRUE(SaveProjectFile(path, nodes));

    std::vector<TreeNodeData> read{Node("x", "already", "there")};
    ASSERT_TRUE(LoadProjectFile(path, read));
    std::vector<TreeNodeData> expected{Node("x", "already", "there")};
    expected.insert(expected.end(), nodes.begin(), nodes.end());
    ExpectSameNodes(read, expected);
}

struct TextCase {
    const char* what;
    std::string json;
    std::vector<TreeNodeData> expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class ProjectRead : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProjectRead, GivesTheNodesInArrayOrder)
{
    std::vector<TreeNodeData> nodes;
    ASSERT_TRUE(LoadProjectText(GetParam().json, nodes));
    ExpectSameNodes(nodes, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ProjectFile, ProjectRead, ::testing::Values(
    TextCase{"empty list", R"({"TreeNodeDataList": []})", {}},
    TextCase{"no list", R"({"Other": [{"m_strName": "1"}]})", {}},
    TextCase{"missing keys give empty fields",
             R"({"TreeNodeDataList": [{"m_strName": "1"}, {"m_strValue": "a.show"}, {}]})",
             {Node("1", "", ""), Node("", "a.show", ""), Node("", "", "")}},
    TextCase{"keys in any order, LF line ends",
             "{\n\"TreeNodeDataList\": [\n{\"m_strPath\": \"/p\", \"m_strValue\": \"p\", \"m_strName\": \"1\"}\n]\n}\n",
             {Node("1", "p", "/p")}}));

struct BadCase {
    const char* what;
    std::string text;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class ProjectRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(ProjectRefused, LoadFailsAndTheListIsUntouched)
{
    std::vector<TreeNodeData> nodes{Node("1", "keep", "/keep")};
    EXPECT_FALSE(LoadProjectText(GetParam().text, nodes));
    ExpectSameNodes(nodes, {Node("1", "keep", "/keep")});
}

INSTANTIATE_TEST_SUITE_P(ProjectFile, ProjectRefused, ::testing::Values(
    BadCase{"empty", ""},
    BadCase{"not JSON", "TreeNodeDataList"},
    BadCase{"top-level array", R"([{"m_strName": "1"}])"},
    BadCase{"element that is a string", R"({"TreeNodeDataList": [{"m_strName": "1"}, "1-1"]})"},
    BadCase{"element that is null", R"({"TreeNodeDataList": [null]})"},
    BadCase{"cut short", R"({"TreeNodeDataList": [{"m_strName": "1"})"}));

// Only a document that holds the node list is a project file: another program's JSON file named
// ".bp" loads as a project of no nodes, so whoever opens a file by name asks first.
struct FileKindCase {
    const char* what;
    const char* text;  // nullptr: no file
    bool isProject;
};

void PrintTo(const FileKindCase& c, std::ostream* os) { *os << c.what; }

class ProjectFileKind : public ::testing::TestWithParam<FileKindCase> {};

TEST_P(ProjectFileKind, IsAProjectOnlyWithItsNodeList)
{
    const FileKindCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bp"));
    if (c.text)
        ASSERT_TRUE(WriteBytes(path, c.text));
    EXPECT_EQ(IsProjectFile(path), c.isProject);
}

INSTANTIATE_TEST_SUITE_P(ProjectFile, ProjectFileKind, ::testing::Values(
    FileKindCase{"project_of_no_windows", R"({"TreeNodeDataList": []})", true},
    FileKindCase{"project_with_nodes", R"({"TreeNodeDataList": [{"m_strName": "1", "m_strValue": "p"}]})", true},
    FileKindCase{"other_json_object", R"({"x":1})", false},
    FileKindCase{"list_under_another_key", R"({"Other": [{"m_strName": "1"}]})", false},
    FileKindCase{"not_json", "TreeNodeDataList", false},
    FileKindCase{"no_file", nullptr, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ProjectFile, MissingFileIsRefused)
{
    QTemporaryDir dir;
    std::vector<TreeNodeData> nodes;
    EXPECT_FALSE(LoadProjectFile(dir.filePath(QStringLiteral("none.bp")), nodes));
    EXPECT_TRUE(nodes.empty());
}

TEST(ProjectNodes, FindRootNodeTakesTheFirstNodeNamedOne)
{
    EXPECT_EQ(FindRootNode({}), nullptr);
    EXPECT_EQ(FindRootNode({Node("1-1", "a.show", "")}), nullptr);
    const std::vector<TreeNodeData> nodes{Node("1-1", "a.show", ""), Node("1", "first", ""), Node("1", "second", "")};
    ASSERT_NE(FindRootNode(nodes), nullptr);
    EXPECT_EQ(FindRootNode(nodes)->m_strValue, "first");
}

TEST(ProjectNodes, NextNamesTakeTheFirstGap)
{
    struct Case {
        std::vector<TreeNodeData> nodes;
        std::string fileName;
        std::string nodeId;
    };
    const std::vector<Case> cases{
        {{Node("1", "demo", "")}, "demo_1.show", "1-1"},
        {{Node("1", "demo", ""), Node("1-1", "demo_1.show", ""), Node("1-3", "demo_3.show", "")}, "demo_2.show", "1-2"},
        {{Node("1", "demo", ""), Node("1-1", "demo_1.show", ""), Node("1-2", "demo_2.show", "")}, "demo_3.show", "1-3"},
        {{Node("1", "demo", ""), Node("1-2", "other.show", "")}, "demo_1.show", "1-1"},
        {{}, "demo_1.show", "1-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextWindowFileName(c.nodes, "demo"), c.fileName);
        EXPECT_EQ(NextWindowNodeId(c.nodes), c.nodeId);
    }
}

TEST(ProjectNodes, WindowNodePathEndsInItsFirstShow)
{
    const std::vector<std::pair<std::string, bool>> cases{
        {"D:\\p\\a.show", true},  {"/p/a.show", true},       {".show", true},
        {"D:\\p\\a.show.bak", false}, {"D:\\p\\a.SHOW", false}, {"D:\\p\\demo", false},
        {"/p/x.show/a.show", false}, {"", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(IsWindowNodePath(path), expected) << path;
}

TEST(ProjectPaths, WindowFileIsInTheProjectFolder)
{
    struct Case {
        QString project;
        std::string value;
        QString expected;
    };
    const std::vector<Case> cases{
        {QStringLiteral("/home/u/demo/demo.bp"), "demo_1.show", QStringLiteral("/home/u/demo/demo_1.show")},
        {QStringLiteral("/elsewhere/copy/demo.bp"), "demo_1.show", QStringLiteral("/elsewhere/copy/demo_1.show")},
        {QStringLiteral("/p/demo.bp"), "\xe4\xb8\xad.show", QStringLiteral("/p/") + QString::fromUtf8("\xe4\xb8\xad.show")},
        {QStringLiteral("/p/demo.bp"), "../../etc/x.show", QString()},
        {QStringLiteral("/p/demo.bp"), "sub/x.show", QString()},
        {QStringLiteral("/p/demo.bp"), "D:\\work\\x.show", QString()},
        {QStringLiteral("/p/demo.bp"), "..", QString()},
        {QStringLiteral("/p/demo.bp"), ".", QString()},
        {QStringLiteral("/p/demo.bp"), "", QString()},
        {QString(), "x.show", QString()},
    };
    for (const Case& c : cases) {
        TreeNodeData node = Node("1-1", c.value.c_str(), "D:\\stale\\path.show");
        EXPECT_EQ(WindowFilePath(c.project, node), c.expected) << c.value;
    }
}

TEST(ProjectPaths, ProjectFolderIsTheFolderTheFileSystemSees)
{
    // Only a slash separates folders here; a backslash is a character of a name.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("/home/u/demo/demo.bp"), QStringLiteral("/home/u/demo")},
        {QStringLiteral("/a\\b/c.bp"), QStringLiteral("/a\\b")},
        {QStringLiteral("/home/u/x\\y.bp"), QStringLiteral("/home/u")},
        {QStringLiteral("D:\\work\\demo\\demo.bp"), QString()},
        {QStringLiteral("/demo.bp"), QStringLiteral("/")},
        {QStringLiteral("demo.bp"), QString()},
        {QString(), QString()},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(ProjectFolderOf(path), folder) << path.toStdString();
}

TEST(ProjectFile, ProjectMadeOnWindowsOpensItsWindowsFromItsFolder)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // As a Windows machine wrote it: backslash paths of another drive, CR LF line ends.
    const std::string project =
        "{\r\n  \"TreeNodeDataList\": [\r\n"
        "    {\r\n      \"m_strName\": \"1\",\r\n      \"m_strPath\": \"D:\\\\work\\\\demo\",\r\n"
        "      \"m_strValue\": \"demo\"\r\n    },\r\n"
        "    {\r\n      \"m_strName\": \"1-1\",\r\n      \"m_strPath\": \"D:\\\\work\\\\demo\\\\demo_1.show\",\r\n"
        "      \"m_strValue\": \"demo_1.show\"\r\n    },\r\n"
        "    {\r\n      \"m_strName\": \"1-2\",\r\n      \"m_strPath\": \"D:\\\\work\\\\demo\\\\demo_2.show\",\r\n"
        "      \"m_strValue\": \"demo_2.show\"\r\n    }\r\n"
        "  ]\r\n}\r\n";
    const QString projectPath = folder.filePath(QStringLiteral("demo.bp"));
    ASSERT_TRUE(WriteBytes(projectPath, project));
    for (int k = 1; k <= 2; ++k) {
        SaveData window;
        InitSaveData(window);
        window.m_CommuCtrlData.LocalPort = uint16_t(5000 + k);
        ASSERT_TRUE(StoreSaveData(folder.filePath(QStringLiteral("demo_%1.show").arg(k)), window));
    }

    std::vector<TreeNodeData> nodes;
    ASSERT_TRUE(LoadProjectFile(projectPath, nodes));
    ASSERT_EQ(nodes.size(), 3u);
    std::vector<uint16_t> ports;
    for (const TreeNodeData& node : nodes) {
        if (!IsWindowNodePath(node.m_strPath))
            continue;
        SaveData window;
        InitSaveData(window);
        EXPECT_TRUE(LoadSaveData(WindowFilePath(projectPath, node), window)) << node.m_strValue;
        ports.push_back(window.m_CommuCtrlData.LocalPort);
    }
    EXPECT_EQ(ports, (std::vector<uint16_t>{5001, 5002}));
}

}  // namespace
