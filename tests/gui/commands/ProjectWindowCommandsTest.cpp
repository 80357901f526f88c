// New/Open Project and New/Delete/Open All/Close All windows, driven through the frame's actions
// against project folders in a temporary directory.
#include <QToolBar>
#include <ostream>

#include "app/WindowCommands.h"

#include "AppFixture.h"
#include "CaseName.h"

namespace {

using namespace CommandId;

// Starts without a project of its own; each test creates the ones it needs.
class ProjectCommandsTest : public AppFixture {};

TEST_F(ProjectCommandsTest, NewProjectMakesTheFolderAndAProjectFileHoldingOnlyTheRoot)
{
    // Through the toolbar button, as a user would.
    QWidget* button = frame->ToolBar()->widgetForAction(frame->Action(NewProject));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    // The driver has to exist before the click: the click runs the dialog's modal loop and returns
    // after the dialog has closed, while the driver's timer fires inside that loop. It also has to
    // be held in a variable, since destroying it stops the search.
    auto drive = WhenDialogOpens<CProjectCreateWnd>([&](CProjectCreateWnd* dlg) {
        dlg->LocationEdit()->setText(work.path());
        dlg->NameEdit()->setText(QStringLiteral("proj"));
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(drive->found);

    const QString folder = work.path() + QStringLiteral("/proj");
    const QString file = folder + QStringLiteral("/proj.bp");
    // The project file takes the folder's name: work/proj/proj.bp.
    EXPECT_EQ(app->ProjectPath(), file);
    const auto nodes = Nodes(file);
    // A new project holds a single node, the root. Its id is "1", its value the project name and
    // its path the folder, not the .bp file.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].m_strName, "1");
    EXPECT_EQ(nodes[0].m_strValue, "proj");
    EXPECT_EQ(nodes[0].m_strPath, folder.toStdString());
    ASSERT_EQ(frame->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(TreeRoot()->text(0), QStringLiteral("proj"));
    EXPECT_TRUE(TreeChildren().isEmpty());
    EXPECT_TRUE(app->OpenWindows().isEmpty());
}

TEST_F(ProjectCommandsTest, NewProjectClosesEveryWindowEmptiesTheStatusPaneAndShowsOnlyTheNewRoot)
{
    CreateProject(QStringLiteral("first"));
    AddWindow();
    AddWindow();
    ASSERT_EQ(app->OpenWindows().size(), 2);
    // The status pane has one row for each open window, so two rows here make the later count of 0
    // meaningful.
    ASSERT_EQ(frame->OutputBar()->Model()->rowCount(), 2);

    // Creating the second project is what closes the two windows. The first project's file keeps
    // three nodes, its root and both windows, as checked at the end.
    CreateProject(QStringLiteral("second"));
    EXPECT_TRUE(app->OpenWindows().isEmpty());
    EXPECT_EQ(frame->OutputBar()->Model()->rowCount(), 0);
    ASSERT_EQ(frame->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(TreeRoot()->text(0), QStringLiteral("second"));
    EXPECT_TRUE(TreeChildren().isEmpty());
    // The first project is untouched on disk.
    EXPECT_EQ(Nodes(work.filePath(QStringLiteral("first/first.bp"))).size(), 3u);
}

TEST_F(ProjectCommandsTest, CancelledNewProjectChangesNothing)
{
    const QString before = CreateProject(QStringLiteral("kept"));
    // Both fields are filled with values OK would accept, so it is the Cancel button alone that
    // stops the project from being made.
    auto drive = WhenDialogOpens<CProjectCreateWnd>([&](CProjectCreateWnd* dlg) {
        dlg->LocationEdit()->setText(work.path());
        dlg->NameEdit()->setText(QStringLiteral("dropped"));
        QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Trigger(NewProject));
    EXPECT_TRUE(drive->found);
    EXPECT_EQ(app->ProjectPath(), before);
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("dropped"))));
    EXPECT_EQ(TreeRoot()->text(0), QStringLiteral("kept"));
}

TEST_F(ProjectCommandsTest, NewProjectInAMissingLocationPointsAtAFileThatWasNeverWritten)
{
    // Only the project's own folder is made, never its parents; the window commands then find
    // no readable project file and do nothing.
    const QString missing = work.filePath(QStringLiteral("no/such"));
    auto drive = WhenDialogOpens<CProjectCreateWnd>([&](CProjectCreateWnd* dlg) {
        dlg->LocationEdit()->setText(missing);
        dlg->NameEdit()->setText(QStringLiteral("p"));
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Trigger(NewProject));
    ASSERT_TRUE(drive->found);
    // The path is taken over although no folder or file could be made: it ends in no/such/p/p.bp,
    // and the tree shows the root "p" as well.
    EXPECT_EQ(app->ProjectPath(), missing + QStringLiteral("/p/p.bp"));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(TreeRoot()->text(0), QStringLiteral("p"));

    // Stands guard in case the dialog does open: it would then be found and cancelled instead of
    // blocking the test. The short limit stops the polling soon, as no dialog is expected.
    auto noDialog = WhenDialogOpens<CCreateNewFile>([](CCreateNewFile*) {}, 300);
    ASSERT_TRUE(Trigger(NewWindow));
    // Can be checked right after the trigger, because a modal dialog would have kept the trigger
    // from returning until the driver had closed it.
    EXPECT_FALSE(noDialog->found);
    EXPECT_TRUE(app->OpenWindows().isEmpty());
}

struct OpenCase {
    const char* label;
    const char* chosen;  // relative to the work folder; "" = chooser cancelled
    bool opens;
};

class OpenProjectCommand : public AppFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenProjectCommand, OpensOnlyAChosenReadableProjectFile)
{
    const OpenCase& c = GetParam();
    // The target project gets two windows, then "other" becomes the current project. That closes
    // the target's windows, so a window that is open later was opened by the command under test.
    const QString target = CreateProject(QStringLiteral("target"));
    AddWindow();
    AddWindow();
    // The copy has the contents of a valid project, so its refusal can come from the file
    // extension alone.
    QFile::copy(target, work.filePath(QStringLiteral("target/copy.txt")));
    const QString other = CreateProject(QStringLiteral("other"));
    ASSERT_TRUE(app->OpenWindows().isEmpty());

    // An empty path stands for a chooser that was cancelled.
    MessageBox::setNextPath(*c.chosen ? work.filePath(QString::fromUtf8(c.chosen)) : QString());
    ASSERT_TRUE(Trigger(OpenProject));
    EXPECT_EQ(MessageBox::lastChooserFilter(), QStringLiteral("项目文件 (*.bp)"));
    if (c.opens) {
        EXPECT_EQ(app->ProjectPath(), work.filePath(QString::fromUtf8(c.chosen)));
        // Opening a project also opens its windows, in the order of the project file.
        EXPECT_EQ(OpenTitles(), (QStringList{QStringLiteral("target_1.show"), QStringLiteral("target_2.show")}));
        EXPECT_EQ(TreeChildren().size(), 2);
    } else {
        // After a refusal the current project, its tree and the empty window area are as before.
        EXPECT_EQ(app->ProjectPath(), other) << c.label;
        EXPECT_TRUE(app->OpenWindows().isEmpty());
        EXPECT_EQ(TreeRoot()->text(0), QStringLiteral("other"));
    }
}

// The refused files fail for different reasons: no choice made, valid contents with a wrong
// extension, a right extension without a file, and a window file instead of a project.
INSTANTIATE_TEST_SUITE_P(Cases, OpenProjectCommand,
                         ::testing::Values(OpenCase{"project", "target/target.bp", true},
                                           OpenCase{"cancelled", "", false},
                                           OpenCase{"not .bp", "target/copy.txt", false},
                                           OpenCase{"missing", "target/none.bp", false},
                                           OpenCase{"a window file", "target/target_1.show", false}),
                         ByLabel());

// Gives each test an open project "proj" that has no windows yet, plus helpers to find a tree item
// and to run Delete Window.
class WindowCommandsTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The base goes first: CreateProject() works through the frame and the temporary folder
        // that it sets up.
        AppFixture::SetUp();
        projectFile = CreateProject(QStringLiteral("proj"));
        folder = QFileInfo(projectFile).path();
    }
    QString InFolder(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // Looks at the direct children of the root and returns the first with exactly this text, or
    // null if there is none or the tree is empty. The tree owns the item, so look it up again
    // after a command that may rebuild the tree.
    QTreeWidgetItem* TreeChild(const QString& text) const
    {
        for (int i = 0; TreeRoot() && i < TreeRoot()->childCount(); ++i) {
            if (TreeRoot()->child(i)->text(0) == text)
                return TreeRoot()->child(i);
        }
        return nullptr;
    }

    // Delete Window with the given item selected (null: nothing) and the confirmation answered.
    void Delete(QTreeWidgetItem* selected, QMessageBox::StandardButton confirm)
    {
        // Clearing first matters for a null item: no selection from an earlier step may remain, or
        // the command would find something to delete.
        frame->Tree()->clearSelection();
        frame->Tree()->setCurrentItem(selected);
        // Cleared before the command, so shownTexts() afterwards holds just the messages of this
        // deletion, in order.
        MessageBox::clearRecorded();
        MessageBox::setNextAnswer(confirm);
        Trigger(DeleteWindow);
    }

    // Full path of proj.bp.
    QString projectFile;
    // The folder that holds it, without a trailing slash; InFolder() adds the separator.
    QString folder;
};

TEST_F(WindowCommandsTest, NewWindowsAreProposedInTurnWrittenListedAndOpenedActive)
{
    EXPECT_EQ(AddWindow(), QStringLiteral("proj_1.show"));
    EXPECT_EQ(AddWindow(), QStringLiteral("proj_2.show"));

    // The root and two windows. Window ids extend the root's id: "1" gives "1-1" and "1-2", the
    // same numbers as in the proposed names proj_1 and proj_2.
    const auto nodes = Nodes(projectFile);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].m_strName, "1-1");
    EXPECT_EQ(nodes[1].m_strValue, "proj_1.show");
    EXPECT_EQ(nodes[1].m_strPath, InFolder(QStringLiteral("proj_1.show")).toStdString());
    EXPECT_EQ(nodes[2].m_strName, "1-2");
    EXPECT_EQ(nodes[2].m_strValue, "proj_2.show");
    EXPECT_TRUE(QFileInfo::exists(InFolder(QStringLiteral("proj_1.show"))));
    EXPECT_TRUE(QFileInfo::exists(InFolder(QStringLiteral("proj_2.show"))));

