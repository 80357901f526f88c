// Damaged, foreign and hostile project and window files, opened through the application as a user
// would open them: each opens, or is refused cleanly with the previous state kept; none crashes.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <random>

#include "FaultSupport.h"
#include "app/CBrelvoApp.h"
#include "app/CBrelvoDoc.h"
#include "app/CChildFrame.h"
#include "app/MessageBox.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CEditHex.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"

namespace {

// The fixed seed makes each call with the same length return the same bytes, so a failing binary
// case fails again with identical input. The char conversion keeps the low eight bits of each
// draw.
std::string Random(size_t n)
{
    std::mt19937 g(3);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(g());
    return s;
}

// WriteOnly without Append truncates, so an existing file of that name is replaced. True needs the
// open to succeed and the byte count from write to match the full size.
bool Write(const QString& path, const std::string& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
        && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// A valid window document with one string replaced by raw bytes.
std::string WindowDocWithData(const std::string& raw)
{
    SaveData r;
    InitSaveData(r);
    r.m_FrameCtrlData.strFrameData = "@@DATA@@";
    std::string text = SaveDataToText(r);
    // The raw bytes go in after serialising, so SaveDataToText never gets to escape or convert
    // them. The 8 is the length of the marker. Were the marker missing from the text, find would
    // give npos and replace would throw.
    text.replace(text.find("@@DATA@@"), 8, raw);
    return text;
}

// The same document with Windows line ends.
std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // A line end that already has its carriage return is left alone, so "a\nb\r\n" becomes
        // "a\r\nb\r\n" and converting twice changes nothing more.
        if (c == '\n' && (out.empty() || out.back() != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(work.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Set before the application is constructed, so whatever it looks up through this variable
        // lands in the temporary folder and not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        MessageBox::setTestMode(true);
        MessageBox::clearRecorded();
        app = std::make_unique<CBrelvoApp>();
        ASSERT_TRUE(app->InitInstance());
        // A good project is current, with one window open; a refused file must leave it so.
        good = MakeProject(QStringLiteral("good"), { "good_1.show" });
        ASSERT_TRUE(app->OpenProjectFile(good));
        ASSERT_EQ(app->OpenFrames().size(), 1);
        // Cleared a second time so that the message counts in the tests start after startup and
        // after the good project was opened.
        MessageBox::clearRecorded();
    }
    void TearDown() override
    {
        // googletest runs TearDown even when an assertion stopped SetUp, and app is still null if
        // a temporary folder could not be made.
        if (app) {
            app->CloseAllWindows();
            app->ExitInstance();
        }
        MessageBox::clearRecorded();
        // A variable that was unset before comes back empty, which the XDG rules treat as unset.
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    // A project folder name/ with a project file and a default window file per name, stored paths
    // as a Windows machine would have written them.
    QString MakeProject(const QString& name, const std::vector<std::string>& windows)
    {
        const QString folder = work.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        // The root node is "1" and the windows follow as "1-1", "1-2" in the order given. For
        // "made" the first window's stored path is D:\work\made\made_1.show, while the file itself
        // is written into the folder under work.
        std::vector<TreeNodeData> nodes { { nullptr, "1", name.toStdString(),
            "D:\\work\\" + name.toStdString() } };
        int id = 1;
        for (const std::string& w : windows) {
            SaveData r;
            InitSaveData(r);
            EXPECT_TRUE(StoreSaveData(folder + QLatin1Char('/') + QString::fromStdString(w), r));
            nodes.push_back(
                { nullptr, "1-" + std::to_string(id++), w, "D:\\work\\" + name.toStdString() + "\\" + w });
        }
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".bp");
        EXPECT_TRUE(SaveProjectFile(path, nodes));
        return path;
    }

    // Titles come in the order of OpenFrames, so comparing the whole list checks number, names and
    // order of the windows at once.
    QStringList Titles() const
    {
        QStringList t;
        for (CChildFrame* f : app->OpenFrames())
            t << f->Document()->Title();
        return t;
    }

    QTemporaryDir config;
    QTemporaryDir work;
    QByteArray m_oldConfig;
    // Declared after the two temporary folders and therefore destroyed before them, while their
    // files still exist.
    std::unique_ptr<CBrelvoApp> app;
    QString good;
};

struct ProjectCase {
    // Shown by PrintTo as the parameter's text in test output; without that overload googletest
    // would print the raw bytes of the struct.
    const char* what;
    // A function and not a string, so the large inputs are built only when their case runs, not
    // when the suite is registered.
    std::function<std::string()> bytes;
};

void PrintTo(const ProjectCase& c, std::ostream* os)
{
    *os << c.what;
}

class DamagedProject : public DamagedFiles, public ::testing::WithParamInterface<ProjectCase> { };

TEST_P(DamagedProject, IsRefusedAndTheCurrentProjectStays)
{
    const QString path = work.filePath(QStringLiteral("bad.bp"));
    ASSERT_TRUE(Write(path, GetParam().bytes()));
    EXPECT_FALSE(app->OpenProjectFile(path));
    // The good project was open before the attempt, so its path and its single window must both
    // survive the refusal.
    EXPECT_EQ(app->ProjectPath(), good);
    EXPECT_EQ(Titles(), QStringList { QStringLiteral("good_1.show") });
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedProject,
    ::testing::Values(
        ProjectCase { "truncated",
            [] { return std::string(R"({"TreeNodeDataList": [{"m_strName": "1", "m_strValue": "p")"); } },
        ProjectCase { "binary", [] { return Random(100000); } },
        ProjectCase { "nested a hundred thousand deep",
            [] {
                // The brackets balance, so the text is well-formed JSON and a syntax check alone
                // would not turn it down.
                return "{\"TreeNodeDataList\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
            } },
        ProjectCase { "larger than any project",
            [] {
                // Also well-formed: an empty node list padded with 68157440 spaces, which makes
                // the file just over 65 MiB.
                return std::string(R"({"TreeNodeDataList": [)") + std::string(65 * 1024 * 1024, ' ') + "]}";
            } },
        ProjectCase { "a lone byte order mark", [] { return std::string("\xEF\xBB\xBF"); } }));

TEST_F(DamagedFiles, ProjectMadeOnWindowsAndCopiedHereOpensAllItsWindows)
{
    // Made elsewhere with backslash paths and CR LF line ends, then the folder copied to a new place.
    const QString made = MakeProject(QStringLiteral("made"), { "made_1.show", "made_2.show", "made_3.show" });
    const QString copy = work.filePath(QStringLiteral("copied/elsewhere"));
    ASSERT_TRUE(QDir().mkpath(copy));
    for (const QString& name : QDir(QFileInfo(made).path()).entryList(QDir::Files)) {
        QFile in(QFileInfo(made).dir().filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(Write(copy + QLatin1Char('/') + name, CrLf(in.readAll().toStdString())));
    }
    // With the original folder gone, a window can load only from the copy; the PathName check at
    // the end confirms it for each frame.
    ASSERT_TRUE(QDir(QFileInfo(made).path()).removeRecursively());

    const QString path = copy + QStringLiteral("/made.bp");
    ASSERT_TRUE(app->OpenProjectFile(path));
    EXPECT_EQ(Titles(),
        (QStringList {
            QStringLiteral("made_1.show"), QStringLiteral("made_2.show"), QStringLiteral("made_3.show") }));
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::lastText().toStdString();
    for (CChildFrame* f : app->OpenFrames())
        EXPECT_TRUE(f->Document()->PathName().startsWith(copy)) << f->Document()->PathName().toStdString();
}

struct WindowCase {
    const char* what;
    std::function<std::string()> bytes;
    const char* dataShown; // text of the data edit; "" for a file that cannot be read
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.what;
}

class DamagedWindow : public DamagedFiles, public ::testing::WithParamInterface<WindowCase> { };

TEST_P(DamagedWindow, OpensWithWhatCanBeReadAndTheOthersOpenToo)
{
    // A window file that cannot be read opens with the built-in parameters, as a new window would.
    const WindowCase& c = GetParam();
    const QString path = MakeProject(QStringLiteral("mixed"), { "mixed_1.show", "mixed_2.show" });
    // Overwritten after the project was saved, so the project still lists both windows and only
    // the content of the first one is damaged.
    ASSERT_TRUE(Write(QFileInfo(path).dir().filePath(QStringLiteral("mixed_1.show")), c.bytes()));
    ASSERT_TRUE(app->OpenProjectFile(path));
    EXPECT_EQ(Titles(), (QStringList { QStringLiteral("mixed_1.show"), QStringLiteral("mixed_2.show") }));
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::lastText().toStdString();
    // Calling first on an empty list is undefined, hence the fatal check before it.
    ASSERT_FALSE(app->OpenWindows().isEmpty());
    CBrelvoDlg* dlg = app->OpenWindows().first();
    EXPECT_EQ(dlg->DataEdit()->toPlainText(), QString::fromUtf8(c.dataShown)) << c.what;
    SaveData defaults;
    InitSaveData(defaults);
    // Holds for the readable cases too, because their documents start from the same InitSaveData
    // values and differ only in the data text.
    EXPECT_EQ(dlg->Record().m_CommuCtrlData.RemotePort, defaults.m_CommuCtrlData.RemotePort);
}

// Unreadable files expect an empty data edit. Where only the text is bad, each invalid byte shows
// as one U+FFFD: FF FE 41 gives EF BF BD twice, then 41. The CR LF case expects its data
// unchanged, since the added carriage returns fall outside the string.
INSTANTIATE_TEST_SUITE_P(Faults, DamagedWindow,
    ::testing::Values(
        WindowCase { "truncated", [] { return WindowDocWithData("11 22").substr(0, 150); }, "" },
        WindowCase { "binary", [] { return Random(50000); }, "" },
        WindowCase { "nested a hundred thousand deep",
            [] { return "{\"m_SaveData\": " + std::string(100000, '{') + "}"; }, "" },
        WindowCase { "empty", [] { return std::string(); }, "" },
        WindowCase { "invalid UTF-8 in the send data", [] { return WindowDocWithData("\xFF\xFE 41"); },
            "\xEF\xBF\xBD\xEF\xBF\xBD 41" },
        WindowCase { "CR LF line ends", [] { return CrLf(WindowDocWithData("11 22 33")); }, "11 22 33" }));

TEST_F(DamagedFiles, WindowNamesWithInvalidUtf8OrPathsAreReportedNotFollowed)
{
    const QString path = MakeProject(QStringLiteral("names"), { "names_1.show" });
    std::vector<TreeNodeData> nodes;
    // Loading the saved nodes first keeps the root and window 1-1, so the entries added below
    // continue the numbering as their siblings.
    ASSERT_TRUE(LoadProjectFile(path, nodes));
    nodes.push_back({ nullptr, "1-2", "bad\xFF\xFE.show", "C:\\x\\bad\xFF\xFE.show" });
    nodes.push_back({ nullptr, "1-3", "..\\..\\good\\good_1.show", "..\\..\\good\\good_1.show" });
    // Seen from the names folder this path leads to a window file that really exists, so following
    // it would add good_1.show to the titles.
    nodes.push_back({ nullptr, "1-4", "../good/good_1.show", "../good/good_1.show" });
    ASSERT_TRUE(SaveProjectFile(path, nodes));

    ASSERT_TRUE(app->OpenProjectFile(path));
    EXPECT_EQ(Titles(), QStringList { QStringLiteral("names_1.show") });
    // One message for each of the three added entries; the valid window opens regardless.
    EXPECT_EQ(MessageBox::shownTexts().size(), 3)
        << MessageBox::shownTexts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
