// A test window left open across a language switch, after a test or rate search ran in it: its
// title, figures, verdict, steps table and plots, and the window's line in the status pane, all
// turn English, and back again exactly as they were.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "../app/AppFixture.h"
#include "../language/InterfaceTexts.h"
#include "LoopbackPeers.h"
#include "WaitFor.h"
#include "app/InterfaceLanguage.h"
#include "channel/CBrelvoDlg.h"
#include "linktest/LinkTestDialog.h"
#include "linktest/LinkTestPlots.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/StatusTableModel.h"

namespace {

using interface_texts::ChineseTexts;
using interface_texts::Collect;
using interface_texts::Differences;
using Lang = InterfaceLanguage::Id;

// The cases end in different kinds of result, so the switch is tried on a search's steps as well
// as on a single test's figures.
struct RunCase {
    const char* name;
    uint64_t dropEvery; // the echo peer leaves every n-th frame out after the first 300
    // Called when the link is up and the test window open, before Start is clicked; it fills in
    // controls and starts nothing.
    std::function<void(LinkTestDialog*)> set;
};

// GoogleTest finds this through argument-dependent lookup and prints the name where it would
// otherwise dump the struct's bytes.
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkTestLanguage : public AppFixture, public ::testing::WithParamInterface<RunCase> {
protected:
    // The language sits in a singleton that outlives the test, so it is set back here even when an
    // assertion fails while English is on.
    void TearDown() override
    {
        AppFixture::TearDown();
        InterfaceLanguage::Instance().Apply(Lang::Chinese);
    }

    void Choose(const char* actionName)
    {
        QAction* action = app->MainFrame()->findChild<QAction*>(QString::fromLatin1(actionName));
        ASSERT_NE(action, nullptr) << actionName;
        action->trigger();
    }

    // Everything the test window shows, the plots' texts and the window's status pane line.
    QStringList Shown() const
    {
        QStringList texts = Collect(test) + test->Plots()->Texts();
        const StatusTableModel* model = app->MainFrame()->OutputBar()->Model();
        // The row is looked up by the connection's owner, so the line is this window's wherever
        // the table puts it.
        texts << QStringLiteral("status pane: ")
                + model->CellText(model->RowOf(dlg->Connection().Status().pOwner), StatusTableModel::kTest);
        return texts;
    }

    CBrelvoDlg* dlg = nullptr;
    LinkTestDialog* test = nullptr;
};

TEST_P(LinkTestLanguage, FinishedResultsFollowASwitchAndComeBackTheSame)
{
    const RunCase& c = GetParam();
    InterfaceLanguage::Instance().Apply(Lang::Chinese);
    RecordEchoPeer peer(c.dropEvery, 300);
    Remember(MakeProject(QStringLiteral("proj"), { 0 }));
    Start();
    ASSERT_EQ(app->OpenWindows().size(), 1);
    dlg = app->OpenWindows()[0];
    // A reference, so the settings below land in the window's own record; they have to be there
    // before Start is clicked.
    CommuCtrlData& link = dlg->Record().m_CommuCtrlData;
    link.NetWorkMode = kTcpClient;
    const uint8_t ip[4] = { 127, 0, 0, 1 };
    std::copy(ip, ip + 4, link.RemoteIp);
    link.RemotePort = peer.Port();
    link.AutoConnect = 0;
    QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return dlg->Connection().LinkUp() != 0; }));

    dlg->LinkTestAction()->trigger();
    test = dlg->LinkTestWindow();
    ASSERT_NE(test, nullptr);
    c.set(test);
    QTest::mouseClick(test->StartButton(), Qt::LeftButton);
    ASSERT_TRUE(test->IsRunning()) << test->StatusLine()->text().toStdString();
    ASSERT_TRUE(WaitFor([&] { return !test->IsRunning(); }, 30000));
    ASSERT_TRUE(test->HasResult());

    const QStringList chinese = Shown();
    // Without Chinese text in the baseline, the check after the switch to English would pass
    // without proving anything.
    ASSERT_FALSE(ChineseTexts(chinese).isEmpty());
    Choose("LanguageEnglish");
    const QStringList english = Shown();
    EXPECT_EQ(ChineseTexts(english), QStringList());
    // A text that vanished in English would escape the check above, so the number of texts has to
    // agree too.
    EXPECT_EQ(english.size(), chinese.size());
    Choose("LanguageChinese");
    EXPECT_EQ(Differences(Shown(), chinese), QString());
}

// The search sends 500 * 0.5 = 250 frames in its first step, all within the 300 that come back.
// The second step, 1000 * 0.5 = 500 frames, runs past them and loses about every second one, so
// the table gets a passed and a failed row. The single test loses 10 of its last 100 frames, 2.5 %
// of 400, against a limit of 0.
INSTANTIATE_TEST_SUITE_P(Runs, LinkTestLanguage,
    ::testing::Values(RunCase { "RateSearch", 2,
                          [](LinkTestDialog* t) {
                              t->SearchBox()->setChecked(true);
                              t->StartRateEdit()->setText(QStringLiteral("500"));
                              t->FactorEdit()->setText(QStringLiteral("2"));
                              t->ThresholdEdit()->setText(QStringLiteral("0"));
                              t->StepSecondsEdit()->setText(QStringLiteral("0.5"));
                          } },
        RunCase { "TestOverItsLossLimit", 10,
            [](LinkTestDialog* t) {
                t->RateEdit()->setText(QStringLiteral("2000"));
                t->AmountCombo()->setCurrentIndex(LinkTestDialog::kByCount);
                t->AmountEdit()->setText(QStringLiteral("400"));
                t->MaxLossEdit()->setText(QStringLiteral("0"));
            } }),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

} // namespace