    EXPECT_EQ(TreeChildren(), (QStringList{QStringLiteral("proj_1.show"), QStringLiteral("proj_2.show")}));
    EXPECT_TRUE(TreeRoot()->isExpanded());
    EXPECT_EQ(OpenTitles(), (QStringList{QStringLiteral("proj_1.show"), QStringLiteral("proj_2.show")}));
    // The window created last is the active one.
    ASSERT_NE(app->ActiveFrame(), nullptr);
    EXPECT_EQ(app->ActiveFrame()->Document()->Title(), QStringLiteral("proj_2.show"));
    EXPECT_TRUE(app->ActiveFrame()->isMaximized());
    // A fresh window starts unmodified: its record is already in its file.
    EXPECT_FALSE(app->ActiveFrame()->Document()->IsModified());
}

TEST_F(WindowCommandsTest, TypedNamesGetTheExtensionAndDuplicatesAreRefusedInTheOpenDialog)
{
    // Stored as "alpha.show", the name the first two refusals below run into.
    AddWindow(QStringLiteral("alpha"));
    const QByteArray before = Bytes(projectFile);
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files);

    // Every refusal keeps the dialog open; the test then cancels it.
    const QString refused[] = {QStringLiteral("alpha"), QStringLiteral("alpha.show"),
                               QStringLiteral("../escape"), QString()};
    QStringList messages;
    // All four names go through one dialog. The message is read right after each click, so
    // messages[i] belongs to refused[i].
    auto drive = WhenDialogOpens<CCreateNewFile>([&](CCreateNewFile* dlg) {
        for (const QString& name : refused) {
            dlg->NameEdit()->setText(name);
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
            EXPECT_TRUE(dlg->isVisible()) << name.toStdString();
            messages << MessageBox::lastText();
        }
        QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Trigger(NewWindow));
    ASSERT_TRUE(drive->found);
    ASSERT_EQ(messages.size(), 4);
    // "alpha" and "alpha.show" get the same message, because the extension is added before the
    // names are compared.
    EXPECT_EQ(messages.mid(0, 2), QStringList(2, QStringLiteral("文件名在项目中已存在，请重新命名!")));
    EXPECT_TRUE(messages[2].contains(QStringLiteral("“/”")));
    EXPECT_EQ(messages[3], QStringLiteral("文件名不能为空，请重新命名!"));

    // Cancel wrote nothing and opened nothing.
    EXPECT_EQ(Bytes(projectFile), before);
    // Together with the unchanged project file, this shows that names are not written while the
    // dialog is still open.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), filesBefore);
    EXPECT_EQ(OpenTitles(), QStringList{QStringLiteral("alpha.show")});
    EXPECT_EQ(TreeChildren(), QStringList{QStringLiteral("alpha.show")});
    // The project folder lies directly in the work folder, so "../escape" would have ended up
    // here.
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("escape.show"))));
}

