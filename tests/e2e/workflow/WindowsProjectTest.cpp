// A project made on Chinese Windows (its texts in code page 936), opened here: its windows open
// under their Chinese names, the data text is the user's, sending sends it, and what is saved goes
// back in the project's own encoding, byte for byte. The project's files are written in the test
// from byte strings, not by a converter under test.
#include <QCheckBox>
#include <QTest>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "../../gui/channel/ChannelTestSupport.h"
#include "../../gui/commands/AppFixture.h"
#include "CodePageSamples.h"
#include "WaitFor.h"
#include "channel/CEditHex.h"

namespace {

using Replacements = std::vector<std::pair<std::string, std::string_view>>;

// A document the writer laid out with placeholders, each replaced by stored bytes escaped as the
// writer escapes them: the file as the program wrote it on Windows.
std::string Stored(std::string document, const Replacements& replacements)
{
    for (const auto& [placeholder, bytes] : replacements) {
        std::string escaped;
        for (const char c : bytes) {
            if (c == '\\')
                escaped += '\\';
            escaped += c;
        }
        std::size_t at = 0;
        while ((at = document.find(placeholder, at)) != std::string::npos) {
            document.replace(at, placeholder.size(), escaped);
            at += escaped.size();
        }
    }
    return document;
}

bool WriteRaw(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written;
}

bool RawExists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// 测试_2.show, the name proposed for the next window, in the code page.
constexpr std::string_view kSecondWindowGbk = "\xB2\xE2\xCA\xD4_2.show";

const Replacements kProjectTexts{{"@PROJECT@", kProjectName.gb18030}, {"@WINDOW@", kWindowName.gb18030}};

struct NamesCase {
    const char* name;
    bool codePageNamesOnDisk;  // unpacked without converting names: the window file's name is GBK
};

void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

class WindowsProject : public AppFixture, public ::testing::WithParamInterface<NamesCase> {
protected:
    std::vector<TreeNodeData> ProjectLayout() const
    {
        return {{nullptr, "1", "@PROJECT@", "D:\\work\\@PROJECT@"},
                {nullptr, "1-1", "@WINDOW@", "D:\\work\\@PROJECT@\\@WINDOW@"}};
    }

    SaveData WindowLayout() const
    {
        SaveData r;
        InitSaveData(r);
        r.m_CommuCtrlData.NetWorkMode = kUdp;
        r.m_CommuCtrlData.LocalPort = localPort;
        const uint8_t ip[4] = {127, 0, 0, 1};
        std::copy(ip, ip + 4, r.m_CommuCtrlData.RemoteIp);
        r.m_CommuCtrlData.RemotePort = peer.Port();
        r.m_FrameCtrlData.strFrameId = "01A5";
        r.m_FrameCtrlData.strFrameData = "@DATA@";
        r.m_FrameCtrlData.FramDataHex = 0;
        return r;
    }

    UdpPeer peer;
    uint16_t localPort = FreeUdpPort();
};

TEST_P(WindowsProject, OpensSendsEditsAndSavesInItsOwnEncoding)
{
    // The folder and the project file carry UTF-8 names (the user put them there); the window
    // file's name is as the copying tool left it.
    const QString folder = work.path() + QLatin1Char('/') + QString::fromUtf8(kProjectName.utf8);
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string folderBytes = QFile::encodeName(folder).toStdString();
    const QString projectFile =
        folder + QLatin1Char('/') + QString::fromUtf8(kProjectName.utf8) + QStringLiteral(".bp");
    const std::string projectBytes = Stored(ProjectToText(ProjectLayout()), kProjectTexts);
    ASSERT_TRUE(WriteRaw(QFile::encodeName(projectFile).toStdString(), projectBytes));
    const std::string windowText = SaveDataToText(WindowLayout());
    const std::string windowBytes = Stored(windowText, {{"@DATA@", kDataText.gb18030}});
    const std::string codePagePath = folderBytes + '/' + std::string(kWindowName.gb18030);
    const QString windowFile = folder + QLatin1Char('/') + QString::fromUtf8(kWindowName.utf8);
    const std::string utf8Path = QFile::encodeName(windowFile).toStdString();
    ASSERT_TRUE(WriteRaw(GetParam().codePageNamesOnDisk ? codePagePath : utf8Path, windowBytes));

    // Open: the window and the tree carry the Chinese names, the edit the Chinese text.
    ASSERT_TRUE(app->OpenProjectFile(projectFile));
    ASSERT_EQ(OpenTitles(), QStringList{QString::fromUtf8(kWindowName.utf8)});
    ASSERT_NE(TreeRoot(), nullptr);
    EXPECT_EQ(TreeRoot()->text(0), QString::fromUtf8(kProjectName.utf8));
    EXPECT_EQ(TreeChildren(), QStringList{QString::fromUtf8(kWindowName.utf8)});
    EXPECT_TRUE(QFile::exists(windowFile));
    EXPECT_FALSE(RawExists(codePagePath)) << "the file goes by its UTF-8 name now";
    CBrelvoDlg* dlg = app->OpenWindows().first();
    EXPECT_EQ(dlg->DataEdit()->Text(), QString::fromUtf8(kDataText.utf8));

    // Send: character mode takes the low 8 bits of each character, 中 U+4E2D and 文 U+6587.
    QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return dlg->SendButton()->isEnabled(); }));
    QTest::mouseClick(dlg->SendButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !peer.Datagrams().isEmpty(); }));
    EXPECT_EQ(peer.Datagrams().first().toHex(' ').toStdString(),
              Record13(false, false, 0x1A5, {0x2D, 0x87}).toHex(' ').toStdString());

    // Edit and save: the window file is written back in GBK.
    dlg->DataEdit()->setFocus();
    dlg->DataEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(dlg->DataEdit(), QStringLiteral("A"));
    ASSERT_TRUE(Trigger(CommandId::Save));
    EXPECT_EQ(Bytes(windowFile).toStdString(),
              Stored(windowText, {{"@DATA@", std::string(kDataText.gb18030) + "A"}}));

    // A new window: the project file keeps its encoding, with the new node in it.
    EXPECT_EQ(AddWindow(), QString::fromUtf8(kProjectName.utf8) + QStringLiteral("_2.show"));
    std::vector<TreeNodeData> grown = ProjectLayout();
    grown.push_back({nullptr, "1-2", "@SECOND@", "D:\\work\\@PROJECT@/@SECOND@"});
    Replacements texts = kProjectTexts;
    texts.emplace_back("@SECOND@", kSecondWindowGbk);
    EXPECT_EQ(Bytes(projectFile).toStdString(), Stored(ProjectToText(grown), texts));
    EXPECT_EQ(OpenTitles().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsProject,
                         ::testing::Values(NamesCase{"converted_by_the_copy", false},
                                           NamesCase{"left_in_the_code_page", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
