// Start-up, the remembered project, opening projects and windows, and exit.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "AppFixture.h"
#include "WaitFor.h"
#include "app/CAboutDlg.h"
#include "app/CBrelvoDoc.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/CSmartTreeCtrl.h"
#include "panes/CTabGroupArea.h"
#include "panes/CommandIds.h"
#include "panes/StatusTableModel.h"

namespace {
// Reads the window names from three places: the open frames, the rows of the status pane and the
// tabs. Each list keeps the order of its source, so comparing two of them checks order and number
// as well as names.
class AppStartupTest : public AppFixture {
protected:
    QStringList WindowNames() const
    {
        QStringList names;
        for (CChildFrame* frame : app->OpenFrames())
            names << frame->Document()->Title();
        return names;
    }

    QStringList StatusNames() const
    {
        StatusTableModel* model = app->MainFrame()->OutputBar()->Model();
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->CellText(r, StatusTableModel::kName);
        return names;
    }

    QStringList TabTitles() const
    {
        QStringList titles;
        for (QMdiSubWindow* w : app->MainFrame()->TabGroups()->SubWindowList())
            titles << w->windowTitle();
        return titles;
    }
};

TEST_F(AppStartupTest, FirstStartShowsAnEmptyProjectAndNoWindows)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->Tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(app->OpenFrames().isEmpty());
    EXPECT_TRUE(app->ProjectPath().isEmpty());
    // The id expected while no window is open; the test with reopened windows expects 129.
    EXPECT_EQ(frame->CurrentMenuId(), 128);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Brelvo"));
    // The about box exists from the start, hidden.
    ASSERT_NE(app->AboutDlg(), nullptr);
    EXPECT_FALSE(app->AboutDlg()->isVisible());
}

TEST_F(AppStartupTest, RememberedProjectReopensWithItsWindowsInOrder)
{
    const QString path = MakeProject(QStringLiteral("proj"), {0, 0, 0});
    Remember(path);
    Start();
    EXPECT_EQ(app->ProjectPath(), path);
    EXPECT_EQ(WindowNames(), L({"proj_1.show", "proj_2.show", "proj_3.show"}));
    // WindowNames is checked against fixed names first, then serves as the measure for the tabs
    // and the status rows.
    EXPECT_EQ(TabTitles(), WindowNames());
    EXPECT_EQ(StatusNames(), WindowNames());
    EXPECT_EQ(app->MainFrame()->CurrentMenuId(), 129);
    // Each window got its own record and name before it started.
    const QList<CBrelvoDlg*> windows = app->OpenWindows();
    ASSERT_EQ(windows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // MakeProject stored 200 + i, so the third window must hold 202 both in its record and,
        // below, as the text of its period field. Records handed out in the wrong order would show
        // here.
        EXPECT_EQ(windows[i]->Record().m_FrameCtrlData.AutoSendTime, 200u + i);
        EXPECT_EQ(windows[i]->Connection().Name(), WindowNames()[i].toStdString());
        EXPECT_EQ(windows[i]->PeriodEdit()->text(), QString::number(200 + i));
    }
    // The tree shows the project and its windows.
    QTreeWidgetItem* root = app->MainFrame()->Tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("proj"));
    EXPECT_EQ(root->childCount(), 3);
    // The caption is the program's, never a window's name.
    EXPECT_FALSE(app->MainFrame()->windowTitle().contains(QStringLiteral(".show")));
    // Windows are shown filling their tab and nothing is modified yet.
    for (CChildFrame* frame : app->OpenFrames())
        EXPECT_FALSE(frame->Document()->IsModified());
}

struct RememberedCase {
    const char* what;
    const char* suffix;  // replaces ".bp" of the project file name
    bool fileExists;
    bool opens;
};

// Readable names for the cases in test listings.
void PrintTo(const RememberedCase& c, std::ostream* os) { *os << c.what; }

// Inherits the helpers of AppStartupTest and adds the parameter, so each case runs with a fresh
// folder and cleared settings.
class RememberedPathTest : public AppStartupTest, public ::testing::WithParamInterface<RememberedCase> {};