TEST_F(WindowCommandsTest, AFreedNameAndNodeIdAreReused)
{
    AddWindow();
    AddWindow();
    AddWindow();
    // Leaves the ids 1-1 and 1-3 and the names proj_1 and proj_3, so 2 is the first free number
    // for both.
    Delete(TreeChild(QStringLiteral("proj_2.show")), QMessageBox::Ok);
    EXPECT_EQ(TreeChildren(), (QStringList{QStringLiteral("proj_1.show"), QStringLiteral("proj_3.show")}));

    EXPECT_EQ(AddWindow(), QStringLiteral("proj_2.show"));
    // The nodes now read 1, 1-1, 1-3, 1-2: the file keeps the order of creation, not that of the
    // ids. Code that needs a node should look for its id or name, not rely on its position.
    const auto nodes = Nodes(projectFile);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[3].m_strName, "1-2");  // appended at the end, with the first free id
    EXPECT_EQ(nodes[3].m_strValue, "proj_2.show");
    EXPECT_EQ(nodes[1].m_strName, "1-1");
    EXPECT_EQ(nodes[2].m_strName, "1-3");
}

struct DeleteCase {
    const char* label;
    enum Selection { Nothing, Root, Window } selection;
    QMessageBox::StandardButton confirm;
    // Whether proj_1.show is gone afterwards from the disk, the project file, the tree and the
    // open windows.
    bool deletes;
    // Whether a second message follows, asking to select a file.
    bool asksToSelect;
};

