// Project and window files made on Chinese Windows: their GBK texts read as the characters they
// are, come back byte for byte when written, and their windows' files are found on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "CodePageSamples.h"
#include "PersistTestSupport.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"

namespace {

using Replacements = std::vector<std::pair<std::string, std::string_view>>;

// A document the writer laid out with placeholder texts, the placeholders then replaced by stored
// bytes, JSON-escaped as the writer escapes them (every backslash byte doubled): the file as the
// program wrote it on Windows.
std::string Stored(std::string document, const Replacements& replacements)
{
    for (const auto& [placeholder, bytes] : replacements) {
        std::string escaped;
        for (const char c : bytes) {
            if (c == '\\')
                escaped += '\\';
            escaped += c;
        }
        const std::size_t at = document.find(placeholder);
        EXPECT_NE(at, std::string::npos) << placeholder;
        if (at != std::string::npos)
            document.replace(at, placeholder.size(), escaped);
    }
    return document;
}

std::string Concat(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

class CodePageFiles : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_dir;
};

TEST_F(CodePageFiles, WindowFileTextsReadAsCharactersAndWriteBackAsTheyWere)
{
    SaveData layout;
    InitSaveData(layout);
    layout.m_FrameCtrlData.strFrameId = "@ID@";
    layout.m_FrameCtrlData.strFrameData = "@DATA@";
    layout.m_FrameCtrlData.FramDataHex = 0;
    const std::string text = SaveDataToText(layout);
    const std::string data = Concat(kDataText.gb18030, kBackslashTrail.gb18030);
    const std::string windowsFile = Stored(text, {{"@ID@", "1A5"}, {"@DATA@", data}});
    const QString path = PathOf("w.show");
    ASSERT_TRUE(WriteBytes(path, windowsFile));

    SaveData record;
    InitSaveData(record);
    ASSERT_TRUE(LoadSaveData(path, record));
    EXPECT_EQ(record.m_FrameCtrlData.strFrameData, Concat(kDataText.utf8, kBackslashTrail.utf8));
    EXPECT_EQ(record.m_FrameCtrlData.strFrameId, "1A5");

    // Written back unchanged: the same bytes. Changed: the change in the same encoding.
    ASSERT_TRUE(StoreSaveData(path, record));
    EXPECT_EQ(ReadBytes(path), windowsFile);
    record.m_FrameCtrlData.strFrameData = Concat(kDataText.utf8, "A");
    ASSERT_TRUE(StoreSaveData(path, record));
    EXPECT_EQ(ReadBytes(path), Stored(text, {{"@ID@", "1A5"}, {"@DATA@", Concat(kDataText.gb18030, "A")}}));

    // A new file is UTF-8, whatever the record came from.
    const QString fresh = PathOf("new.show");
    ASSERT_TRUE(StoreSaveData(fresh, record));
    EXPECT_EQ(ReadBytes(fresh), Stored(text, {{"@ID@", "1A5"}, {"@DATA@", Concat(kDataText.utf8, "A")}}));
}

TEST_F(CodePageFiles, Utf8FilesStayUtf8ByteForByte)
{
    // A UTF-8 file with Chinese texts, as this program writes it: rewriting it changes nothing,
    // and its texts never go through the code page.
    SaveData record;
    InitSaveData(record);
    record.m_FrameCtrlData.strFrameData = std::string(kDataText.utf8);
    const QString path = PathOf("u.show");
    ASSERT_TRUE(StoreSaveData(path, record));
    const std::string before = ReadBytes(path);
    SaveData read;
    InitSaveData(read);
    ASSERT_TRUE(LoadSaveData(path, read));
    EXPECT_EQ(read.m_FrameCtrlData.strFrameData, kDataText.utf8);
    ASSERT_TRUE(StoreSaveData(path, read));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(CodePageFiles, ProjectFileNodesReadAsCharactersAndWriteBackAsTheyWere)
{
    const std::vector<TreeNodeData> layout{
        {nullptr, "1", "@PROJECT@", "D:\\work\\@PROJECT_FOLDER@"},
        {nullptr, "1-1", "@WINDOW@", "D:\\work\\@WINDOW_FOLDER@\\@WINDOW_FILE@"},
    };
    const Replacements stored{{"@PROJECT@", kProjectName.gb18030},
                              {"@PROJECT_FOLDER@", kProjectName.gb18030},
                              {"@WINDOW@", kWindowName.gb18030},
                              {"@WINDOW_FOLDER@", kProjectName.gb18030},
                              {"@WINDOW_FILE@", kWindowName.gb18030}};
    const std::string windowsFile = Stored(ProjectToText(layout), stored);
    const QString path = PathOf("p.bp");
    ASSERT_TRUE(WriteBytes(path, windowsFile));

    std::vector<TreeNodeData> nodes;
    ASSERT_TRUE(LoadProjectFile(path, nodes));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].m_strValue, kProjectName.utf8);
    EXPECT_EQ(nodes[0].m_strPath, "D:\\work\\" + std::string(kProjectName.utf8));
    EXPECT_EQ(nodes[1].m_strValue, kWindowName.utf8);
    EXPECT_TRUE(IsWindowNodePath(nodes[1].m_strPath));

