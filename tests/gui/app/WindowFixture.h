#pragma once
// The whole application started on a project of n windows ("proj_1.show" ...), with the ways a
// user changes and saves a window.
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include "AppFixture.h"
#include "app/CBrelvoDoc.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/CommandIds.h"
#include "panes/StatusTableModel.h"

class WindowLifecycleTest : public AppFixture {
protected:
    void StartWithProject(int windows)
    {
        std::vector<int> ports(static_cast<size_t>(windows), 0);
        projectPath = MakeProject(QStringLiteral("proj"), ports);
        Remember(projectPath);
        Start();
        ASSERT_EQ(app->OpenFrames().size(), windows);
    }

    QString WindowFile(int n) const
    {
        return QFileInfo(projectPath).dir().filePath(QStringLiteral("proj_%1.show").arg(n));
    }

    static uint32_t StoredPeriod(const QString& file)
    {
        SaveData record;
        InitSaveData(record);
        record.m_FrameCtrlData.AutoSendTime = 0xFFFFFFFFu;
        if (!LoadSaveData(file, record))
            return 0xFFFFFFFEu;
        return record.m_FrameCtrlData.AutoSendTime;
    }

    // Changes the period in the window the way a user types it.
    static void TypePeriod(CBrelvoDlg* dlg, const QString& period)
    {
        dlg->PeriodEdit()->selectAll();
        QTest::keyClicks(dlg->PeriodEdit(), period);
    }

    // Save prompts shown (not other boxes, such as a failed save's message).
    int PromptsShown() const
    {
        int n = 0;
        for (const QString& text : MessageBox::shownTexts())
            n += text.startsWith(CChildFrame::SavePromptText(QString()).section(QStringLiteral("“"), 0, 0))
                ? 1
                : 0;
        return n;
    }

    void Trigger(int id)
    {
        QAction* action = app->MainFrame()->Action(id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

    int StatusRows() const { return app->MainFrame()->OutputBar()->Model()->rowCount(); }

    QString projectPath;
};