TEST_P(RememberedPathTest, OnlyAReadableProjectEndingInBpOpens)
{
    const RememberedCase& c = GetParam();
    const QString made = MakeProject(QStringLiteral("proj"), {0});
    // Cuts the three characters of ".bp" and puts the case's suffix there: proj.bp becomes
    // proj.BP, proj.json or just proj.
    QString path = made.left(made.size() - 3) + QString::fromUtf8(c.suffix);
    // For the suffix ".bp" the file is already in place, and QFile::copy refuses to overwrite an
    // existing file. In the other cases the copy has the same valid content, so only the name can
    // decide whether it opens.
    if (path != made) {
        ASSERT_TRUE(QFile::copy(made, path));
    }
    // The path is still remembered after the removal, as when a user deletes a project between two
    // runs.
    if (!c.fileExists) {
        ASSERT_TRUE(QFile::remove(path));
    }
    Remember(path);
    Start();
    EXPECT_EQ(app->ProjectPath(), c.opens ? path : QString()) << c.what;
    EXPECT_EQ(app->OpenFrames().size(), c.opens ? 1 : 0) << c.what;
    // A remembered path that cannot be used is passed over silently, unlike a missing window file,
    // which gives a message.
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << c.what;

    // Exit writes back what is current: the empty string when nothing opened.
    EXPECT_TRUE(app->MainFrame()->close());
    // Read only after the close, since the exit does the writing. In the cases that do not open,
    // the path stored by Remember must have been replaced.
    EXPECT_EQ(Remembered().toString(), c.opens ? path : QString()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RememberedPathTest,
    ::testing::Values(RememberedCase{"plain", ".bp", true, true},
                      RememberedCase{"capital extension", ".BP", true, true},
                      RememberedCase{"other extension", ".json", true, false},
                      RememberedCase{"no extension", "", true, false},
                      RememberedCase{"deleted project", ".bp", false, false}));

// The project must be found unreadable before anything of the current one is given up: path, two
// windows and two status rows all stay.
TEST_F(AppStartupTest, AnUnreadableProjectChangesNothing)
{
    const QString path = MakeProject(QStringLiteral("proj"), {0, 0});
    Remember(path);
    Start();
    const QString broken = dir.filePath(QStringLiteral("broken.bp"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    // Closed first, so that the text is on disk when the application reads it.
    file.close();
    EXPECT_FALSE(app->OpenProjectFile(broken));
    EXPECT_EQ(app->ProjectPath(), path);
    EXPECT_EQ(app->OpenFrames().size(), 2);
    EXPECT_EQ(StatusNames().size(), 2);
}

TEST_F(AppStartupTest, ReopeningTheCurrentProjectEndsWithOneWindowAndRowEach)
{
    // Port 0 lets the system pick a free port. The probe learns its number and gives it up again,
    // because the window has to listen on that same port.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();
    const QString path = MakeProject(QStringLiteral("proj"), {port, 0, 0});
    Remember(path);
    Start();
    // The first window listens on a fixed port. Reopening must free it before the window is
    // opened again, or the new window could not listen there.
    CBrelvoDlg* first = app->OpenWindows()[0];
    ASSERT_TRUE(first->StartButton()->isEnabled());
    first->StartButton()->click();
    // Row 0 belongs to the first window. The state is read straight after the click with no
    // waiting, so listening has to be reported before click returns.
    ASSERT_EQ(app->MainFrame()->OutputBar()->Model()->CellText(0, StatusTableModel::kState),
              QStringLiteral("等待客户端连接..."));

    ASSERT_TRUE(app->OpenProjectFile(path));
    EXPECT_EQ(WindowNames(), L({"proj_1.show", "proj_2.show", "proj_3.show"}));
    EXPECT_EQ(TabTitles(), WindowNames());
    // Rows left over from the first opening would make this list longer than the three windows.
    EXPECT_EQ(StatusNames(), WindowNames());
    EXPECT_EQ(app->MainFrame()->Tree()->topLevelItem(0)->childCount(), 3);

    CBrelvoDlg* again = app->OpenWindows()[0];
    // An enabled button shows that the reopened window came up stopped, although its predecessor
    // was listening.
    ASSERT_TRUE(again->StartButton()->isEnabled());
    again->StartButton()->click();
    EXPECT_EQ(app->MainFrame()->OutputBar()->Model()->CellText(0, StatusTableModel::kState),
              QStringLiteral("等待客户端连接..."));
    EXPECT_EQ(StatusNames(), WindowNames());
}

TEST_F(AppStartupTest, AProjectListingADeletedWindowFileOpensTheOthers)
{
    const QString path = MakeProject(QStringLiteral("proj"), {0, 0, 0});
    // The middle file is removed, so the test also shows that opening goes on past the gap and
    // keeps the order of the rest.
    const QString missing = QFileInfo(path).dir().filePath(QStringLiteral("proj_2.show"));
    ASSERT_TRUE(QFile::remove(missing));
    Remember(path);
    Start();
    EXPECT_EQ(WindowNames(), L({"proj_1.show", "proj_3.show"}));
    EXPECT_EQ(StatusNames(), WindowNames());
    // One message for the one missing file, and it names that file.
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBox::shownTexts()[0].contains(QStringLiteral("proj_2.show")));
}

TEST_F(AppStartupTest, WindowFilesAreFoundInTheProjectFolderWhereverItWasMade)
{
    // A project copied from elsewhere: its stored paths point to a folder that does not exist.
    const QString path = MakeProject(QStringLiteral("proj"), {0, 0});
    std::vector<TreeNodeData> nodes;
    ASSERT_TRUE(LoadProjectFile(path, nodes));
    // Only the paths change, for example to D:\elsewhere\proj_1.show; the names stay. The windows
    // can then be found only by joining the name to the folder of the project file.
    for (TreeNodeData& n : nodes)
        n.m_strPath = "D:\\elsewhere\\" + n.m_strValue;
    ASSERT_TRUE(SaveProjectFile(path, nodes));
    Remember(path);
    Start();
    EXPECT_EQ(WindowNames(), L({"proj_1.show", "proj_2.show"}));
    ASSERT_EQ(app->OpenFrames().size(), 2);
    EXPECT_EQ(app->OpenFrames()[0]->Document()->PathName(),
              QFileInfo(path).dir().filePath(QStringLiteral("proj_1.show")));
}

TEST_F(AppStartupTest, OpeningAnOpenWindowActivatesIt)
{
    const QString path = MakeProject(QStringLiteral("proj"), {0, 0, 0});
    Remember(path);
    Start();
    const QString first = QFileInfo(path).dir().filePath(QStringLiteral("proj_1.show"));
    CChildFrame* existing = app->OpenFrames()[0];
    // The first window must not be active yet, or the check for activation at the end would prove
    // nothing.
    ASSERT_NE(app->ActiveFrame(), existing);
    // Also through another spelling of the same path.
    const QString other = QFileInfo(path).dir().path() + QStringLiteral("/./proj_1.show");
    // The "/./" makes the two strings differ though they name one file, so comparing the raw text
    // would open the window a second time.
    EXPECT_EQ(app->OpenWindowFile(other), existing);
    EXPECT_EQ(app->OpenWindowFile(first), existing);
    EXPECT_EQ(app->OpenFrames().size(), 3);
    EXPECT_EQ(app->ActiveFrame(), existing);
    // Neither call may add a status row for the window that was already there.
    EXPECT_EQ(StatusNames().size(), 3);
}

TEST_F(AppStartupTest, MissingWindowFileGivesAMessageAndNoWindow)
{
    Start();
    // The call itself reports the failure with null, and the message names the file. The menu
    // stays the one for no windows.
    EXPECT_EQ(app->OpenWindowFile(dir.filePath(QStringLiteral("nowhere.show"))), nullptr);
    EXPECT_TRUE(app->OpenFrames().isEmpty());
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("nowhere.show")));
    EXPECT_EQ(app->MainFrame()->CurrentMenuId(), 128);
}