    ASSERT_TRUE(SaveProjectFile(path, nodes));
    EXPECT_EQ(ReadBytes(path), windowsFile);

    // A window added on this system joins the list in the project's encoding.
    std::vector<TreeNodeData> grown = layout;
    grown.push_back({nullptr, "1-2", "@NEW@", "/home/u/@NEW_FILE@"});
    Replacements grownStored = stored;
    grownStored.emplace_back("@NEW@", kDataText.gb18030);
    grownStored.emplace_back("@NEW_FILE@", kDataText.gb18030);
    nodes.push_back({nullptr, "1-2", std::string(kDataText.utf8), "/home/u/" + std::string(kDataText.utf8)});
    ASSERT_TRUE(SaveProjectFile(path, nodes));
    EXPECT_EQ(ReadBytes(path), Stored(ProjectToText(grown), grownStored));
}

// --- window files on disk ----------------------------------------------------------------------

enum class OnDisk { Utf8Name, CodePageName, CodePageFolder, Missing };

struct DiskCase {
    const char* name;
    OnDisk onDisk;
    bool foundAfter;  // the file is there under its UTF-8 name afterwards
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class WindowFileOnDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(WindowFileOnDisk, IsFoundUnderItsUtf8Name)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.filePath(QStringLiteral("p.bp"));
    const TreeNodeData node{nullptr, "1-1", std::string(kWindowName.utf8), "D:\\p\\x.show"};
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string utf8Name = folder + '/' + std::string(kWindowName.utf8);
    const std::string codePageName = folder + '/' + std::string(kWindowName.gb18030);
    switch (GetParam().onDisk) {
    case OnDisk::Utf8Name:
        ASSERT_TRUE(WriteBytes(QString::fromUtf8(utf8Name), "{}"));
        break;
    case OnDisk::CodePageName: {
        // Written through the raw name: no path of Qt's reaches it.
        const int fd = ::open(codePageName.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "{}", 2), 2);
        ::close(fd);
        break;
    }
    case OnDisk::CodePageFolder:
        ASSERT_EQ(::mkdir(codePageName.c_str(), 0755), 0);
        break;
    case OnDisk::Missing:
        break;
    }

    const QString found = FindWindowFile(project, node);
    EXPECT_EQ(found, dir.path() + QLatin1Char('/') + QString::fromUtf8(kWindowName.utf8));
    EXPECT_EQ(QFile::exists(found), GetParam().foundAfter);
    SaveData record;
    InitSaveData(record);
    EXPECT_EQ(LoadSaveData(found, record), GetParam().foundAfter);
    struct stat info {};
    EXPECT_EQ(::lstat(codePageName.c_str(), &info) == 0, GetParam().onDisk == OnDisk::CodePageFolder)
        << "a file under the code-page name is renamed; a folder is left alone";
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowFileOnDisk,
                         ::testing::Values(DiskCase{"utf8_name", OnDisk::Utf8Name, true},
                                           DiskCase{"code_page_name", OnDisk::CodePageName, true},
                                           DiskCase{"code_page_named_folder", OnDisk::CodePageFolder, false},
                                           DiskCase{"missing", OnDisk::Missing, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
