/*
 * Runs the real application in the test process and lets a test work it as a user does, through
 * menu actions and the dialogs they open. A helper that needs a dialog first arms a driver and
 * then triggers the command, since the driver must be waiting when the dialog opens. Results are
 * read back from two sides: from the live frame, tree and status table, and from the project and
 * window files on disk. Those files and the config folder outlive the application object, so a
 * test can stop the application, start it again and look at what was kept.
 */
#pragma once
// The whole application, started fresh for each test with its own config folder and a work
// folder for projects; commands are triggered through the frame's actions (checked enabled
// first) and their dialogs answered by DialogDriver.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <memory>

#include "DialogDriver.h"
#include "TempConfig.h"
#include "app/CBrelvoApp.h"
#include "app/CBrelvoDoc.h"
#include "app/CBrelvoView.h"
#include "app/CChildFrame.h"
#include "app/CCreateNewFile.h"
#include "app/CDefaultParamDlg.h"
#include "app/CProjectCreateWnd.h"
#include "app/MessageBox.h"
#include "channel/CBrelvoDlg.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/CSmartTreeCtrl.h"
#include "panes/CommandIds.h"
#include "panes/StatusTableModel.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"

class AppFixture : public ::testing::Test {
protected:
    // A fixture that overrides this has to call it first, because the helpers need frame. If an
    // assertion here or in StartApp fails, GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(work.isValid());
        MessageBox::setTestMode(true);
        MessageBox::clearRecorded();
        StartApp();
    }

    void TearDown() override
    {
        StopApp();
        MessageBox::clearRecorded();
    }

    void StartApp()
    {
        app = std::make_unique<CBrelvoApp>();
        ASSERT_TRUE(app->InitInstance());
        // Owned by the application; StopApp sets the pointer back to null.
        frame = app->MainFrame();
    }

    void StopApp()
    {
        // A test may have stopped the application itself, and TearDown calls this again, so a
        // missing application is accepted.
        if (app)
            app->ExitInstance();
        app.reset();
        frame = nullptr;
    }

    // Triggers a command as its menu item or toolbar button would, once it is enabled.
    bool Trigger(int id)
    {
        QAction* action = frame->Action(id);
        // Triggering a disabled QAction does nothing in Qt, and the test would go on as if the
        // command had run. Hence the failure is reported here and also returned, for callers that
        // want to stop.
        if (!action || !action->isEnabled()) {
            ADD_FAILURE() << "command " << id << " missing or disabled";
            return false;
        }
        action->trigger();
        return true;
    }

    // New Project named name in the work folder; returns the project file's path.
    QString CreateProject(const QString& name)
    {
        auto drive = WhenDialogOpens<CProjectCreateWnd>([&](CProjectCreateWnd* dlg) {
            dlg->LocationEdit()->setText(work.path());
            dlg->NameEdit()->setText(name);
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        });
        Trigger(CommandId::NewProject);
        // found tells that the dialog came up, leftOpen that pressing OK did not close it; the
        // last message then usually holds the reason.
        EXPECT_TRUE(drive->found);
        EXPECT_FALSE(drive->leftOpen) << MessageBox::lastText().toStdString();
        // Each project has a folder of its own name: batch gives batch/batch.bp below the work
        // folder.
        return work.path() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".bp");
    }

    // New Window; typed replaces the proposal unless empty. Returns the proposal shown.
    QString AddWindow(const QString& typed = {})
    {
        QString proposal;
        auto drive = WhenDialogOpens<CCreateNewFile>([&](CCreateNewFile* dlg) {
            // Copied before the name is replaced, since the dialog's edit is not there to ask once
            // the command has returned.
            proposal = dlg->NameEdit()->text();
            if (!typed.isEmpty())
                dlg->NameEdit()->setText(typed);
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        });
        Trigger(CommandId::NewWindow);
        EXPECT_TRUE(drive->found);
        EXPECT_FALSE(drive->leftOpen) << MessageBox::lastText().toStdString();
        return proposal;
    }

    // Default Settings, edited by fill and accepted.
    void SetDefaults(const std::function<void(CDefaultParamDlg*)>& fill)
    {
        auto drive = WhenDialogOpens<CDefaultParamDlg>([&](CDefaultParamDlg* dlg) {
            fill(dlg);
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        });
        Trigger(CommandId::DefaultSet);
        EXPECT_TRUE(drive->found);
        EXPECT_FALSE(drive->leftOpen) << MessageBox::lastText().toStdString();
    }

    // Reads the file, not the application's memory, so it shows what has been saved so far.
    static std::vector<TreeNodeData> Nodes(const QString& projectFile)
    {
        std::vector<TreeNodeData> nodes;
        EXPECT_TRUE(LoadProjectFile(projectFile, nodes)) << projectFile.toStdString();
        return nodes;
    }

    static SaveData Record(const QString& windowFile)
    {
        SaveData record;
        // Gives the record defined contents even when loading fails, since the failure does not
        // end the test.
        InitSaveData(record);
        EXPECT_TRUE(LoadSaveData(windowFile, record)) << windowFile.toStdString();
        return record;
    }

    static QByteArray Bytes(const QString& path)
    {
        // A file that cannot be opened reads as empty, so comparing two results does not tell a
        // missing file from an empty one.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList OpenTitles() const
    {
        QStringList titles;
        for (CChildFrame* f : app->OpenFrames())
            titles << f->Document()->Title();
        return titles;
    }

    CChildFrame* FrameOf(CBrelvoDlg* dlg) const
    {
        for (CChildFrame* f : app->OpenFrames()) {
            if (f->Dlg() == dlg)
                return f;
        }
        // Null once the window has been closed, so callers use it on open windows.
        return nullptr;
    }

    QTreeWidgetItem* TreeRoot() const { return frame->Tree()->topLevelItem(0); }
    QStringList TreeChildren() const
    {
        QStringList texts;
        // Without an open project there may be no root; the list is then empty.
        if (QTreeWidgetItem* root = TreeRoot()) {
            for (int i = 0; i < root->childCount(); ++i)
                texts << root->child(i)->text(0);
        }
        return texts;
    }

    QString StatusCell(int row, int column) const
    {
        const StatusTableModel* model = frame->OutputBar()->Model();
        return model->data(model->index(row, column)).toString();
    }

    // Declared before app so that the folders are removed after the application is gone.
    TempConfig config;
    QTemporaryDir work;
    std::unique_ptr<CBrelvoApp> app;
    CMainFrame* frame = nullptr;
};