class DeleteWindowCommand : public WindowCommandsTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteWindowCommand, DeletesOnlyAConfirmedSelectedWindow)
{
    const DeleteCase& c = GetParam();
    AddWindow();
    AddWindow();
    // Kept as raw bytes, so that a refused deletion that rewrote the file with other contents
    // would show too.
    const QByteArray before = Bytes(projectFile);
    QTreeWidgetItem* item = c.selection == DeleteCase::Root     ? TreeRoot()
                            : c.selection == DeleteCase::Window ? TreeChild(QStringLiteral("proj_1.show"))
                                                                : nullptr;
    Delete(item, c.confirm);

    const QStringList shown = MessageBox::shownTexts();
    ASSERT_FALSE(shown.isEmpty());
    // The confirmation comes before the selection is looked at, so it appears even when nothing is
    // selected.
    EXPECT_EQ(shown.first(), QStringLiteral("即将删除项目文件，点击确定删除文件。"));
    EXPECT_EQ(shown.contains(QStringLiteral("请选择要删除的文件！")), c.asksToSelect) << c.label;

    const QString file = InFolder(QStringLiteral("proj_1.show"));
    if (c.deletes) {
        EXPECT_FALSE(QFileInfo::exists(file));
        const auto nodes = Nodes(projectFile);
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(nodes[1].m_strValue, "proj_2.show");
        EXPECT_EQ(TreeChildren(), QStringList{QStringLiteral("proj_2.show")});
        EXPECT_EQ(OpenTitles(), QStringList{QStringLiteral("proj_2.show")});
    } else {
        EXPECT_TRUE(QFileInfo::exists(file)) << c.label;
        EXPECT_EQ(Bytes(projectFile), before);
        EXPECT_EQ(TreeChildren().size(), 2);
        EXPECT_EQ(OpenTitles().size(), 2);
        EXPECT_EQ(frame->Tree()->topLevelItemCount(), 1);
    }
}

