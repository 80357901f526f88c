// One connection window receiving a high frame rate from the converter simulator over loopback TCP,
// with its frame list shown: counts what the simulator sent against what the window counted, and
// how late a 10 ms timer on the UI thread fires meanwhile (the window's responsiveness).
//
//   bench_gui_window_receive [--rate 20000] [--seconds 10] [--filter "100-1FF"]
//   bench_gui_window_receive --screenshot out.png   (a short exchange, then a picture of the window)
//   bench_gui_window_receive --screenshot out.png --filter 18FF0000/FFFF0000
//                                                   (the list filtered, the newest row's details shown)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QPushButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QLineEdit>

#include "BuildPaths.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameFilterBar.h"
#include "channel/FrameListModel.h"
#include "channel/FrameListPanel.h"

namespace {

// Binding to port 0 lets the system choose an unused loopback port, which is read back before the
// probe closes. Nothing reserves the number afterwards, so the window has to start listening on it
// soon.
uint16_t FreeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const uint16_t port = probe.serverPort();
    probe.close();
    return port;
}

// Keeps the UI thread's events running while it waits, so windows, sockets and timers go on
// working. The predicate is tested before the clock, so a condition that already holds returns
// true whatever the timeout. A predicate that is always false turns the call into a plain timed
// wait.
template <typename Pred>
bool RunUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // The 10 ms cap brings control back to the predicate and the timeout even when frames
        // arrive without pause.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Without waiting for events, the call above returns at once when idle; this sleep keeps
        // the loop from spinning.
        QThread::msleep(1);
    }
    return true;
}

// A window as a TcpServer on a free port, shown, started; the list filtered by identifiers when
// `filter` is not empty.
void OpenServerWindow(CBrelvoDlg& dlg, uint16_t port, const QString& filter)
{
    // A reference, so the settings below go straight into the window's record; they are in place
    // before Initialise and before the start button is clicked.
    SaveData& r = dlg.Record();
    r.m_CommuCtrlData.NetWorkMode = kTcpServer;
    r.m_CommuCtrlData.LocalPort = port;
    r.m_FrameCtrlData.strFrameId = "18ff0102";
    r.m_FrameCtrlData.strFrameData = "11 22 33 44 55 66 77 88 99 aa";
    r.m_FrameCtrlData.FrameType = 1;
    r.m_FrameCtrlData.AutoSendTime = 500;
    dlg.SetName("bench_1.show");
    dlg.Initialise();
    dlg.resize(900, 600);
    dlg.show();
    if (!filter.isEmpty())
        dlg.ListPanel()->FilterBar()->IdentifierEdit()->setText(filter);
    dlg.StartButton()->click();
}

