// The whole application at scale: generates a project of many connection windows (TcpServer,
// TcpClient and UDP, ports chosen free at run time, 127.0.0.1 only, logging on in every window),
// starts the real application offscreen with it remembered as the last project, gives every window
// its own converter simulator generating frames, and reports per window and in total what the
// simulators sent, what the windows counted and what reached the log files, together with the
// worst lateness of a 10 ms timer on the UI thread, CPU time and peak memory. With --capture every
// window also captures its frames into a file of that format (the batch menu's "全部开始记录"), and
// the frames read back from those files are reported beside the counts.
//
//   bench_gui_scale [--windows 32] [--rate 20000] [--seconds 60] [--rss-every 0] [--work DIR]
//                   [--filter "100-1FF"] [--filter-data "00 00"]   (every window's list filtered)
//                   [--by-id]   (every window shows its per-identifier table instead of the list)
//                   [--capture candump|asc|pcap|csv|python-can-csv]
//                   [--linktest RATE [--linktest-seconds N] [--linktest-udp]]
//                   [--dbc FILE]   (every window decodes its frames with this signal database)
//                   [--signals-view]   (the active window shows its signal view)
//                   [--bridge]   (the socketcand bridge runs; one raw-socket reader per window's bus
//                                 checks it gets every frame its window counted, in order)
//                   [--plot N]   (with --dbc: the active window plots N signals of the simulators'
//                                 message, Msg100.S0 and on; bench/scale_dbc.py's database)
//                   [--shared-plot M]   (with --dbc: M other windows each plot Msg100.S0, all
//                                 drawn in one shared plot window)
// With --plot or --shared-plot the time of every redraw pass of the plots is reported.
//
// With --linktest, window 1 is a TCP client (--linktest-udp: a UDP link) of an echoing simulator
// instead of a receiving window:
// while the others receive, its link test window ("测试…") runs an echo test at RATE frames/s
// (for N seconds, by default the run's time less 6 s, starting 2 s into it); after the run the
// same test runs headless (the core engine on a connection without a window) against a new
// echoing simulator. Both tests' latency, send lateness and losses are printed.
//
// Timings are reported, never judged here; bench/scale.sh drives it.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

#include "BridgeReader.h"
#include "BuildPaths.h"
#include "LinkTestUnderLoad.h"
#include "ProcStatus.h"
#include "SimPeerProcess.h"
#include "app/BatchCommands.h"
#include "app/BridgeCommands.h"
#include "app/CBrelvoApp.h"
#include "app/CChildFrame.h"
#include "app/MessageBox.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureSession.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CaptureControls.h"
#include "channel/FrameFilterBar.h"
#include "channel/FrameListPanel.h"
#include "channel/TraceView.h"
#include "linktest/LinkTestDialog.h"
#include "log/CLoggerEntity.h"
#include "panes/CMainFrame.h"
#include "panes/CommandIds.h"
#include "persist/ProjectFile.h"
#include "persist/WindowFile.h"
#include "plot/PlotPane.h"
#include "signals/PlottedSignals.h"
#include "signals/SignalSeries.h"
#include "signals/WindowDatabases.h"

