// The three small dialogs of the project and window commands, driven through their controls.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

#include "app/AppTitle.h"
#include "app/CCreateNewFile.h"
#include "app/CFastSet.h"
#include "app/CProjectCreateWnd.h"
#include "app/MessageBox.h"
#include "CaseName.h"

namespace {

// Base of the dialog tests. Messages are recorded instead of being waited on, and each test starts
// without a remembered project location, so the tests can run in any order.
class SeamOn : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        MessageBox::clearRecorded();
        // The location lives in QSettings, which outlasts the dialog and the process. Left in
        // place, a location accepted by an earlier test would fill the field that ProjectDialog
        // expects to find empty.
        ForgetProjectLocation();
    }
    // Organisation and application are passed explicitly, so this does not depend on names set on
    // the QApplication. They and the key must match the store the dialog reads, or the old
    // location survives.
    static void ForgetProjectLocation()
    {
        QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
        settings.remove(CProjectCreateWnd::LocationKey());
    }
    // Drops the recorded texts but leaves test mode on.
    void TearDown() override { MessageBox::clearRecorded(); }
};

// ---- new project -----------------------------------------------------------------------------

struct ProjectCase {
    const char* label;
    // True leaves the location field blank, false types the temporary folder into it.
    bool emptyLocation;
    const char* name;
    // What already stands at location/name before OK is clicked.
    enum Existing { None, Folder, File } existing;
    const char* message;  // nullptr: accepted
};

class ProjectDialog : public SeamOn, public ::testing::WithParamInterface<ProjectCase> {};

TEST_P(ProjectDialog, OkAcceptsOrRefusesWithItsMessage)
{
    const ProjectCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QString::fromUtf8(c.name);
    if (c.existing == ProjectCase::Folder)
        ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    // A plain file blocks the name just as a folder does, so an empty one is enough here.
    if (c.existing == ProjectCase::File) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    CProjectCreateWnd dlg;
    dlg.show();
    EXPECT_TRUE(dlg.LocationEdit()->text().isEmpty());
    EXPECT_TRUE(dlg.NameEdit()->text().isEmpty());
    // Typed as a user would; the non-ASCII name goes in as text (key clicks are ASCII only).
    QTest::keyClicks(dlg.LocationEdit(), c.emptyLocation ? QString() : dir.path());
    dlg.NameEdit()->setText(name);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);

    if (c.message) {
        // A refusal leaves the dialog open. The result alone would not show that, because a
        // QDialog that was not accepted yet already reports Rejected.
        EXPECT_TRUE(dlg.isVisible()) << c.label;
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        // Exactly one message, also when two fields are wrong: with both empty, the location is
        // reported and the name is not mentioned.
        ASSERT_EQ(MessageBox::shownTexts().size(), 1);
        EXPECT_EQ(MessageBox::lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(MessageBox::lastCaption(), QStringLiteral("提示"));
    } else {
        EXPECT_FALSE(dlg.isVisible()) << c.label;
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
        // Both getters give back the text as typed. For " p " the name is still " p ", blanks
        // included.
        EXPECT_EQ(dlg.GetLocation(), dir.path());
        EXPECT_EQ(dlg.GetName(), name);
        // Accepting creates nothing: the command makes the folder.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name)));
    }
}

// Blanks count as empty for the check but are not cut from the result: "   " and the ideographic
// space U+3000 are refused, while " p " passes unchanged. A slash or backslash is refused because
// the name becomes a single folder below the location.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectDialog,
    ::testing::Values(
        ProjectCase{"fresh", false, "proj", ProjectCase::None, nullptr},
        ProjectCase{"chinese name", false, "测试工程", ProjectCase::None, nullptr},
        ProjectCase{"no location", true, "proj", ProjectCase::None, "工程位置不能为空"},
        ProjectCase{"no name", false, "", ProjectCase::None, "工程名称不能为空"},
        ProjectCase{"both empty: location first", true, "", ProjectCase::None, "工程位置不能为空"},
        ProjectCase{"folder exists", false, "proj", ProjectCase::Folder, "该工程已存在"},
        ProjectCase{"file of that name", false, "proj", ProjectCase::File, "该工程已存在"},
        ProjectCase{"only blanks", false, "   ", ProjectCase::None, "工程名称不能为空"},
        ProjectCase{"only an ideographic space", false, "\u3000", ProjectCase::None, "工程名称不能为空"},
        ProjectCase{"slash", false, "x/y", ProjectCase::None, "工程名称不能包含“/”"},
        ProjectCase{"backslash", false, "x\\y", ProjectCase::None, "工程名称不能包含“\\”"},
        ProjectCase{"blanks kept around a name", false, " p ", ProjectCase::None, nullptr}),
    ByLabel());