TEST_F(AppStartupTest, ClickingAClosedWindowInTheTreeOpensIt)
{
    const QString path = MakeProject(QStringLiteral("proj"), {0, 0});
    Remember(path);
    Start();
    ASSERT_TRUE(app->CloseWindowByName(QStringLiteral("proj_2.show")));
    ASSERT_EQ(WindowNames(), L({"proj_1.show"}));
    CSmartTreeCtrl* tree = app->MainFrame()->Tree();
    // Closing a window leaves its node in the tree, so the second child is still proj_2.show and
    // can be clicked.
    QTreeWidgetItem* item = tree->topLevelItem(0)->child(1);
    // The click needs real coordinates: the item is scrolled into view and its text rectangle
    // awaited, because the tree may not have been laid out yet. The click goes to the viewport,
    // the widget that receives an item view's mouse events.
    tree->scrollToItem(item);
    ASSERT_TRUE(WaitFor([&] { return tree->TextRect(item).isValid(); }));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->TextRect(item).center());
    EXPECT_EQ(WindowNames(), L({"proj_1.show", "proj_2.show"}));
    EXPECT_EQ(app->ActiveFrame()->Document()->Title(), QStringLiteral("proj_2.show"));
}

TEST_F(AppStartupTest, SocketStartupFailureEndsTheProgramWithItsMessage)
{
    // Start is not used here because it asserts success, and the probe has to be set between
    // construction and InitInstance.
    app = std::make_unique<CBrelvoApp>();
    app->SetSocketProbe([] { return false; });
    EXPECT_FALSE(app->InitInstance());
    // The failure comes before a main window is made. TearDown still calls ExitInstance on this
    // application.
    EXPECT_EQ(app->MainFrame(), nullptr);
    EXPECT_EQ(MessageBox::lastText(), QStringLiteral("Windows sockets initialization failed."));
}

TEST_F(AppStartupTest, AboutShowsTheSameModelessBoxEachTime)
{
    Start();
    QAction* about = app->MainFrame()->Action(CommandId::About);
    ASSERT_TRUE(about->isEnabled());
    about->trigger();
    CAboutDlg* box = app->AboutDlg();
    ASSERT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->VersionLabel()->text(), QStringLiteral("Brelvo Version 1.0.2.0"));
    EXPECT_TRUE(box->LinkLabel()->text().contains(box->WebAddress()));
    // The address is changed before the box is closed. Showing it again must bring back the same
    // object with the new address in its link, not a fresh box with the default one.
    box->SetWebAddress(QStringLiteral("https://example.org/x"));
    box->accept();
    EXPECT_FALSE(box->isVisible());
    about->trigger();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(app->AboutDlg(), box);
    EXPECT_TRUE(box->LinkLabel()->text().contains(QStringLiteral("https://example.org/x")));
    // The main window stays usable meanwhile.
    EXPECT_TRUE(app->MainFrame()->isEnabled());
}
} // namespace
