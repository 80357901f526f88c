#pragma once
// Commands that act on every open connection window at once: start and stop the links, start
// and stop periodic sending, clear the counters, set one send period (Quick Set); and the
// default-parameters dialog; start and stop every window's send list. Windows of the project that are not open are not touched.
#include <QObject>
#include <QStringList>
#include <functional>

#include "capture/CaptureFormat.h"

class CBrelvoApp;
class CConnection;
class CMainFrame;

class BatchCommands : public QObject {
    Q_OBJECT
public:
    // Connects the seven commands' actions of the frame; lives as long as the frame.
    BatchCommands(CBrelvoApp& app, CMainFrame* frame);

    void OnStartAll();
    void OnStopAll();
    void OnStartSendAll();
    void OnStopSendAll();
    void OnStartListAll();  // every window's send list, as its "启动列表"
    void OnStopListAll();
    void OnClearCountAll();
    void OnQuickSet();
    void OnDefaultSet();
    // Asks once for a folder and a format, then every open window captures into its own file
    // there, named after the window.
    void OnStartCaptureAll();
    void OnStopCaptureAll();
    // One plot window of the signals every open window plots ("多窗口曲线…").
    void OnPlotWindows();
    // What OnStartCaptureAll does once asked: the windows whose capture could not start, with why.
    QStringList CaptureAllInto(const QString& folder, CaptureFormat format, bool signalCsv = false);

private:
    // Every open connection window's link, in the order the windows were opened.
    void ForEachConnectionWindow(const std::function<void(CConnection&)>& action);

    CBrelvoApp& m_app;
    CMainFrame* m_frame;
};
