/*
 * Runs the menu commands that act on all open windows together, plus the default-parameters dialog
 * and a shared plot. The constructor ties each frame action to one handler. A handler asks the
 * application for its open windows at the moment it runs, so no window list is kept between
 * commands. Link, sending, period and counter commands go through ForEachConnectionWindow to a
 * window's connection; send lists and captures need the window itself and loop on their own.
 * Starting captures asks its questions first and then hands over to CaptureAllInto, which asks
 * nothing.
 */
#include "app/BatchCommands.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

#include "app/BatchCaptureDialog.h"
#include "app/CBrelvoApp.h"
#include "app/CDefaultParamDlg.h"
#include "app/CFastSet.h"
#include "app/MessageBox.h"
#include "capture/CaptureNames.h"
#include "channel/CaptureControls.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CConnection.h"
#include "channel/SendListPanel.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/CommandIds.h"
#include "plot/PlotPane.h"
#include "plot/SharedPlot.h"
#include "sendlist/SendListRunner.h"

// The frame is the QObject parent and deletes this object, so whoever creates it with new keeps no
// pointer. The application is held by reference and must outlive the frame.
BatchCommands::BatchCommands(CBrelvoApp& app, CMainFrame* frame)
    : QObject(frame), m_app(app), m_frame(frame)
{
    using namespace CommandId;
    const std::pair<int, void (BatchCommands::*)()> commands[] = {
        {StartAll, &BatchCommands::OnStartAll},         {StopAll, &BatchCommands::OnStopAll},
        {StartSendAll, &BatchCommands::OnStartSendAll}, {StopSendAll, &BatchCommands::OnStopSendAll},
        {ClearCountAll, &BatchCommands::OnClearCountAll}, {QuickSet, &BatchCommands::OnQuickSet},
        {DefaultSet, &BatchCommands::OnDefaultSet},
        {StartCaptureAll, &BatchCommands::OnStartCaptureAll},
        {StopCaptureAll, &BatchCommands::OnStopCaptureAll},
        {StartListAll, &BatchCommands::OnStartListAll}, {StopListAll, &BatchCommands::OnStopListAll},
        {PlotWindows, &BatchCommands::OnPlotWindows},
    };
    // Passing this as the receiver ends the connections when this object is destroyed. The
    // action's checked argument is dropped, since the handlers take none.
    for (const auto& [id, handler] : commands)
        connect(frame->Action(id), &QAction::triggered, this, handler);
}

// OpenWindows leaves out frames that are closing or have no dialog, so the action only gets the
// connection of a window that is still open.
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

// Start acts only on a flag of 0 and OnStopSendAll only on kOn, so a window whose flag has some
// other value is left alone by both.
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

// Two places are cleared: each window's own frame list, and the counters the output bar shows for
// the windows.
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
    // Only the send period is taken from the dialog's data; whatever else the user set there is
    // not applied to the windows.
    const int period = static_cast<int>(dlg.GetSaveData().m_FrameCtrlData.AutoSendTime);
    // Each window shows the new period and is marked modified; a timer already running keeps
    // its period until sending is stopped and started again.
    ForEachConnectionWindow([period](CConnection& c) { c.SetSendPeriod(period); });
}

// The dialog's result is not used, because nothing here passes the new defaults on to windows that
// are already open.
void BatchCommands::OnDefaultSet()
{
    CDefaultParamDlg dlg;
    dlg.exec();
}

void BatchCommands::OnStartCaptureAll()
{
    // With no window open there is nothing to capture, so the user is not asked for a folder.
    if (m_app.OpenWindows().isEmpty())
        return;
    BatchCaptureDialog dlg(m_frame);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // For signal CSV this is Csv, so the paths below get the right extension; SignalCsv() is what
    // tells the two kinds of capture apart later.
    const CaptureFormat format = dlg.Format();
    QStringList existing;
    for (CBrelvoDlg* window : m_app.OpenWindows()) {
        // Must build the path exactly as CaptureAllInto does, from the same folder, window name
        // and format. Otherwise the question would name other files than the ones written.
        const QString path = QString::fromStdString(
            CaptureFilePath(dlg.Folder().toStdString(), window->Connection().Name(), format));
        if (QFileInfo::exists(path))
            existing << QFileInfo(path).fileName();
    }
    // One question covers all the files. Any answer but Yes ends the command before a single
    // capture has started, so there is no partly started state to undo.
    if (!existing.isEmpty()
        && MessageBox::question(m_frame, tr("文件夹中已有这些文件：\n%1\n要替换它们吗？").arg(existing.join(QLatin1Char('\n'))))
            != QMessageBox::Yes)
        return;
    const QStringList failures = CaptureAllInto(dlg.Folder(), format, dlg.SignalCsv());
    if (!failures.isEmpty())
        MessageBox::warning(m_frame, failures.join(QLatin1Char('\n')));
}

// Tries every window and gathers the reasons instead of stopping at the first failure. For
// example, with signal CSV and three windows, one already capturing, one without a database and
// one ready, the first is skipped silently, the second adds one line to the result and the third
// starts. An empty list means that nothing failed, not that something was started.
QStringList BatchCommands::CaptureAllInto(const QString& folder, CaptureFormat format, bool signalCsv)
{
    QStringList failures;
    for (CBrelvoDlg* window : m_app.OpenWindows()) {
        CaptureControls* capture = window->Capture();
        if (capture->IsCapturing()) // a window already capturing keeps its file
            continue;
        const QString path
            = QString::fromStdString(CaptureFilePath(folder.toStdString(), window->Connection().Name(), format));
        if (signalCsv && !capture->HasDatabases()) {
            failures << tr("%1 没有数据库，不记录信号。")
                            .arg(QString::fromStdString(window->Connection().Name()));
            continue;
        }
        const bool started = signalCsv ? capture->StartSignalCapture(path) : capture->StartCapture(path, format);
        // The reason is read from the window's status line, so it has to be taken right after the
        // failed start, before anything else changes that text.
        if (!started)
            failures << capture->StatusLine()->text();
    }
    return failures;
}

void BatchCommands::OnStopCaptureAll()
{
    for (CBrelvoDlg* window : m_app.OpenWindows())
        window->Capture()->StopCapture();
}

void BatchCommands::OnPlotWindows()
{
    // A null result means that no open window plots a signal; the message then tells the user
    // where to tick some.
    PlotPane* plot = NewSharedPlot(m_app.OpenWindows(), m_frame);
    if (!plot) {
        MessageBox::information(m_frame, tr("没有窗口在绘制信号：先在窗口的“信号”视图中勾选要绘制的信号。"));
        return;
    }
    plot->show();
}