namespace {

struct Options {
    int windows = 32;
    int rate = 20000;
    int seconds = 60;
    int rssEverySec = 0; // print a memory sample this often (0: never)
    int peerNice = 0; // the simulators run at this nice value, so they yield to the program
    QString work; // keep the project here instead of a temporary folder
    QString filterIds; // identifiers every window's list shows (empty: no filter)
    QString filterData; // data bytes every window's list rows must contain
    bool byId = false; // every window shows its per-identifier table
    QString capture; // format key: every window captures in this format; empty: no capture
    double linkTestRate = 0; // frames/s of the link test in the first window; 0: no link test
    int linkTestSeconds = 0; // its sending time
    bool linkTestUdp = false; // on a UDP link instead of TCP
    QString dbc; // every window's signal database; empty: none
    bool signalsView = false; // the active window shows its signal view
    bool bridge = false; // the bridge serves every window to a reader of its own
    int plotSignals = 0; // signals the active window plots
    int sharedPlotWindows = 0; // windows whose Msg100.S0 a shared plot draws
};

constexpr int kLinkTestDelayMs = 2000; // from the start of generation to the start of the link test

struct Window {
    QString name; // file name with ".show"
    uint8_t mode = 0; // kTcpServer, kTcpClient, kUdp
    bool echo = false; // its simulator echoes the window's link test instead of generating
    uint16_t windowPort = 0; // TcpServer: listened on; UDP: bound
    uint16_t peerPort = 0; // TcpClient: the simulator's server; UDP: the simulator's socket
    std::unique_ptr<SimPeerProcess> peer;
    qint64 peerSent = -1;
    CBrelvoDlg* dlg = nullptr;
    qint64 counted = 0;
    qint64 sentByWindow = 0; // the link test's frames
    qint64 logLines = 0;
    qint64 captureWritten = -1; // frames the capture wrote, as its session counts them
    qint64 captureDropped = -1;
    qint64 captureRead = -1; // frames read back from its files
    std::unique_ptr<Reader> reader; // --bridge: the reader of its bus
};

const char* ModeText(uint8_t mode)
{
    return mode == kTcpServer ? "tcp-server" : mode == kTcpClient ? "tcp-client" : "udp";
}

// Ports free at this moment, each taken by a probe socket that stays open until every port is
// chosen, so no two windows or simulators are handed the same one.
class PortPicker {
public:
    uint16_t Tcp()
    {
        auto* probe = new QTcpServer(&m_owner);
        return probe->listen(QHostAddress::LocalHost, 0) ? probe->serverPort() : 0;
    }
    uint16_t Udp()
    {
        auto* probe = new QUdpSocket(&m_owner);
        return probe->bind(QHostAddress::LocalHost, 0) ? probe->localPort() : 0;
    }
    void Release()
    {
        for (QObject* child : m_owner.children())
            delete child;
    }

private:
    QObject m_owner;
};

// Runs the event loop as the application's own does, waiting for the next event (a socket that
// became readable is read at once, not after a sleep), and asks pred every millisecond.
template <typename Pred> bool RunUntil(Pred pred, qint64 timeoutMs)
{
    if (pred())
        return true;
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(1);
    bool held = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        held = pred();
        if (held || t.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start();
    loop.exec();
    return held;
}

double CpuSeconds(int who)
{
    rusage u {};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

qint64 SummaryValue(const QByteArray& output, const char* key)
{
    const QRegularExpression re(QStringLiteral("SUMMARY.*\\b%1=(\\d+)").arg(QLatin1String(key)));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(output));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// Lines (CR LF) in every log file of the window, in every day folder of the project folder.
qint64 CountLogLines(const QString& projectFolder, const QString& windowName)
{
    qint64 lines = 0;
    const QDir root(projectFolder);
    for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dayDir(root.filePath(day));
        for (const QString& file : dayDir.entryList({ windowName + QStringLiteral("_*.txt") }, QDir::Files)) {
            QFile f(dayDir.filePath(file));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            while (!f.atEnd())
                lines += f.read(1 << 20).count('\n');
        }
    }
    return lines;
}

// Lateness of a 10 ms timer on the UI thread: how much later than due each tick came. The summary
// figures cover the run (generation and settling); every tick later than 50 ms, in any phase, is
// also kept with its phase and its time since generation started, so a stall can be matched to
// what the program was doing then (and, with CLOCK_MONOTONIC, to a profiler's samples).
class TimerProbe : public QObject {
public:
    struct LongPass {
        const char* phase;
        double sinceGenerationS;
        double cpuMs;
        qint64 monotonicMs; // when it ended
    };
    struct LateTick {
        const char* phase;
        double sinceGenerationS; // negative before generation started
        qint64 monotonicMs; // CLOCK_MONOTONIC, as QElapsedTimer and perf -k CLOCK_MONOTONIC count
        qint64 lateMs;
        double threadCpuMs; // CPU the UI thread used since the tick before: work, not waiting for a core
        double runQueueMs; // time it was ready but waited for a core (the rest it slept or was blocked)
    };

    TimerProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 late = m_clock.nsecsElapsed() / 1000000 - 10;
            m_clock.restart();
            const double cpuMs = ThreadCpuMs();
            const double usedMs = cpuMs - m_lastCpuMs;
            m_lastCpuMs = cpuMs;
            const double waitMs = RunQueueMs();
            const double waitedMs = waitMs - m_lastWaitMs;
            m_lastWaitMs = waitMs;
            if (late > 50) {
                m_lateTicks.push_back(
                    { m_phase, SinceGenerationS(), m_clock.msecsSinceReference(), late, usedMs, waitedMs });
            }
            if (!m_measured)
                return;
            m_worst = std::max(m_worst, late);
            m_worstCpuMs = std::max(m_worstCpuMs, usedMs);
            m_cpuMs += usedMs;
            m_worstBlockedMs = std::max(m_worstBlockedMs, double(late + 10) - usedMs - waitedMs);
            m_late.push_back(late);
            ++m_ticks;
            if (late > 50)
                ++m_over50;
        });
    }
    // Ticks are watched from the first phase on; the summary counts only the measured phases.
    void Start(const char* phase)
    {
        // One pass of the event loop: from one wake-up to the next (the time it waits for an
        // event costs no CPU). The CPU a pass takes is how long the UI thread cannot answer at
        // best, however idle the machine.
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [this] {
            const double now = ThreadCpuMs();
            const double used = now - m_passStartCpuMs;
            m_passStartCpuMs = now;
            if (!m_measured)
                return;
            ++m_passes;
            if (used > 20) {
                ++m_passesOver20;
                if (m_longPasses.size() < 200)
                    m_longPasses.push_back(
                        { m_phase, SinceGenerationS(), used, m_clock.msecsSinceReference() });
            }
            if (used > m_worstPassMs) {
                m_worstPassMs = used;
                m_worstPassAtS = SinceGenerationS();
            }
        });
        m_phase = phase;
        m_phaseClock.start();
        m_lastCpuMs = ThreadCpuMs();
        m_lastWaitMs = RunQueueMs();
        m_clock.start();
        m_timer.start();
    }
    void EnterPhase(const char* phase, bool measured)
    {
        if (m_measured && !measured)
            m_switches += InvoluntarySwitches() - m_switchesAtStart;
        m_phase = phase;
        m_measured = measured;
    }
    // The next tick is due an interval from now: what the benchmark itself just did is not counted.
    void GenerationStarted()
    {
        m_switchesAtStart = InvoluntarySwitches();
        m_generation.start();
        m_lastCpuMs = ThreadCpuMs();
        m_lastWaitMs = RunQueueMs();
        m_clock.restart();
    }
    void Stop() { m_timer.stop(); }
    qint64 WorstMs() const { return m_worst; }
    qint64 Ticks() const { return m_ticks; }
    qint64 Over50() const { return m_over50; }
    // Of the measured gaps between ticks: the most CPU the UI thread spent in one (its own work,
    // little affected by other load), and the longest it was neither running nor ready to run.
    double WorstCpuMs() const { return m_worstCpuMs; }
    double WorstBlockedMs() const { return m_worstBlockedMs; }
    double CpuMs() const { return m_cpuMs; } // the UI thread's, over the measured phases
    // Times the UI thread was taken off a core while it could have run on (measured phases).
    qint64 InvoluntarySwitchCount() const { return m_switches; }
    double WorstPassMs() const { return m_worstPassMs; }
    double WorstPassAtS() const { return m_worstPassAtS; }
    qint64 Passes() const { return m_passes; }
    qint64 PassesOver20() const { return m_passesOver20; }
    const std::vector<LateTick>& LateTicks() const { return m_lateTicks; }
    const std::vector<LongPass>& LongPasses() const { return m_longPasses; } // the first 200
    qint64 Percentile(double p)
    {
        if (m_late.empty())
            return 0;
        std::sort(m_late.begin(), m_late.end());
        return m_late[std::min(m_late.size() - 1, size_t(p * double(m_late.size())))];
    }

