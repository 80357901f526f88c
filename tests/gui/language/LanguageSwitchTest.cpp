// The interface language at run time: every text of the main window, a connection window and
// each dialog turns English and back without Chinese left over, a widget built in one language
// reads exactly as one built in the other after a switch, the choice is remembered and the
// command line wins over it, and Qt's own standard texts follow.
#include <QComboBox>
#include <QCoreApplication>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <functional>
#include <memory>
#include <ostream>

#include "../app/AppFixture.h"
#include "InterfaceTexts.h"
#include "app/BridgeDialog.h"
#include "app/CAboutDlg.h"
#include "app/CCreateNewFile.h"
#include "app/CDefaultParamDlg.h"
#include "app/CFastSet.h"
#include "app/CProjectCreateWnd.h"
#include "app/InterfaceLanguage.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CCommuSet.h"
#include "panes/CMainFrame.h"
#include "panes/CToolBarCustomizeDlg.h"
#include "panes/CWindowsDialog.h"

using interface_texts::ChineseTexts;
using interface_texts::Collect;
using interface_texts::Differences;
using interface_texts::HasChinese;
using Lang = InterfaceLanguage::Id;

namespace {
void Apply(Lang id)
{
    InterfaceLanguage::Instance().Apply(id);
}

// The language the tests leave behind is Chinese, as every other test expects.
class LanguageTest : public AppFixture {
protected:
    void TearDown() override
    {
        AppFixture::TearDown();
        Apply(Lang::Chinese);
    }

    void StartIn(const QString& commandLineLanguage)
    {
        app = std::make_unique<CBrelvoApp>();
        app->SetInterfaceLanguage(commandLineLanguage);
        ASSERT_TRUE(app->InitInstance());
        QCoreApplication::processEvents();
    }

    void Choose(const char* actionName)
    {
        QAction* action = app->MainFrame()->findChild<QAction*>(QString::fromLatin1(actionName));
        ASSERT_NE(action, nullptr) << actionName;
        action->trigger();
    }

    // The main frame with its panes, menus, toolbar and connection windows, and the about box.
    QStringList AppTexts() const { return Collect(app->MainFrame()) + Collect(app->AboutDlg()); }
};
} // namespace

TEST_F(LanguageTest, MainAndConnectionWindowsSwitchToEnglishAndBackFromTheViewMenu)
{
    Remember(MakeProject(QStringLiteral("proj"), { 0 }));
    StartIn(QString());
    ASSERT_EQ(app->OpenWindows().size(), 1);
    const QStringList chinese = AppTexts();
    ASSERT_FALSE(ChineseTexts(chinese).isEmpty()) << "starts in Chinese";

    Choose("LanguageEnglish");
    EXPECT_EQ(InterfaceLanguage::Instance().Current(), Lang::English);
    const QStringList english = AppTexts();
    EXPECT_EQ(ChineseTexts(english), QStringList());
    EXPECT_EQ(english.size(), chinese.size());
    EXPECT_EQ(InterfaceLanguage::Remembered(), Lang::English);
    // The English texts that are the program's own stay.
    EXPECT_TRUE(english.contains(QStringLiteral("QLabel#ReadyText text: Ready")));
    EXPECT_EQ(app->MainFrame()->ToolBar()->windowTitle(), QStringLiteral("Standard"));

    Choose("LanguageChinese");
    EXPECT_EQ(Differences(AppTexts(), chinese), QString());
    EXPECT_EQ(InterfaceLanguage::Remembered(), Lang::Chinese);
}

TEST_F(LanguageTest, WindowsBuiltInEnglishReadAsThoseBuiltInChineseAfterASwitch)
{
    // Started in English, every text was made English; the switch must find each one's source.
    Remember(MakeProject(QStringLiteral("proj"), { 0 }));
    StartIn(QStringLiteral("en"));
    ASSERT_EQ(app->OpenWindows().size(), 1);
    EXPECT_EQ(ChineseTexts(AppTexts()), QStringList());
    Choose("LanguageChinese");
    const QStringList switched = AppTexts();
    app->ExitInstance();
    app.reset();

    StartIn(QStringLiteral("zh"));
    EXPECT_EQ(Differences(switched, AppTexts()), QString());
}