TEST_F(SeamOn, ProjectBrowseFillsTheLocationAndCancelEmptiesIt)
{
    CProjectCreateWnd dlg;
    // Queues the answer for one chooser. The first click uses it up, which is why the second click
    // below acts as a cancelled chooser.
    MessageBox::setNextPath(QStringLiteral("/tmp/somewhere"));
    QTest::mouseClick(dlg.BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.LocationEdit()->text(), QStringLiteral("/tmp/somewhere"));
    EXPECT_EQ(MessageBox::lastChooserCaption(), QStringLiteral("文件浏览对话框"));

    // No path queued: the chooser was cancelled.
    QTest::mouseClick(dlg.BrowseButton(), Qt::LeftButton);
    // Cancelling overwrites the field with the empty path; "/tmp/somewhere" from the first click
    // is not kept.
    EXPECT_TRUE(dlg.LocationEdit()->text().isEmpty());
}

// Follows the remembered location through three dialogs: first accepted, second refused and then
// cancelled, second accepted. Each dialog has its own scope, so the next one is built after the
// previous one is gone and has to read the stored value.
TEST_F(SeamOn, ProjectDialogOffersTheLocationAcceptedLast)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    // With this folder in place, OK on second/taken is refused as an existing project.
    ASSERT_TRUE(QDir(second.path()).mkdir(QStringLiteral("taken")));
    const auto fill = [](CProjectCreateWnd& dlg, const QString& location, const QString& name) {
        dlg.LocationEdit()->setText(location);
        dlg.NameEdit()->setText(name);
    };
    {
        CProjectCreateWnd dlg;
        fill(dlg, first.path(), QStringLiteral("a"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    {
        // Offered again; a refused OK and a cancelled dialog leave the remembered one alone.
        CProjectCreateWnd dlg;
        // The field is filled by the constructor; the dialog has not been shown at this point.
        EXPECT_EQ(dlg.LocationEdit()->text(), first.path());
        fill(dlg, second.path(), QStringLiteral("taken"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        ASSERT_EQ(dlg.result(), QDialog::Rejected);
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    }
    {
        CProjectCreateWnd dlg;
        // Still the first folder, although the second was typed, refused by OK and then cancelled.
        // The location is stored on acceptance, not on typing or closing.
        EXPECT_EQ(dlg.LocationEdit()->text(), first.path());
        fill(dlg, second.path(), QStringLiteral("b"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    CProjectCreateWnd dlg;
    EXPECT_EQ(dlg.LocationEdit()->text(), second.path());
}

// ---- new window ------------------------------------------------------------------------------

TEST(NewWindowName, ShowExtensionIsAppendedUnlessTheNameEndsInExactlyShow)
{
    // The ending is compared with its letter case and at the very end of the name. "abc." becomes
    // "abc..show" because its dot is not merged with the extension's, and ".show" stays as it is
    // although nothing precedes the ending.
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "abc.show"},          {"abc.show", "abc.show"},      {"abc.txt", "abc.txt.show"},
        {"abc.SHOW", "abc.SHOW.show"}, {"abc.show.x", "abc.show.x.show"}, {".show", ".show"},
        {"a.b.show", "a.b.show"},      {"abc.", "abc..show"},         {"名字", "名字.show"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(CCreateNewFile::WithShowExtension(typed), expected) << typed;
}

struct NewFileCase {
    const char* typed;
    const char* message;   // nullptr: accepted
    // Null for the refused cases, where it is not read.
    const char* accepted;  // name returned after OK
};

class NewFileDialog : public SeamOn, public ::testing::WithParamInterface<NewFileCase> {
protected:
    // The root comes first, then its windows; the third value of each node is the name a new file
    // is compared with. The dialog gets a pointer to this vector, so it is a fixture member that
    // outlives the dialog.
    std::vector<TreeNodeData> nodes{
        {nullptr, "1", "proj", "/p/proj"},
        {nullptr, "1-1", "proj_1.show", "/p/proj/proj_1.show"},
        {nullptr, "1-3", "other.show", "/p/proj/other.show"},
    };
};

const char* const kExists = "文件名在项目中已存在，请重新命名!";
const char* const kEmpty = "文件名不能为空，请重新命名!";
const char* const kSlash = "文件名不能包含“/”，请重新命名!";
const char* const kBackslash = "文件名不能包含“\\”，请重新命名!";
const char* const kDots = "文件名不能是“.”或“..”，请重新命名!";

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NewFileCase. Without it a failure would print the raw bytes of the struct, which hold pointers.
void PrintTo(const NewFileCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

TEST_P(NewFileDialog, OkAcceptsOrRefusesKeepingTheText)
{
    const NewFileCase& c = GetParam();
    // The second argument is the proposed name. It fills the field and is also what GetFileName()
    // returns until an OK is accepted.
    CCreateNewFile dlg(&nodes, "proj_2.show");
    dlg.show();
    EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("proj_2.show"));
    dlg.NameEdit()->setText(QString::fromUtf8(c.typed));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);

    if (c.message) {
        EXPECT_TRUE(dlg.isVisible()) << c.typed;
        EXPECT_EQ(MessageBox::lastText(), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(MessageBox::lastCaption(), AppTitle());
        EXPECT_EQ(dlg.NameEdit()->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(dlg.GetFileName(), QStringLiteral("proj_2.show"));  // unchanged
    } else {
        EXPECT_FALSE(dlg.isVisible()) << c.typed;
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::lastText().toStdString();
        EXPECT_EQ(dlg.GetFileName(), QString::fromUtf8(c.accepted));
    }
}

// The extension is added before names are compared: "other" becomes "other.show" and is refused.
// "proj.show" passes because the root's value is "proj". The dot check looks at the typed text:
// "." is refused, though with its extension it would be "..show", which is accepted when typed in
// full.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewFileDialog,
    ::testing::Values(NewFileCase{"proj_2.show", nullptr, "proj_2.show"},
                      NewFileCase{"abc", nullptr, "abc.show"},
                      NewFileCase{"abc.SHOW", nullptr, "abc.SHOW.show"},
                      NewFileCase{"Proj_1.show", nullptr, "Proj_1.show"},  // letter case counts
                      NewFileCase{"..show", nullptr, "..show"},
                      NewFileCase{"", kEmpty, nullptr},
                      NewFileCase{"proj_1", kExists, nullptr},
                      NewFileCase{"proj_1.show", kExists, nullptr},
                      NewFileCase{"other", kExists, nullptr},
                      NewFileCase{"proj.show", nullptr, "proj.show"},
                      NewFileCase{"../evil", kSlash, nullptr},
                      NewFileCase{"sub/win.show", kSlash, nullptr},
                      NewFileCase{"a\\b", kBackslash, nullptr},
                      NewFileCase{".", kDots, nullptr},
                      NewFileCase{"..", kDots, nullptr},
                      NewFileCase{"   ", kEmpty, nullptr},
                      NewFileCase{"\t\u3000", kEmpty, nullptr},
                      NewFileCase{" a ", nullptr, " a .show"}),
    [](const auto& info) { return TextCaseName("name", info.param.typed, info.param.message == nullptr); });

TEST_F(SeamOn, NewFileNameEqualToTheProjectRootValueIsRefused)
{
    // The root takes part in the comparison: a root value that ends in ".show" cannot be reused.
    std::vector<TreeNodeData> nodes{{nullptr, "1", "x.show", "/p/x.show"}};
    CCreateNewFile dlg(&nodes, "x_1.show");
    dlg.show();
    // Extended to "x.show", which equals the root's value.
    dlg.NameEdit()->setText(QStringLiteral("x"));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(MessageBox::lastText(), QString::fromUtf8(kExists));
}

// ---- quick set -------------------------------------------------------------------------------

struct PeriodCase {
    const char* text;
    bool accepted;
    // Read for accepted cases; the refused ones carry a 0 that is not compared.
    uint32_t period;
};

class QuickSetDialog : public SeamOn, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(QuickSetDialog, PeriodIsAnIntegerFromZeroTo100000)
{
    const PeriodCase& c = GetParam();
    CFastSet dlg;
    dlg.show();
    EXPECT_EQ(dlg.PeriodEdit()->text(), QStringLiteral("100"));
    dlg.PeriodEdit()->setText(QString::fromUtf8(c.text));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.isVisible(), !c.accepted) << c.text;
    if (c.accepted) {
        EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
        EXPECT_EQ(dlg.GetSaveData().m_FrameCtrlData.AutoSendTime, c.period);
    } else {
        ASSERT_EQ(MessageBox::shownTexts().size(), 1) << c.text;
        // Checks that the message names the upper limit, not its full wording.
        EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("100000")));
        EXPECT_EQ(MessageBox::lastCaption(), AppTitle());
    }
}

// Both limits are tried from each side: 0 and -1, 100000 and 100001. Blanks around a number are
// ignored, so " 7 " gives 7. The last text does not fit in 32 bits and must be refused, not
// wrapped into some other number.
INSTANTIATE_TEST_SUITE_P(Cases, QuickSetDialog,
                         ::testing::Values(PeriodCase{"0", true, 0}, PeriodCase{"100000", true, 100000},
                                           PeriodCase{"250", true, 250}, PeriodCase{" 7 ", true, 7},
                                           PeriodCase{"100001", false, 0}, PeriodCase{"-1", false, 0},
                                           PeriodCase{"abc", false, 0}, PeriodCase{"", false, 0},
                                           PeriodCase{"1.5", false, 0},
                                           PeriodCase{"99999999999", false, 0}),
                         [](const auto& info) { return TextCaseName("period", info.param.text, info.param.accepted); });

TEST_F(SeamOn, QuickSetCancelLeavesTheRecordAtItsDefault)
{
    CFastSet dlg;
    dlg.show();
    dlg.PeriodEdit()->setText(QStringLiteral("5"));
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // A freshly initialised record supplies the expected value, so the default is not repeated
    // here. The typed 5 must not have reached the dialog's record.
    SaveData defaults;
    InitSaveData(defaults);
    EXPECT_EQ(dlg.GetSaveData().m_FrameCtrlData.AutoSendTime, defaults.m_FrameCtrlData.AutoSendTime);
}

} // namespace