// Cancel ends the command at the first message, so "nothing, cancel" does not reach the request to
// select. A confirmed deletion with the root selected leaves the project alone and does not ask
// for a selection either.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteWindowCommand,
    ::testing::Values(DeleteCase{"window, ok", DeleteCase::Window, QMessageBox::Ok, true, false},
                      DeleteCase{"window, cancel", DeleteCase::Window, QMessageBox::Cancel, false, false},
                      DeleteCase{"root, ok", DeleteCase::Root, QMessageBox::Ok, false, false},
                      DeleteCase{"nothing, ok", DeleteCase::Nothing, QMessageBox::Ok, false, true},
                      DeleteCase{"nothing, cancel", DeleteCase::Nothing, QMessageBox::Cancel, false, false}),
    ByLabel());

TEST_F(WindowCommandsTest, DeleteWithAnEmptyTreeAsksForASelection)
{
    // Loads an empty node list, which leaves the tree without a root.
    frame->LoadProjectTree({});
    Delete(nullptr, QMessageBox::Ok);
    EXPECT_EQ(MessageBox::shownTexts(),
              (QStringList{QStringLiteral("即将删除项目文件，点击确定删除文件。"), QStringLiteral("请选择要删除的文件！")}));
}

TEST_F(WindowCommandsTest, DeleteTakesTheFileFromTheProjectFolderNeverAStoredPathElsewhere)
{
    AddWindow();
    // A project file whose node points at a file outside the project folder.
    const QString outside = work.filePath(QStringLiteral("victim.show"));
    {
        // The inner scope closes the file, so its contents are on disk before the deletion runs.
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    auto nodes = Nodes(projectFile);
    ASSERT_EQ(nodes.size(), 2u);
    // The stored path now disagrees with the project folder, while the name is still proj_1.show.
    // Deleting must go by the folder and the name; following the stored path would remove the
    // outside file.
    nodes[1].m_strPath = outside.toStdString();
    ASSERT_TRUE(SaveProjectFile(projectFile, nodes));

    Delete(TreeChild(QStringLiteral("proj_1.show")), QMessageBox::Ok);
    EXPECT_EQ(Bytes(outside), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(InFolder(QStringLiteral("proj_1.show"))));
    // Just the root is left: the node goes although its stored path pointed elsewhere.
    EXPECT_EQ(Nodes(projectFile).size(), 1u);
}

TEST_F(WindowCommandsTest, DeleteDoesNotOfferToSaveTheWindowItDeletes)
{
    AddWindow();
    AddWindow();
    // Frames are listed in opening order, so the first belongs to proj_1.show. The pointer is not
    // used after the deletion, which closes that window.
    CChildFrame* doomed = app->OpenFrames()[0];
    // Selecting the old number first makes the typed digits replace it instead of being added to
    // it.
    doomed->Dlg()->PeriodEdit()->selectAll();
    QTest::keyClicks(doomed->Dlg()->PeriodEdit(), QStringLiteral("4321"));
    ASSERT_TRUE(doomed->Document()->IsModified());

    Delete(TreeChild(QStringLiteral("proj_1.show")), QMessageBox::Ok);
    EXPECT_EQ(MessageBox::shownTexts(), QStringList{WindowCommands::DeleteConfirmText()})
        << "only the confirmation, no save prompt";
    EXPECT_EQ(OpenTitles(), QStringList{QStringLiteral("proj_2.show")});
    EXPECT_FALSE(QFileInfo::exists(InFolder(QStringLiteral("proj_1.show"))));
    EXPECT_EQ(Nodes(projectFile).size(), 2u);
    EXPECT_EQ(TreeChildren(), QStringList{QStringLiteral("proj_2.show")});
}

// New Window with a name whose file is already in the project folder without being in the project.
struct ExistingFileCase {
    const char* label;
    enum Holder { Nobody, WindowHere, WindowElsewhere } openIn;  // a window that has the name open
    QMessageBox::StandardButton answer;                           // to the replace question
    // Whether the replace question appears. With neither this nor creates set, the name is refused
    // outright.
    bool asks;
    bool creates;
};

// Prints the label in failure messages instead of the raw bytes of the struct. It has to stay in
// the namespace of ExistingFileCase to be found.
void PrintTo(const ExistingFileCase& c, std::ostream* os) { *os << c.label; }

class NewWindowOverAFile : public WindowCommandsTest, public ::testing::WithParamInterface<ExistingFileCase> {};

TEST_P(NewWindowOverAFile, AsksBeforeReplacingAndRefusesAnOpenOne)
{
    const ExistingFileCase& c = GetParam();
    AddWindow();
    const QString extra = InFolder(QStringLiteral("extra.show"));
    const QByteArray old("someone's work");
    if (c.openIn == ExistingFileCase::Nobody) {
        // Written directly, so the file exists in the project folder but has no node in the
        // project file.
        QFile f(extra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    } else {
        // The project's window saved under that name, here or in another folder: a window has it.
        const QString target = c.openIn == ExistingFileCase::WindowHere
            ? InFolder(QStringLiteral("extra"))
            : work.filePath(QStringLiteral("extra"));
        // The path has no extension; saving adds it, and the window's title becomes extra.show.
        MessageBox::setNextPath(target);
        ASSERT_TRUE(Trigger(SaveAs));
        ASSERT_EQ(OpenTitles(), QStringList{QStringLiteral("extra.show")});
    }
    const QByteArray fileBefore = Bytes(extra);
    const QByteArray projectBefore = Bytes(projectFile);

    MessageBox::clearRecorded();
    // Queued in each case, including those that should not ask. There the answer is Yes, so a
    // question asked by mistake would let the file be replaced and the checks below would fail.
    MessageBox::setNextAnswer(c.answer);
    QStringList messages;
    auto drive = WhenDialogOpens<CCreateNewFile>([&](CCreateNewFile* dlg) {
        dlg->NameEdit()->setText(QStringLiteral("extra"));
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        // Copied inside the action, while the dialog may still be open, so it holds what the OK
        // click itself showed.
        messages = MessageBox::shownTexts();
    });
    ASSERT_TRUE(Trigger(NewWindow));
    ASSERT_TRUE(drive->found);
    // The action clicks OK once. If the name is refused or the file is kept, the dialog stays
    // visible and the driver cancels it, so leftOpen is the opposite of creates.
    EXPECT_EQ(drive->leftOpen, !c.creates) << c.label;

    if (c.asks) {
        ASSERT_EQ(messages.size(), 1) << c.label;
        EXPECT_TRUE(messages[0].contains(QStringLiteral("extra.show")));
        EXPECT_TRUE(messages[0].contains(QStringLiteral("替换")));
    } else if (!c.creates) {
        ASSERT_EQ(messages.size(), 1) << c.label;
        // An open window blocks its title in any folder. In WindowElsewhere the window's file lies
        // in the work folder, yet the name is refused in the project folder too.
        EXPECT_TRUE(messages[0].contains(QStringLiteral("已在一个窗口中打开"))) << messages[0].toStdString();
    }
    if (c.creates) {
        EXPECT_NE(Bytes(extra), old);
        // The old text has given way to a complete record that can be read back, with the default
        // period of 100.
        EXPECT_EQ(Record(extra).m_FrameCtrlData.AutoSendTime, 100u);  // the new window's record
        // The root, the window added at the start and the new one.
        EXPECT_EQ(Nodes(projectFile).size(), 3u);
        EXPECT_TRUE(OpenTitles().contains(QStringLiteral("extra.show")));
    } else {
        EXPECT_EQ(Bytes(extra), fileBefore) << c.label;
        EXPECT_EQ(Bytes(projectFile), projectBefore);
        // The one window from the start, whichever title it now has.
        EXPECT_EQ(OpenTitles().size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewWindowOverAFile,
    ::testing::Values(
        ExistingFileCase{"on disk, replace", ExistingFileCase::Nobody, QMessageBox::Yes, true, true},
        ExistingFileCase{"on disk, keep", ExistingFileCase::Nobody, QMessageBox::No, true, false},
        ExistingFileCase{"open in a window", ExistingFileCase::WindowHere, QMessageBox::Yes, false, false},
        ExistingFileCase{"name of a window elsewhere", ExistingFileCase::WindowElsewhere, QMessageBox::Yes, false, false}),
    ByLabel());

TEST_F(WindowCommandsTest, CloseAllThenOpenAllBringsBackEveryWindowInProjectOrder)
{
    AddWindow();
    AddWindow();
    AddWindow();
    const QByteArray before = Bytes(projectFile);

    ASSERT_TRUE(Trigger(CloseAllWindows));
    EXPECT_TRUE(app->OpenWindows().isEmpty());
    // The status rows go with their windows.
    EXPECT_EQ(frame->OutputBar()->Model()->rowCount(), 0);
    EXPECT_EQ(TreeChildren().size(), 3);  // the tree and the project file are not touched
    EXPECT_EQ(Bytes(projectFile), before);

    ASSERT_TRUE(Trigger(OpenAllWindows));
    const QStringList all{QStringLiteral("proj_1.show"), QStringLiteral("proj_2.show"),
                          QStringLiteral("proj_3.show")};
    // Project order, which here equals the order of creation.
    EXPECT_EQ(OpenTitles(), all);
    // The windows are opened in turn, so the last one ends up active.
    EXPECT_EQ(app->ActiveFrame()->Document()->Title(), QStringLiteral("proj_3.show"));
    EXPECT_EQ(frame->OutputBar()->Model()->rowCount(), 3);

    // With every window open, only the active window changes.
    app->OpenWindowFile(InFolder(QStringLiteral("proj_1.show")));
    // Opening a file that already has a window activates that window. The unchanged title list
    // below confirms that no second one was made.
    ASSERT_EQ(app->ActiveFrame()->Document()->Title(), QStringLiteral("proj_1.show"));
    ASSERT_TRUE(Trigger(OpenAllWindows));
    EXPECT_EQ(OpenTitles(), all);
    // Open All moves the activation to the last window of the project even when there was nothing
    // to open.
    EXPECT_EQ(app->ActiveFrame()->Document()->Title(), QStringLiteral("proj_3.show"));
    EXPECT_EQ(frame->OutputBar()->Model()->rowCount(), 3);

    // Close All twice: the second finds nothing to do.
    ASSERT_TRUE(Trigger(CloseAllWindows));
    ASSERT_TRUE(Trigger(CloseAllWindows));
    EXPECT_TRUE(app->OpenWindows().isEmpty());
}

TEST_F(WindowCommandsTest, OpenAllReportsAMissingWindowFileAndOpensTheRest)
{
    AddWindow();
    AddWindow();
    ASSERT_TRUE(Trigger(CloseAllWindows));
    // Removed while the windows are closed, so Open All has to find out for itself that the file
    // is gone.
    ASSERT_TRUE(QFile::remove(InFolder(QStringLiteral("proj_1.show"))));
    MessageBox::clearRecorded();
    ASSERT_TRUE(Trigger(OpenAllWindows));
    // One message for the one missing file. The loss does not end the command: proj_2.show, which
    // comes after it, is still opened.
    EXPECT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(OpenTitles(), QStringList{QStringLiteral("proj_2.show")});
}

TEST_F(WindowCommandsTest, WindowCommandsWithoutAReadableProjectDoNothing)
{
    AddWindow();
    // Removes just the project file. The tree, the open window and its file remain, so the
    // commands still have something they could act on.
    ASSERT_TRUE(QFile::remove(projectFile));
    MessageBox::clearRecorded();

    auto noDialog = WhenDialogOpens<CCreateNewFile>([](CCreateNewFile*) {}, 300);
    ASSERT_TRUE(Trigger(NewWindow));
    EXPECT_FALSE(noDialog->found);

    // Closing does not need the project file: the window open until now goes away. Open All then
    // finds no list to read and opens nothing.
    ASSERT_TRUE(Trigger(CloseAllWindows));
    ASSERT_TRUE(Trigger(OpenAllWindows));
    EXPECT_TRUE(app->OpenWindows().isEmpty());

    // The tree was not reloaded, so the item is still there and can be selected. The deletion must
    // therefore stop at the unreadable project file, not at a missing selection.
    frame->Tree()->setCurrentItem(TreeChild(QStringLiteral("proj_1.show")));
    MessageBox::setNextAnswer(QMessageBox::Ok);
    ASSERT_TRUE(Trigger(DeleteWindow));
    EXPECT_TRUE(QFileInfo::exists(InFolder(QStringLiteral("proj_1.show"))));
    // The command must not write a new project file in place of the lost one.
    EXPECT_FALSE(QFileInfo::exists(projectFile));
    EXPECT_EQ(MessageBox::shownTexts().size(), 1);  // only the confirmation
}

TEST_F(WindowCommandsTest, AMovedProjectGetsItsNewWindowsInItsOwnFolder)
{
    AddWindow();
    ASSERT_TRUE(Trigger(CloseAllWindows));
    const QString moved = work.filePath(QStringLiteral("moved"));
    // The whole folder moves, but the node in the project file still stores the path below the old
    // folder.
    ASSERT_TRUE(QDir().rename(folder, moved));
    const QString movedFile = moved + QStringLiteral("/proj.bp");
    MessageBox::setNextPath(movedFile);
    ASSERT_TRUE(Trigger(OpenProject));
    // The old folder no longer exists, so the window can open only if its file is looked for
    // beside the project file.
    ASSERT_EQ(OpenTitles(), QStringList{QStringLiteral("proj_1.show")});

    // The count goes on from the windows already in the project, so the move does not restart it
    // at proj_1.
    EXPECT_EQ(AddWindow(), QStringLiteral("proj_2.show"));
    EXPECT_TRUE(QFileInfo::exists(moved + QStringLiteral("/proj_2.show")));
    EXPECT_EQ(Nodes(movedFile).size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(folder));  // nothing recreated at the old place
    EXPECT_EQ(OpenTitles(), (QStringList{QStringLiteral("proj_1.show"), QStringLiteral("proj_2.show")}));
}

} // namespace