// Finds key=digits on a line holding SUMMARY; the dot does not match a line break, so both must
// share the line. With key "sent", "SUMMARY sent=200000" gives 200000, while the \b keeps
// "unsent=5" from matching. -1 means not found, which stays distinct from a true count of 0.
qint64 SummaryValue(const QString& output, const char* key)
{
    const QRegularExpression re(QStringLiteral("SUMMARY.*\\b%1=(\\d+)").arg(QLatin1String(key)));
    const QRegularExpressionMatch m = re.match(output);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

int Screenshot(const QString& path, const QString& filter)
{
    CBrelvoDlg dlg;
    const uint16_t port = FreeTcpPort();
    OpenServerWindow(dlg, port, filter);
    QProcess sim;
    sim.start(SimProgram(),
              {QStringLiteral("--connect"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--echo"),
               QStringLiteral("--rate"), QStringLiteral("40"), QStringLiteral("--count"), QStringLiteral("24"),
               QStringLiteral("--id"), QStringLiteral("7FF"), QStringLiteral("--len"), QStringLiteral("6"),
               QStringLiteral("--stats"), QStringLiteral("0"), QStringLiteral("--timeout"), QStringLiteral("20")});
    if (!RunUntil([&] { return dlg.SendButton()->isEnabled(); }, 10000)) {
        std::fprintf(stderr, "the simulator did not connect\n");
        return 1;
    }
    // Three sends 150 ms apart take about 0.45 s, within the 0.6 s that 24 frames at 40 per second
    // need, so both directions mix in the list.
    for (int i = 0; i < 3; ++i) {
        dlg.SendButton()->click();
        RunUntil([] { return false; }, 150);
    }
    // The result is not checked: after 10 s the picture is taken with whatever has arrived.
    RunUntil([&] { return dlg.Connection().RecvCount() >= 30; }, 10000);
    RunUntil([] { return false; }, 200);  // the list's refresh tick
    FrameListModel* model = dlg.FrameModel();
    // An empty model would make the row index -1, hence the row count test.
    if (!filter.isEmpty() && model->rowCount() > 0)
        dlg.FrameList()->setCurrentIndex(model->index(model->rowCount() - 1, 0));
    // Lets the events caused by the selection run before the window is grabbed.
    RunUntil([] { return false; }, 50);
    const QPixmap picture = dlg.grab();
    sim.terminate();
    sim.waitForFinished(3000);
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("wrote %s (%dx%d), %d rows listed\n", qPrintable(path), picture.width(), picture.height(),
                dlg.Connection().Rows().Count());
    return 0;
}

// Returns 0 when the window counted exactly what the simulator reports as sent, 1 when there was
// no connection or no summary, and 2 when the counts differ.
int Receive(int rate, int seconds, const QString& filter)
{
    CBrelvoDlg dlg;
    const uint16_t port = FreeTcpPort();
    OpenServerWindow(dlg, port, filter);

    // Latency probe: how late does a 10 ms timer fire while frames pour in?
    std::vector<qint64> lateUs;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    bool measuring = false;
    QTimer probe;
    // Qt's default coarse timer may itself be off by about 5% of the interval, which would blur
    // the lateness measured here.
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed() / 1000;
        // The first tick has no predecessor and only sets lastTick. After that, ticks at 50000 and
        // 63500 us record 3500 us; a gap of 9800 us would give -200 and is stored as 0.
        if (measuring)
            lateUs.push_back(std::max<qint64>(0, now - lastTick - 10000));
        // Each tick is measured from the one before, not from a fixed schedule, so one long stall
        // is not counted again in later ticks.
        lastTick = now;
        measuring = true;
    });
    probe.start();

    QProcess sim;
    // Merged so that the summary search and the error message below see both output streams.
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(SimProgram(),
              {QStringLiteral("--connect"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--rate"),
               QString::number(rate), QStringLiteral("--duration"), QString::number(seconds),
               QStringLiteral("--stats"), QStringLiteral("0"), QStringLiteral("--timeout"),
               QString::number(seconds + 30)});
    if (!RunUntil([&] { return dlg.SendButton()->isEnabled(); }, 10000)) {
        std::fprintf(stderr, "the simulator did not connect\n");
        return 1;
    }
    QElapsedTimer run;
    run.start();
    // Waits for the process to exit so that readAll returns its whole output. The limit lies 10 s
    // beyond the timeout given to the simulator: for a 10 s run, 50 s against 40 s.
    RunUntil([&] { return sim.state() == QProcess::NotRunning; }, (seconds + 40) * 1000);
    const QString output = QString::fromUtf8(sim.readAll());
    const qint64 sent = SummaryValue(output, "sent");
    if (sent < 0) {
        std::fprintf(stderr, "no summary from the simulator:\n%s\n", qPrintable(output));
        return 1;
    }
    // Whatever is still in flight arrives within moments.
    RunUntil([&] { return dlg.Connection().RecvCount() >= sent; }, 5000);
    const double elapsed = run.elapsed() / 1000.0;
    probe.stop();

    std::sort(lateUs.begin(), lateUs.end());
    // Needs the sorted samples and rounds the index down: with 1000 samples, 0.99 * 999 = 989.01
    // picks index 989, and 1.0 picks the last. The empty test also keeps size() - 1 from wrapping
    // around. Microseconds become milliseconds.
    const auto pct = [&](double p) {
        return lateUs.empty() ? 0.0 : lateUs[size_t(p * double(lateUs.size() - 1))] / 1000.0;
    };
    const qint64 received = dlg.Connection().RecvCount();
    std::printf("rate asked           %d frames/s for %d s\n", rate, seconds);
    std::printf("frames sent by peer  %lld\n", static_cast<long long>(sent));
    std::printf("frames received      %lld (lost %lld)\n", static_cast<long long>(received),
                static_cast<long long>(sent - received));
    std::printf("rows in the list     %d (row counter %d), %d shown\n", dlg.Connection().Rows().Count(),
                dlg.Connection().RowCount(), dlg.FrameModel()->rowCount());
    std::printf("receive time         %.2f s (%.0f frames/s)\n", elapsed, received / elapsed);
    std::printf("10 ms timer lateness median %.2f ms, p99 %.2f ms, worst %.2f ms over %zu ticks\n", pct(0.5),
                pct(0.99), pct(1.0), lateUs.size());
    return received == sent ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication is constructed, which is when Qt picks its platform plugin.
    // A variable set to nothing counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Connection window receiving from brelvo-sim."));
    parser.addHelpOption();
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Frames per second (default 20000)."),
                                  QStringLiteral("n"), QStringLiteral("20000"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Run time (default 10)."),
                                     QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption shot(QStringLiteral("screenshot"),
                                  QStringLiteral("Instead of measuring, save a picture of the window."),
                                  QStringLiteral("png"));
    const QCommandLineOption filter(QStringLiteral("filter"),
                                    QStringLiteral("Identifiers the list shows (ranges, value/mask)."),
                                    QStringLiteral("text"));
    parser.addOptions({rate, seconds, shot, filter});
    // Prints the help or an unknown option error and exits by itself, so the code below sees only
    // valid option names.
    parser.process(app);
    if (parser.isSet(shot))
        return Screenshot(parser.value(shot), parser.value(filter));
    return Receive(parser.value(rate).toInt(), parser.value(seconds).toInt(), parser.value(filter));
}