private:
    double SinceGenerationS() const
    {
        return m_generation.isValid() ? double(m_generation.nsecsElapsed()) / 1e9
                                      : -double(m_phaseClock.nsecsElapsed()) / 1e9;
    }
    static qint64 InvoluntarySwitches()
    {
        QFile status(QStringLiteral("/proc/thread-self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray key("nonvoluntary_ctxt_switches:");
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(key))
                return line.mid(key.size()).trimmed().toLongLong();
        }
        return 0;
    }
    static double ThreadCpuMs()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    // The scheduler's account of this thread: ns on a core, ns waiting in the run queue, slices.
    static double RunQueueMs()
    {
        std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
        if (!f)
            return 0;
        unsigned long long run = 0, wait = 0;
        const int got = std::fscanf(f, "%llu %llu", &run, &wait);
        std::fclose(f);
        return got == 2 ? double(wait) / 1e6 : 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_lastCpuMs = 0;
    double m_lastWaitMs = 0;
    QElapsedTimer m_generation;
    QElapsedTimer m_phaseClock;
    const char* m_phase = "";
    bool m_measured = false;
    qint64 m_worst = 0;
    qint64 m_ticks = 0;
    qint64 m_over50 = 0;
    double m_worstCpuMs = 0;
    double m_worstBlockedMs = 0;
    double m_cpuMs = 0;
    qint64 m_switchesAtStart = 0;
    qint64 m_switches = 0;
    double m_passStartCpuMs = 0;
    double m_worstPassMs = 0;
    double m_worstPassAtS = 0;
    qint64 m_passes = 0;
    qint64 m_passesOver20 = 0;
    std::vector<qint64> m_late;
    std::vector<LateTick> m_lateTicks;
    std::vector<LongPass> m_longPasses;
};

// Lets the event loop run a moment, so a stall caused by the command just given shows in its phase.
void LetTicksRun(int ms)
{
    RunUntil([] { return false; }, ms);
}

QStringList PeerArguments(const Window& w, const Options& o)
{
    QStringList args;
    switch (w.mode) {
    case kTcpServer:
        args << QStringLiteral("--connect") << QStringLiteral("127.0.0.1:%1").arg(w.windowPort)
             << QStringLiteral("--connect-timeout") << QStringLiteral("60000");
        break;
    case kTcpClient:
        args << QStringLiteral("--listen") << QStringLiteral("0") << QStringLiteral("--bind")
             << QStringLiteral("127.0.0.1");
        break;
    default:
        args << QStringLiteral("--udp") << QString::number(w.peerPort) << QStringLiteral("--bind")
             << QStringLiteral("127.0.0.1") << QStringLiteral("--to")
             << QStringLiteral("127.0.0.1:%1").arg(w.windowPort);
        break;
    }
    args << QStringLiteral("--rate") << QString::number(o.rate) << QStringLiteral("--duration")
         << QString::number(o.seconds) << QStringLiteral("--stats") << QStringLiteral("0")
         << QStringLiteral("--timeout") << QString::number(o.seconds + 120);
    return args;
}

void StartPeer(Window& w, const Options& o)
{
    w.peer = std::make_unique<SimPeerProcess>();
    bool started;
    if (w.echo) {
        started = linktest_under_load::StartEchoPeer(*w.peer, w.mode == kUdp, w.peerPort, o.seconds + 180);
    } else if (o.peerNice > 0) {
        started = w.peer->Start(QStringLiteral("nice"),
            QStringList { QStringLiteral("-n"), QString::number(o.peerNice), SimProgram() }
                + PeerArguments(w, o));
    } else {
        started = w.peer->Start(SimProgram(), PeerArguments(w, o));
    }
    if (!started)
        std::fprintf(stderr, "cannot start the simulator of %s\n", qPrintable(w.name));
}