// Combo boxes measure their items once; after a switch the longer English words must still fit.
TEST_F(LanguageTest, FrameTypeCombosShowTheirWholeWordsAfterASwitch)
{
    Remember(MakeProject(QStringLiteral("proj"), { 0 }));
    StartIn(QStringLiteral("zh"));
    ASSERT_EQ(app->OpenWindows().size(), 1);
    CBrelvoDlg* dlg = app->OpenWindows()[0];
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->MainFrame()));
    // Laid out in Chinese, as a window the user has looked at is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    Choose("LanguageEnglish");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    for (QComboBox* combo : { dlg->FrameTypeCombo(), dlg->FrameFormatCombo() }) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
            QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {
            ASSERT_FALSE(HasChinese(combo->itemText(i)));
            EXPECT_GE(field.width(), combo->fontMetrics().boundingRect(combo->itemText(i)).width())
                << combo->itemText(i).toStdString() << " in " << field.width() << " px";
        }
    }
}

struct StartCase {
    const char* name;
    const char* commandLine; // --lang, "" when not given
    const char* remembered; // the setting, "" when none
    Lang expected;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartLanguageTest : public LanguageTest, public ::testing::WithParamInterface<StartCase> { };

TEST_P(StartLanguageTest, CommandLineWinsOverTheRememberedChoice)
{
    const StartCase& c = GetParam();
    if (*c.remembered) {
        Lang remembered = Lang::Chinese;
        ASSERT_TRUE(InterfaceLanguage::FromCode(QString::fromLatin1(c.remembered), &remembered));
        InterfaceLanguage::Remember(remembered);
    }
    StartIn(QString::fromLatin1(c.commandLine));
    EXPECT_EQ(InterfaceLanguage::Instance().Current(), c.expected);
    const char* checked = c.expected == Lang::English ? "LanguageEnglish" : "LanguageChinese";
    auto* action = app->MainFrame()->findChild<QAction*>(QString::fromLatin1(checked));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isChecked());
    // A language given on the command line is for this run only.
    EXPECT_EQ(InterfaceLanguage::Remembered() == Lang::English, std::string(c.remembered) == "en");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartLanguageTest,
    ::testing::Values(StartCase { "NothingGivenIsChinese", "", "", Lang::Chinese },
        StartCase { "RememberedEnglish", "", "en", Lang::English },
        StartCase { "CommandLineChineseOverRememberedEnglish", "zh", "en", Lang::Chinese },
        StartCase { "CommandLineEnglishOverRememberedChinese", "en", "zh", Lang::English },
        StartCase { "CommandLineEnglishWithNothingRemembered", "en", "", Lang::English }),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// --- dialogs --------------------------------------------------------------------------------

struct DialogCase {
    const char* name;
    std::function<QWidget*(CMainFrame*, const std::vector<TreeNodeData>*)> make;
    bool englishByDesign; // the "&Windows..." dialog is English in every language
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

// As in the application, the language is in place before the frame makes its texts, so the
// translator has seen where each of them came from.
struct LanguageBeforeWidgets {
    LanguageBeforeWidgets() { Apply(Lang::Chinese); }
};

class DialogLanguageTest : public ::testing::TestWithParam<DialogCase> {
protected:
    void TearDown() override { Apply(Lang::Chinese); }
    LanguageBeforeWidgets languageFirst;
    CMainFrame frame;
    std::vector<TreeNodeData> nodes;
};

TEST_P(DialogLanguageTest, EveryTextSwitchesAndAWidgetBuiltInEitherLanguageReadsTheSame)
{
    const DialogCase& c = GetParam();
    Apply(Lang::Chinese);
    std::unique_ptr<QWidget> first(c.make(&frame, &nodes));
    const QStringList chinese = Collect(first.get());
    ASSERT_FALSE(chinese.isEmpty());
    EXPECT_EQ(ChineseTexts(chinese).isEmpty(), c.englishByDesign);

    Apply(Lang::English);
    const QStringList english = Collect(first.get());
    EXPECT_EQ(ChineseTexts(english), QStringList());
    EXPECT_EQ(english == chinese, c.englishByDesign);
    std::unique_ptr<QWidget> second(c.make(&frame, &nodes));
    EXPECT_EQ(Differences(Collect(second.get()), english), QString());

    Apply(Lang::Chinese);
    EXPECT_EQ(Differences(Collect(first.get()), chinese), QString());
    EXPECT_EQ(Differences(Collect(second.get()), chinese), QString());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLanguageTest,
    ::testing::Values(DialogCase { "CommuSet", [](CMainFrame*, auto*) { return new CCommuSet; }, false },
        DialogCase { "DefaultParam", [](CMainFrame*, auto*) { return new CDefaultParamDlg; }, false },
        DialogCase { "FastSet", [](CMainFrame*, auto*) { return new CFastSet; }, false },
        DialogCase { "CreateNewFile",
            [](CMainFrame*, const std::vector<TreeNodeData>* nodes) {
                return new CCreateNewFile(nodes, "a.show");
            },
            false },
        DialogCase { "ProjectCreate", [](CMainFrame*, auto*) { return new CProjectCreateWnd; }, false },
        DialogCase { "ToolBarCustomize",
            [](CMainFrame* f, auto*) { return new CToolBarCustomizeDlg(f->ToolBarLayout()); }, false },
        DialogCase { "About", [](CMainFrame*, auto*) { return new CAboutDlg; }, false },
        DialogCase { "Bridge",
            [](CMainFrame*, auto*) {
                return new BridgeDialog(BridgeChoice {}, { QStringLiteral("demo_1") }, {});
            },
            false },
        DialogCase {
            "Windows", [](CMainFrame* f, auto*) { return new CWindowsDialog(f->TabGroups()); }, true }),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// --- Qt's own texts -------------------------------------------------------------------------

TEST(QtStandardTextsTest, StandardButtonsAndEditMenusFollowTheLanguage)
{
    if (!InterfaceLanguage::Instance().HasQtChinese())
        GTEST_SKIP() << "qtbase_zh_CN.qm not found (Debian package qt6-translations-l10n)";
    Apply(Lang::Chinese);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    const auto texts = [&box] {
        return QStringList { box.button(QMessageBox::Ok)->text(), box.button(QMessageBox::Cancel)->text(),
            box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text() };
    };
    // Qt's Chinese gives Yes and No their keys: "是(&Y)", "否(&N)".
    const QStringList chinese = texts();
    ASSERT_EQ(chinese.size(), 4);
    EXPECT_EQ(chinese[0], QStringLiteral("确定"));
    EXPECT_EQ(chinese[1], QStringLiteral("取消"));
    EXPECT_TRUE(chinese[2].startsWith(QStringLiteral("是"))) << chinese[2].toStdString();
    EXPECT_TRUE(chinese[3].startsWith(QStringLiteral("否"))) << chinese[3].toStdString();
    QLineEdit edit;
    std::unique_ptr<QMenu> chineseMenu(edit.createStandardContextMenu());
    EXPECT_FALSE(ChineseTexts(Collect(chineseMenu.get())).isEmpty());

    Apply(Lang::English);
    EXPECT_EQ(ChineseTexts(texts()), QStringList());
    std::unique_ptr<QMenu> englishMenu(edit.createStandardContextMenu());
    EXPECT_EQ(ChineseTexts(Collect(englishMenu.get())), QStringList());

    Apply(Lang::Chinese);
    EXPECT_EQ(texts(), chinese);
}
