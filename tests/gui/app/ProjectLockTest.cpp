/*
 * Each test makes a project in a temporary folder, and most then run a child process on it and
 * wait for its lock file before starting the application in the test's own process. That lock file
 * ties the two sides together: its existence shows that the child is ready, and the process id
 * inside it shows who owns the project. Answers for message boxes are queued before the step that
 * raises the question, since that step runs straight through it. Results are read from the
 * application's state, the recorded message texts and the files on disk.
 */
#include <algorithm>
// Two programs on one project: the second is warned and opens it read-only or not at all, and a
// read-only project's files are never written. The first program is a real brelvo process.
#include <QAction>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>

#include "BuildPaths.h"
#include "AppFixture.h"
#include "WaitFor.h"
#include "app/CBrelvoDoc.h"
#include "app/CChildFrame.h"
#include "app/ProjectLock.h"
#include "channel/CBrelvoDlg.h"
#include "panes/CMainFrame.h"
#include "panes/CSmartTreeCtrl.h"
#include "panes/CommandIds.h"

namespace {
// Applies to each wait separately, so StartHolder may spend up to a minute on the start and
// another on the lock file.
constexpr int kProcessWaitMs = 60000;

// Every file of a folder (hidden ones too) with a digest of its bytes.
std::map<QString, QByteArray> FolderSnapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    // Subfolders are not entered, so the bare file name is a unique key.
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            files[it.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    return files;
}

class ProjectLockTest : public AppFixture {
protected:
    void TearDown() override
    {
        // The child is ended first, so it no longer runs while the base fixture tears down.
        StopHolder();
        AppFixture::TearDown();
    }

    // Another brelvo program with the project open; true once it holds the lock.
    bool StartHolder(const QString& projectFile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child run without a display, and its own config folder
        // keeps its settings apart from those of the application in this process.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("holder-config")));
        holder.setProcessEnvironment(env);
        holder.setProgram(AppProgram());
        holder.setArguments({projectFile});
        holder.start();
        if (!holder.waitForStarted(kProcessWaitMs))
            return false;
        // A child that exits early also ends the wait, and the final state check turns that into
        // false. The project must have no lock file beforehand, as an old one would satisfy the
        // wait at once.
        return WaitFor([&] { return QFileInfo::exists(ProjectLock::LockFileFor(projectFile))
                                    || holder.state() == QProcess::NotRunning; },
                       kProcessWaitMs)
            && holder.state() == QProcess::Running;
    }

    // Ends the holder the hard way: its lock file stays behind, naming a process that is gone.
    void StopHolder()
    {
        // Waiting for the end matters because callers rely on the process id being gone. Once the
        // child has ended, a second call, such as the one from TearDown, does nothing.
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished(kProcessWaitMs);
        }
    }

    // Found by object name, so the lookup depends on the label keeping exactly this name.
    QLabel* ReadOnlyLabel() const
    {
        return app->MainFrame()->statusBar()->findChild<QLabel*>(QStringLiteral("ReadOnlyIndicator"));
    }

    // The process id written in the project's lock file.
    static qint64 LockHolderPid(const QString& projectFile)
    {
        // Constructing a QLockFile takes no lock and getLockInfo only reads, so asking does not
        // disturb the owner. A missing or unreadable file gives 0, which matches no program
        // checked here.
        QLockFile lock(ProjectLock::LockFileFor(projectFile));
        qint64 pid = 0;
        QString host, application;
        return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
    }

    QProcess holder;
};

TEST_F(ProjectLockTest, CancelOpensNothingAndTheQuestionNamesTheOtherProgram)
{
    const QString project = MakeProject(QStringLiteral("demo"), {0});
    ASSERT_TRUE(StartHolder(project));
    Remember(project);
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    Start();
    EXPECT_TRUE(app->ProjectPath().isEmpty());
    EXPECT_TRUE(app->OpenFrames().isEmpty());
    EXPECT_EQ(app->MainFrame()->Tree()->topLevelItemCount(), 0);
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("demo.bp")));
    EXPECT_TRUE(MessageBox::lastText().contains(QString::number(holder.processId())));
    EXPECT_EQ(LockHolderPid(project), holder.processId());  // the other program keeps its lock
}

enum class Write { Save, SaveAs, CloseSaving, ExitSaving, NewWindow, DeleteWindow };

struct WriteCase {
    // Also becomes the test name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    Write write;
};

// GoogleTest finds this overload by argument type and prints the label instead of the raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.label; }

class ReadOnlyProject : public ProjectLockTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ReadOnlyProject, RefusesEveryWriteWithItsMessage)
{
    const WriteCase& c = GetParam();
    const QString project = MakeProject(QStringLiteral("demo"), {0, 0});
    const QString folder = QFileInfo(project).path();
    ASSERT_TRUE(StartHolder(project));
    Remember(project);
    MessageBox::setNextAnswer(QMessageBox::Open);
    Start();
    ASSERT_EQ(app->ProjectPath(), project);
    ASSERT_TRUE(app->IsProjectReadOnly());
    ASSERT_EQ(app->OpenFrames().size(), 2);
    EXPECT_TRUE(ReadOnlyLabel()->isVisibleTo(app->MainFrame()));