bool WriteProject(const QString& folder, std::vector<Window>& windows)
{
    std::vector<TreeNodeData> nodes;
    nodes.push_back({ nullptr, "1", "scale", folder.toStdString() });
    int id = 1;
    for (Window& w : windows) {
        SaveData r;
        InitSaveData(r);
        r.m_CommuCtrlData.NetWorkMode = w.mode;
        r.m_CommuCtrlData.RemoteIp[0] = 127;
        r.m_CommuCtrlData.RemoteIp[3] = 1;
        r.m_CommuCtrlData.LocalPort = w.mode == kTcpClient ? 0 : w.windowPort;
        r.m_CommuCtrlData.RemotePort = w.peerPort;
        r.m_FrameCtrlData.strFrameId = "123";
        r.m_FrameCtrlData.strFrameData = "11 22 33 44";
        r.m_FrameCtrlData.FramRecvSave = 1;
        const QString path = folder + QLatin1Char('/') + w.name;
        if (!StoreSaveData(path, r))
            return false;
        nodes.push_back({ nullptr, "1-" + std::to_string(id++), w.name.toStdString(), path.toStdString() });
    }
    return SaveProjectFile(folder + QStringLiteral("/scale.bp"), nodes);
}

int Run(const Options& o)
{
    QTemporaryDir temp;
    const QString base = o.work.isEmpty() ? temp.path() : o.work;
    const QString projectFolder = base + QStringLiteral("/scale");
    const QString configFolder = base + QStringLiteral("/config");
    QDir().mkpath(projectFolder);
    QDir().mkpath(configFolder);
    qputenv("XDG_CONFIG_HOME", configFolder.toUtf8());

    // Half the windows TCP (servers and clients in turn), half UDP.
    std::vector<Window> windows(size_t(o.windows));
    PortPicker ports;
    for (int i = 0; i < o.windows; ++i) {
        Window& w = windows[size_t(i)];
        w.name = QStringLiteral("scale_%1.show").arg(i + 1);
        w.mode = i % 2 == 1 ? kUdp : (i / 2) % 2 == 0 ? kTcpServer : kTcpClient;
        if (i == 0 && o.linkTestRate > 0) {
            w.mode = o.linkTestUdp ? kUdp : kTcpClient;
            w.echo = true;
        }
        if (w.mode == kTcpServer)
            w.windowPort = ports.Tcp();
        else if (w.mode == kUdp) {
            w.windowPort = ports.Udp();
            w.peerPort = ports.Udp();
        }
    }
    // The TcpClient windows' servers first: the windows need their ports.
    for (Window& w : windows) {
        if (w.mode == kTcpClient)
            StartPeer(w, o);
    }
    const QRegularExpression portLine(QStringLiteral("PORT (\\d+)"));
    for (Window& w : windows) {
        if (w.mode != kTcpClient)
            continue;
        if (!RunUntil(
                [&] { return portLine.match(QString::fromUtf8(w.peer->Output())).hasMatch(); }, 30000)) {
            std::fprintf(stderr, "simulator of %s did not report its port\n", qPrintable(w.name));
            return 1;
        }
        w.peerPort = uint16_t(portLine.match(QString::fromUtf8(w.peer->Output())).captured(1).toUInt());
    }
    ports.Release(); // the simulators listening above could not take a window's port
    if (!WriteProject(projectFolder, windows)) {
        std::fprintf(stderr, "cannot write the project in %s\n", qPrintable(projectFolder));
        return 1;
    }
    {
        QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
        settings.setValue(CBrelvoApp::ProjectPathKey(), projectFolder + QStringLiteral("/scale.bp"));
    }
    const qint64 rssBeforeKb = ProcStatusKb("VmRSS");

    // Start-up reopens the remembered project: every window opens, then the frame shows.
    MessageBox::setTestMode(true); // a box would block the run; its text is printed instead
    QElapsedTimer clock;
    clock.start();
    CBrelvoApp app;
    if (!app.InitInstance())
        return 1;
    const qint64 initMs = clock.elapsed();
    RunUntil(
        [&] {
            const QList<CChildFrame*> frames = app.OpenFrames();
            return frames.size() == o.windows
                && std::all_of(frames.begin(), frames.end(), [](CChildFrame* f) { return f->isVisible(); });
        },
        60000);
    const qint64 openMs = clock.elapsed();
    const QList<CBrelvoDlg*> dlgs = app.OpenWindows();
    if (dlgs.size() != o.windows) {
        std::fprintf(stderr, "%lld of %d windows open\n", qlonglong(dlgs.size()), o.windows);
        for (const QString& text : MessageBox::shownTexts())
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return 1;
    }
    for (int i = 0; i < o.windows; ++i) {
        windows[size_t(i)].dlg = dlgs[i];
        FrameFilterBar* filter = dlgs[i]->ListPanel()->FilterBar();
        filter->IdentifierEdit()->setText(o.filterIds);
        filter->DataEdit()->setText(o.filterData);
        if (o.byId) {
            TraceViewSettings view = dlgs[i]->Trace()->Settings();
            view.view = TraceViewSettings::View::ById;
            dlgs[i]->Trace()->ApplySettings(view);
        }
        if (!o.dbc.isEmpty())
            dlgs[i]->Databases().SetChoices({ { QFileInfo(o.dbc).absoluteFilePath(), DbcEncoding::kAuto } });
    }
    if (o.signalsView && app.ActiveFrame()) {
        TraceViewSettings view = app.ActiveFrame()->Dlg()->Trace()->Settings();
        view.view = TraceViewSettings::View::Signals;
        app.ActiveFrame()->Dlg()->Trace()->ApplySettings(view);
    }
    PlotPane* activePlot = nullptr;
    std::unique_ptr<PlotPane> sharedPlot;
    if (o.plotSignals > 0 && app.ActiveFrame()) {
        CBrelvoDlg* dlg = app.ActiveFrame()->Dlg();
        for (int k = 0; k < o.plotSignals; ++k)
            dlg->Plots()->SetPlotted(QStringLiteral("Msg100.S%1").arg(k), true);
        activePlot = dlg->Plot();
        std::printf("plot active curves=%d\n", activePlot->CurveCount());
    }
    if (o.sharedPlotWindows > 0) {
        sharedPlot = std::make_unique<PlotPane>();
        const CBrelvoDlg* active = app.ActiveFrame() ? app.ActiveFrame()->Dlg() : nullptr;
        int added = 0;
        for (CBrelvoDlg* dlg : dlgs) {
            if (dlg == active || added == o.sharedPlotWindows)
                continue;
            dlg->Plots()->SetPlotted(QStringLiteral("Msg100.S0"), true);
            sharedPlot->AddSource(dlg->Plots(), QString::fromStdString(dlg->Connection().Name()));
            ++added;
        }
        sharedPlot->resize(1000, 500);
        sharedPlot->show();
        std::printf("plot shared curves=%d\n", sharedPlot->CurveCount());
    }
    const qint64 rssOpenKb = ProcStatusKb("VmRSS");
    // Watched from the open windows on; only generation and settling count in the summary.
    TimerProbe probe;
    probe.Start("open");
    LetTicksRun(300);

    const QString captureFolder = base + QStringLiteral("/capture");
    if (!o.capture.isEmpty()) {
        probe.EnterPhase("capture-start", false);
        QDir().mkpath(captureFolder);
        const QStringList failures = app.MainFrame()->findChild<BatchCommands*>()->CaptureAllInto(
            captureFolder, *FormatFromKey(o.capture.toStdString()));
        for (const QString& failure : failures)
            std::fprintf(stderr, "capture: %s\n", qPrintable(failure));
        if (!failures.isEmpty())
            return 1;
        LetTicksRun(300);
    }
    if (o.bridge) {
        // As the dialog turns it on; each reader opens its window's bus before any frame flows.
        BridgeCommands* bridge = app.MainFrame()->findChild<BridgeCommands*>();
        const QString problem = bridge->Apply(BridgeChoice { true, QStringLiteral("127.0.0.1"), 0 });
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "bridge: %s\n", qPrintable(problem));
            return 1;
        }
        for (Window& w : windows)
            w.reader = std::make_unique<Reader>(bridge->Server().Port(), BridgeBusName(w.name).toStdString());
        if (!RunUntil([&] { return std::all_of(windows.begin(), windows.end(), [](const Window& w) { return w.reader->Ready(); }); }, 30000)) {
            std::fprintf(stderr, "bridge: the readers did not open their buses\n");
            return 1;
        }
    }
    probe.EnterPhase("start", false);

    clock.restart();
    app.MainFrame()->Action(CommandId::StartAll)->trigger();
    const qint64 startAllMs = clock.elapsed();
    int notStarted = 0;
    for (const Window& w : windows)
        notStarted += w.dlg->Connection().Commands().start ? 1 : 0;

    for (Window& w : windows) {
        if (w.mode != kTcpClient)
            StartPeer(w, o);
    }
    // Measured from here: starting the simulators is the benchmark's own work, not the program's.
    const double cpuAtGeneration = CpuSeconds(RUSAGE_SELF);
    probe.GenerationStarted();
    probe.EnterPhase("run", true);

    // The first window's link test starts once the other windows receive, through its test window
    // as a user would start it.
    QObject linkTestContext;
    LinkTestDialog* linkTest = nullptr;
    double linkTestLoad = 0;
    if (o.linkTestRate > 0) {
        QTimer::singleShot(kLinkTestDelayMs, &linkTestContext, [&] {
            CBrelvoDlg* dlg = windows[0].dlg;
            dlg->OpenLinkTest();
            linkTest = dlg->LinkTestWindow();
            linkTest->RateEdit()->setText(QString::number(o.linkTestRate));
            linkTest->AmountCombo()->setCurrentIndex(LinkTestDialog::kBySeconds);
            linkTest->AmountEdit()->setText(QString::number(o.linkTestSeconds));
            linkTestLoad = linktest_under_load::LoadAverage();
            linkTest->StartButton()->click();
        });
    }

    // Run until every simulator has ended, sampling memory on the way.
    QElapsedTimer runClock;
    runClock.start();
    qint64 nextSample = o.rssEverySec > 0 ? o.rssEverySec * 1000 : -1;
    const auto allPeersDone = [&] {
        if (nextSample >= 0 && runClock.elapsed() >= nextSample) {
            qint64 rows = 0;
            for (const Window& w : windows)
                rows += w.dlg->Connection().Rows().Count();
            std::printf("RSS t=%llds rss=%lldkB rows=%lld\n", qlonglong(runClock.elapsed() / 1000),
                qlonglong(ProcStatusKb("VmRSS")), qlonglong(rows));
            std::fflush(stdout);
            nextSample += o.rssEverySec * 1000;
        }
        const bool testDone
            = o.linkTestRate <= 0 || (linkTest && linkTest->HasResult() && !linkTest->IsRunning());
        return testDone && std::all_of(windows.begin(), windows.end(), [](const Window& w) {
            return w.echo || !w.peer->Running();
        });
    };
    const bool peersEnded = RunUntil(allPeersDone, qint64(o.seconds + 180) * 1000);
    const qint64 runMs = runClock.elapsed();
    // Frames still in the socket buffers arrive within a moment: wait until the counts stay put.
    qint64 lastTotal = -1;
    QElapsedTimer settle;
    settle.start();
    probe.EnterPhase("settle", true);
    RunUntil(
        [&] {
            qint64 total = 0;
            for (const Window& w : windows)
                total += w.dlg->Connection().RecvCount();
            if (total != lastTotal) {
                lastTotal = total;
                settle.restart();
            }
            return settle.elapsed() > 1500;
        },
        60000);
    if (o.bridge) {
        // The readers take what waits in their sockets; then every one must have all its window counted.
        RunUntil(
            [&] {
                return std::all_of(windows.begin(), windows.end(), [](const Window& w) {
                    return w.reader->Ended() || qint64(w.reader->Received()) >= w.dlg->Connection().RecvCount();
                });
            },
            30000);
    }
    probe.EnterPhase("stop", false);

    clock.restart();
    app.MainFrame()->Action(CommandId::StopAll)->trigger();
    const qint64 stopAllMs = clock.elapsed();
    LetTicksRun(300);
    for (Window& w : windows) {
        if (w.echo)
            w.peer->Terminate(5000); // a UDP echo has no close that would end it; it prints its summary
    }
    if (!o.capture.isEmpty()) {
        app.MainFrame()->Action(CommandId::StopCaptureAll)->trigger(); // every file ended
        LetTicksRun(300);
    }
    probe.Stop(); // reading the files back is the benchmark's own work
    for (auto [name, pane] : { std::pair { "active", activePlot }, std::pair { "shared", sharedPlot.get() } }) {
        if (!pane)
            continue;
        std::vector<int64_t> passes = pane->TakePassTimes();
        std::sort(passes.begin(), passes.end());
        auto at = [&](double q) { return passes.empty() ? 0.0 : double(passes[size_t(q * double(passes.size() - 1))]) / 1e6; };
        std::printf("plot_pass %s curves=%d passes=%lld p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n", name,
            pane->CurveCount(), qlonglong(passes.size()), at(0.5), at(0.99), at(1.0));
    }
    // Every frame plotted: each curve holds one value per frame its window counted.
    for (const Window& w : windows) {
        for (const PlottedSignals::Curve& c : w.dlg->Plots()->Curves()) {
            if (c.series && c.series->Count() != uint64_t(w.dlg->Connection().RecvCount()))
                std::printf("plot_values MISMATCH %s %s values=%llu counted=%lld\n", w.dlg->Connection().Name().c_str(),
                    qPrintable(c.name), qulonglong(c.series->Count()), qlonglong(w.dlg->Connection().RecvCount()));
        }
    }
    const double cpuAtStop = CpuSeconds(RUSAGE_SELF);
    if (!o.capture.isEmpty()) {
        for (Window& w : windows) {
            const CaptureSession* session = w.dlg->Capture()->Session();
            w.captureWritten = qint64(session->Stats().framesWritten);
            w.captureDropped = qint64(session->Stats().framesDropped);
            w.captureRead = 0;
            for (const std::string& file : session->Files()) {
                const CaptureReadResult read = ReadCaptureFile(file);
                w.captureRead += qint64(read.frames.size());
                if (!read.ok() || read.skipped != 0)
                    std::fprintf(stderr, "capture %s: %s, %llu skipped\n", file.c_str(), read.error.c_str(),
                        qulonglong(read.skipped));
            }
        }
    }

    for (Window& w : windows) {
        w.peer->WaitForEnd(5000);
        w.peerSent = SummaryValue(w.peer->Output(), "sent");
        w.counted = w.dlg->Connection().RecvCount();
        w.sentByWindow = w.dlg->Connection().SendCount();
        w.dlg->Connection().StopLogging(); // writes what the logger still holds
        w.logLines = CountLogLines(projectFolder, w.name);
    }

    std::printf("%-16s %-10s %10s %10s %10s %8s %10s\n", "window", "mode", "peer_sent", "counted", "log_lines",
        "lost", "captured");
    qint64 sent[3] = {}, counted[3] = {}, logged[3] = {};
    for (const Window& w : windows) {
        std::printf("%-16s %-10s %10lld %10lld %10lld %8lld %10lld\n", qPrintable(w.name), ModeText(w.mode),
            qlonglong(w.peerSent), qlonglong(w.counted), qlonglong(w.logLines),
            qlonglong(w.peerSent - w.counted), qlonglong(w.captureRead));
        const int k = w.mode == kUdp ? 2 : 0;
        sent[k] += w.peerSent;
        counted[k] += w.counted;
        logged[k] += w.logLines;
    }
    std::printf("TOTAL tcp sent=%lld counted=%lld log_lines=%lld lost=%lld\n", qlonglong(sent[0]),
        qlonglong(counted[0]), qlonglong(logged[0]), qlonglong(sent[0] - counted[0]));
    std::printf("TOTAL udp sent=%lld counted=%lld log_lines=%lld lost=%lld\n", qlonglong(sent[2]),
        qlonglong(counted[2]), qlonglong(logged[2]), qlonglong(sent[2] - counted[2]));
    if (!o.capture.isEmpty()) {
        // A capture holds exactly the frames its window counted: received, and sent by a link test.
        qint64 written = 0, dropped = 0, read = 0, total = 0, short_ = 0;
        for (const Window& w : windows) {
            written += w.captureWritten;
            dropped += w.captureDropped;
            read += w.captureRead;
            total += w.counted + w.sentByWindow;
            short_ += w.counted + w.sentByWindow - w.captureRead;
        }
        std::printf("TOTAL capture format=%s counted=%lld written=%lld read_back=%lld dropped=%lld "
                    "missing=%lld\n",
            qPrintable(o.capture), qlonglong(total), qlonglong(written), qlonglong(read), qlonglong(dropped),
            qlonglong(short_));
    }
    if (!o.dbc.isEmpty()) {
        // The simulators send one message, whose signals are all in every frame: the most counted
        // signal of a window counts its frames decoded.
        qint64 decoded = 0, total = 0;
        for (const Window& w : windows) {
            uint64_t most = 0;
            for (const SignalEntry& e : w.dlg->Connection().Signals().Entries())
                most = std::max(most, e.count);
            decoded += qint64(most);
            total += w.counted;
        }
        std::printf("TOTAL signals counted=%lld decoded=%lld\n", qlonglong(total), qlonglong(decoded));
    }
    if (o.bridge) {
        // A reader's gaps are frames missing between two it got: on UDP windows the frames the
        // window itself lost, on TCP windows none.
        qint64 total = 0, received = 0, gaps = 0, short_ = 0;
        for (const Window& w : windows) {
            total += w.counted;
            received += qint64(w.reader->Received());
            gaps += w.mode == kUdp ? 0 : qint64(w.reader->OutOfOrder());
            short_ += w.counted - qint64(w.reader->Received());
        }
        std::printf("TOTAL bridge counted=%lld readers_received=%lld missing=%lld tcp_gaps=%lld\n", qlonglong(total),
            qlonglong(received), qlonglong(short_), qlonglong(gaps));
    }
    std::printf("windows=%d rate=%d seconds=%d peer_nice=%d peers_ended=%s run_ms=%lld not_started=%d\n",
        o.windows, o.rate, o.seconds, o.peerNice, peersEnded ? "yes" : "no", qlonglong(runMs), notStarted);
    std::printf("filter ids=\"%s\" data=\"%s\" view=%s dbc=\"%s\" signals_view=%s\n", qPrintable(o.filterIds),
        qPrintable(o.filterData), o.byId ? "by-id" : "list", qPrintable(o.dbc), o.signalsView ? "yes" : "no");
    std::printf("open_ms=%lld (init %lld) start_all_ms=%lld stop_all_ms=%lld\n", qlonglong(openMs),
        qlonglong(initMs), qlonglong(startAllMs), qlonglong(stopAllMs));
    std::printf(
        "timer_worst_late_ms=%lld p99_ms=%lld p50_ms=%lld timer_ticks=%lld ticks_late_over_50ms=%lld\n",
        qlonglong(probe.WorstMs()), qlonglong(probe.Percentile(0.99)), qlonglong(probe.Percentile(0.5)),
        qlonglong(probe.Ticks()), qlonglong(probe.Over50()));
    std::printf("ui_thread_cpu_s=%.2f ui_involuntary_switches=%lld ui_cpu_worst_gap_ms=%.1f "
                "ui_blocked_worst_gap_ms=%.1f loop_passes=%lld "
                "pass_cpu_worst_ms=%.1f (t=%.3fs) passes_cpu_over_20ms=%lld\n",
        probe.CpuMs() / 1000, qlonglong(probe.InvoluntarySwitchCount()), probe.WorstCpuMs(),
        probe.WorstBlockedMs(), qlonglong(probe.Passes()), probe.WorstPassMs(), probe.WorstPassAtS(),
        qlonglong(probe.PassesOver20()));
    for (const TimerProbe::LateTick& t : probe.LateTicks()) {
        std::printf(
            "late_tick phase=%s t=%.3fs monotonic_ms=%lld late_ms=%lld ui_cpu_ms=%.1f ui_runqueue_ms=%.1f "
            "ui_blocked_ms=%.1f\n",
            t.phase, t.sinceGenerationS, qlonglong(t.monotonicMs), qlonglong(t.lateMs), t.threadCpuMs,
            t.runQueueMs, std::max(0.0, double(t.lateMs + 10) - t.threadCpuMs - t.runQueueMs));
    }
    for (const TimerProbe::LongPass& p : probe.LongPasses())
        std::printf("long_pass phase=%s t=%.3fs monotonic_ms=%lld cpu_ms=%.1f\n", p.phase, p.sinceGenerationS,
            qlonglong(p.monotonicMs), p.cpuMs);
    // The whole process's CPU, and its parts: opening the project and starting the links; the run
    // itself (generation, settling, Stop All and the captures' end: what the program does for the
    // frames); and the benchmark's own checks after it (captures read back, log lines counted).
    const double cpuEnd = CpuSeconds(RUSAGE_SELF);
    std::printf("cpu_app_s=%.1f (open %.1f, run %.1f, checks %.1f) cpu_peers_s=%.1f rss_start_kB=%lld "
                "rss_open_kB=%lld rss_end_kB=%lld peak_rss_kB=%lld\n",
        cpuEnd, cpuAtGeneration, cpuAtStop - cpuAtGeneration, cpuEnd - cpuAtStop, CpuSeconds(RUSAGE_CHILDREN),
        qlonglong(rssBeforeKb), qlonglong(rssOpenKb), qlonglong(ProcStatusKb("VmRSS")),
        qlonglong(ProcStatusKb("VmHWM")));
    std::fflush(stdout);

    std::optional<LinkTestParams> linkTestParams;
    if (o.linkTestRate > 0) {
        if (linkTest && linkTest->HasResult()) {
            linktest_under_load::Print("in_app", linkTest->LastTest(), linkTestLoad);
            linkTestParams = linkTest->LastTest().params;
        } else {
            std::printf("linktest in_app finished=no\n");
        }
    }

    app.CloseAllWindows();
    // The same test right after, without the load and without a window.
    if (linkTestParams) {
        const double load = linktest_under_load::LoadAverage();
        const std::optional<LinkTestSnapshot> headless
            = linktest_under_load::RunHeadless(*linkTestParams, o.linkTestUdp);
        if (headless)
            linktest_under_load::Print("headless", *headless, load);
        else
            std::printf("linktest headless finished=no\n");
    }
    std::fflush(stdout);
    app.ExitInstance();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brelvo"));
    QApplication::setOrganizationName(QStringLiteral("Brelvo"));
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption windows(
        QStringLiteral("windows"), QStringLiteral("Windows."), QStringLiteral("n"), QStringLiteral("32"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Frames/s per window."),
        QStringLiteral("n"), QStringLiteral("20000"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Generation time."),
        QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption rssEvery(QStringLiteral("rss-every"), QStringLiteral("Memory sample period, s."),
        QStringLiteral("s"), QStringLiteral("0"));
    const QCommandLineOption work(
        QStringLiteral("work"), QStringLiteral("Keep the project in this folder."), QStringLiteral("dir"));
    const QCommandLineOption peerNice(QStringLiteral("peer-nice"),
        QStringLiteral("Nice value of the simulators."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption filterIds(QStringLiteral("filter"),
        QStringLiteral("Identifiers every window's list shows (ranges, value/mask)."), QStringLiteral("text"));
    const QCommandLineOption filterData(QStringLiteral("filter-data"),
        QStringLiteral("Data bytes every window's list rows must contain."), QStringLiteral("hex"));
    const QCommandLineOption byId(
        QStringLiteral("by-id"), QStringLiteral("Every window shows its per-identifier table."));
        const QCommandLineOption capture(QStringLiteral("capture"),
        QStringLiteral("Every window captures in this format (candump, asc, pcap, csv, python-can-csv)."),
        QStringLiteral("format"));
        const QCommandLineOption linkTestRate(QStringLiteral("linktest"),
            QStringLiteral("The first window runs an echo link test at this rate (frames/s) while the others "
                           "receive; then the same test runs headless."),
            QStringLiteral("rate"));
        const QCommandLineOption linkTestSeconds(QStringLiteral("linktest-seconds"),
            QStringLiteral("Sending time of the link test (default: the run's time less 6 s)."),
            QStringLiteral("s"));
        const QCommandLineOption linkTestUdp(QStringLiteral("linktest-udp"),
            QStringLiteral("The link test runs on a UDP link instead of TCP."));
        const QCommandLineOption dbc(QStringLiteral("dbc"),
            QStringLiteral("Every window decodes its frames with this signal database."), QStringLiteral("file"));
        const QCommandLineOption signalsView(
            QStringLiteral("signals-view"), QStringLiteral("The active window shows its signal view."));
        const QCommandLineOption plot(QStringLiteral("plot"),
            QStringLiteral("The active window plots this many signals of Msg100 (with --dbc)."), QStringLiteral("n"));
        const QCommandLineOption sharedPlotOption(QStringLiteral("shared-plot"),
            QStringLiteral("This many other windows' Msg100.S0 in one shared plot (with --dbc)."), QStringLiteral("m"));
        const QCommandLineOption bridge(QStringLiteral("bridge"),
            QStringLiteral("The socketcand bridge runs, with one raw-socket reader on every window's bus."));
        parser.addOptions({ windows, rate, seconds, rssEvery, work, peerNice, filterIds, filterData, byId,
            capture, linkTestRate, linkTestSeconds, linkTestUdp, dbc, signalsView, bridge, plot, sharedPlotOption });
        parser.process(qapp);

        Options o;
        o.windows = std::max(1, parser.value(windows).toInt());
        o.rate = std::max(1, parser.value(rate).toInt());
        o.seconds = std::max(1, parser.value(seconds).toInt());
        o.rssEverySec = std::max(0, parser.value(rssEvery).toInt());
        o.work = parser.value(work);
        o.peerNice = std::clamp(parser.value(peerNice).toInt(), 0, 19);
        o.filterIds = parser.value(filterIds);
        o.filterData = parser.value(filterData);
        o.byId = parser.isSet(byId);
        o.capture = parser.value(capture);
        o.linkTestRate = std::max(0.0, parser.value(linkTestRate).toDouble());
        o.linkTestSeconds = parser.isSet(linkTestSeconds) ? std::max(1, parser.value(linkTestSeconds).toInt())
                                                          : std::max(1, o.seconds - 6);
        o.linkTestUdp = parser.isSet(linkTestUdp);
        o.dbc = parser.value(dbc);
        o.signalsView = parser.isSet(signalsView);
        o.bridge = parser.isSet(bridge);
        o.plotSignals = std::clamp(parser.value(plot).toInt(), 0, 8);
        o.sharedPlotWindows = std::max(0, parser.value(sharedPlotOption).toInt());
        if (!o.capture.isEmpty() && !FormatFromKey(o.capture.toStdString())) {
            std::fprintf(stderr, "unknown capture format %s\n", qPrintable(o.capture));
            return 2;
    }
    return Run(o);
}
