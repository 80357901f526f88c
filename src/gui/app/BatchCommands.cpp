#include "app/BatchCommands.h"

#include <QAction>

#include "app/CBrelvoApp.h"
#include "app/CDefaultParamDlg.h"
#include "app/CFastSet.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CConnection.h"
#include "channel/SendListPanel.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/CommandIds.h"
#include "sendlist/SendListRunner.h"

BatchCommands::BatchCommands(CBrelvoApp& app, CMainFrame* frame)
    : QObject(frame), m_app(app), m_frame(frame)
{
    using namespace CommandId;
    const std::pair<int, void (BatchCommands::*)()> commands[] = {
        {StartAll, &BatchCommands::OnStartAll},         {StopAll, &BatchCommands::OnStopAll},
        {StartSendAll, &BatchCommands::OnStartSendAll}, {StopSendAll, &BatchCommands::OnStopSendAll},
        {ClearCountAll, &BatchCommands::OnClearCountAll}, {QuickSet, &BatchCommands::OnQuickSet},
        {DefaultSet, &BatchCommands::OnDefaultSet},
        {StartListAll, &BatchCommands::OnStartListAll}, {StopListAll, &BatchCommands::OnStopListAll},
    };
    for (const auto& [id, handler] : commands)
        connect(frame->Action(id), &QAction::triggered, this, handler);
}

void BatchCommands::ForEachConnectionWindow(const std::function<void(CConnection&)>& action)
{
    // A step may report state changes synchronously; the list is taken once, up front.
    for (CBrelvoDlg* dlg : m_app.OpenWindows())
        action(dlg->Connection());
}

void BatchCommands::OnStartAll()
{
    ForEachConnectionWindow([](CConnection& c) {
        if (c.Commands().start)  // a link already started is left as it is
            c.StartLink();
    });
}

void BatchCommands::OnStopAll()
{
    ForEachConnectionWindow([](CConnection& c) { c.StopLink(); });
}

void BatchCommands::OnStartSendAll()
{
    ForEachConnectionWindow([](CConnection& c) {
        if (c.AutoSendFlag() == 0)  // a window already sending keeps its one timer
            c.StartAutoSend();
    });
}

void BatchCommands::OnStopSendAll()
{
    ForEachConnectionWindow([](CConnection& c) {
        if (c.AutoSendFlag() == CConnection::kOn)
            c.StopAutoSend();
    });
}

void BatchCommands::OnStartListAll()
{
    // A window whose list has nothing to run stays as it is; no window asks anything.
    for (CBrelvoDlg* dlg : m_app.OpenWindows()) {
        if (!dlg->SendList()->Runner()->IsRunning())
            dlg->SendList()->StartList();
    }
}

void BatchCommands::OnStopListAll()
{
    for (CBrelvoDlg* dlg : m_app.OpenWindows())
        dlg->SendList()->StopList();
}

void BatchCommands::OnClearCountAll()
{
    ForEachConnectionWindow([](CConnection& c) { c.ClearFrameList(); });
    m_frame->OutputBar()->ResetCounters();
}

void BatchCommands::OnQuickSet()
{
    CFastSet dlg;
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int period = static_cast<int>(dlg.GetSaveData().m_FrameCtrlData.AutoSendTime);
    // Each window shows the new period and is marked modified; a timer already running keeps
    // its period until sending is stopped and started again.
    ForEachConnectionWindow([period](CConnection& c) { c.SetSendPeriod(period); });
}

void BatchCommands::OnDefaultSet()
{
    CDefaultParamDlg dlg;
    dlg.exec();
}