    // A changed window that a save would write.
    CChildFrame* frame = app->OpenFrames()[0];
    // The record is changed directly, not through the controls, so the modified flag is set by
    // hand on the next line.
    frame->Dlg()->Record().m_FrameCtrlData.AutoSendTime = 999;
    frame->Document()->SetModifiedFlag(true);
    // Gives the delete case a node to act on.
    app->MainFrame()->Tree()->SelectWindowNode("demo_2.show");
    // Taken after both programs have opened the project, so files created by opening it do not
    // count as writes.
    const auto before = FolderSnapshot(folder);
    MessageBox::clearRecorded();

    switch (c.write) {
    case Write::Save:
        app->MainFrame()->Action(CommandId::Save)->trigger();
        break;
    case Write::SaveAs:
        // The target lies in the watched folder, so a written copy.show would appear as an extra
        // entry in the second snapshot.
        MessageBox::setNextPath(folder + QStringLiteral("/copy.show"));
        app->MainFrame()->Action(CommandId::SaveAs)->trigger();
        break;
    case Write::CloseSaving:
        MessageBox::setNextAnswer(QMessageBox::Yes);
        frame->close();
        break;
    case Write::ExitSaving:
        MessageBox::setNextAnswer(QMessageBox::Yes);
        app->SaveAllModified();
        break;
    case Write::NewWindow:
        app->MainFrame()->Action(CommandId::NewWindow)->trigger();
        break;
    case Write::DeleteWindow:
        app->MainFrame()->Action(CommandId::DeleteWindow)->trigger();
        break;
    }
    // Saves name the file they could not write, with the refusal as the reason.
    const QStringList shown = MessageBox::shownTexts();
    // One match among the texts is enough, because a case may also record a question, such as the
    // one answered with Yes.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                    [](const QString& text) { return text.contains(ProjectLock::ReadOnlyRefusal()); }))
        << c.label << ": " << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(FolderSnapshot(folder), before) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Writes, ReadOnlyProject,
                         ::testing::Values(WriteCase{"save", Write::Save}, WriteCase{"save_as", Write::SaveAs},
                                           WriteCase{"close_answering_yes", Write::CloseSaving},
                                           WriteCase{"exit_answering_yes", Write::ExitSaving},
                                           WriteCase{"new_window", Write::NewWindow},
                                           WriteCase{"delete_window", Write::DeleteWindow}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProjectLockTest, ALockWhoseProgramIsGoneIsTakenOverWithoutAsking)
{
    const QString project = MakeProject(QStringLiteral("demo"), {0});
    ASSERT_TRUE(StartHolder(project));
    Remember(project);
    MessageBox::setNextAnswer(QMessageBox::Open);
    Start();
    ASSERT_TRUE(app->IsProjectReadOnly());

    // The other program dies; opening the project again makes it this program's own.
    StopHolder();
    // Proves that a stale lock is really there; without it the reopening would only show that a
    // free project can be locked.
    ASSERT_TRUE(QFileInfo::exists(ProjectLock::LockFileFor(project)));
    MessageBox::clearRecorded();
    ASSERT_TRUE(app->OpenProjectFile(project));
    EXPECT_FALSE(app->IsProjectReadOnly());
    EXPECT_FALSE(ReadOnlyLabel()->isVisibleTo(app->MainFrame()));
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    // The id in the file is now this process's own, so the lock was rewritten and not merely
    // ignored.
    EXPECT_EQ(LockHolderPid(project), QCoreApplication::applicationPid());
    // Its documents write again.
    CChildFrame* frame = app->OpenFrames()[0];
    EXPECT_FALSE(frame->Document()->IsReadOnly());
    EXPECT_TRUE(frame->Document()->OnSaveDocument(frame->Document()->PathName()));
}

TEST_F(ProjectLockTest, TheLockGoesWithTheProject)
{
    const QString first = MakeProject(QStringLiteral("first"), {0});
    const QString second = MakeProject(QStringLiteral("second"), {0});
    Remember(first);
    Start();
    EXPECT_FALSE(app->IsProjectReadOnly());
    EXPECT_EQ(LockHolderPid(first), QCoreApplication::applicationPid());
    ASSERT_TRUE(app->OpenProjectFile(second));
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::LockFileFor(first)));
    EXPECT_EQ(LockHolderPid(second), QCoreApplication::applicationPid());
    // Opening the current project again keeps its lock and asks nothing.
    ASSERT_TRUE(app->OpenProjectFile(second));
    // Nothing clears the recorded texts in this test, so this also covers the switch from the
    // first project to the second.
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    EXPECT_FALSE(app->IsProjectReadOnly());
    // Called here, ahead of the fixture's teardown, so that the removal of the lock file can be
    // checked.
    app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::LockFileFor(second)));
}

} // namespace
