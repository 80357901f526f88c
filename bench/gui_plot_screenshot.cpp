// Saves a picture of a connection window plotting four signals of brelvo-sim's numbered frames,
// decoded with the example database docs/examples/demo.dbc, as they come: the 信号 view with the
// plotted signals checked above the plot pane (the last 10 s; the gear and the clutch, which have
// value texts, as steps; a cursor line with every curve's value).
//
//   bench_gui_plot_screenshot out.png [--lang zh|en]   (offscreen unless told otherwise)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <cstdio>
#include <memory>
#include <vector>

#include "BuildPaths.h"
#include "app/CBrelvoApp.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CConnection.h"
#include "channel/TraceView.h"
#include "panes/CMainFrame.h"
#include "persist/ProjectFile.h"
#include "persist/ProjectSidecar.h"
#include "persist/WindowFile.h"
#include "plot/PlotPane.h"
#include "signals/DatabaseSettings.h"
#include "signals/PlottedSignals.h"
#include "signals/SignalListModel.h"
#include "signals/SignalView.h"

#include "DemoScreenshot.h"
#include "EventLoopWait.h"

namespace {

struct Stream {
    const char* id;
    int rate;
};
// The engine at 100 frames/s, the gearbox slowly enough that its gear changes can be seen.
const Stream kStreams[] = { { "100", 100 }, { "200", 2 } };

} // namespace

int main(int argc, char** argv)
{
    ScreenshotHome home;
    QApplication qapp(argc, argv);
    QString language;
    if (!ReadScreenshotArguments(argc, argv, &language))
        return 2;

    const QString folder = home.filePath(QStringLiteral("demo"));
    const QString dbc = CopyExampleDatabase(folder);
    if (dbc.isEmpty())
        return 1;
    const std::vector<TreeNodeData> nodes = DemoProjectNodes(folder, 1);
    const TreeNodeData& node = nodes[1];
    SaveData record;
    InitSaveData(record);
    CommuCtrlData& c = record.m_CommuCtrlData;
    c.NetWorkMode = kUdp;
    const uint16_t port = FreeUdpPort();
    c.LocalPort = port;
    c.RemoteIp[0] = 127;
    c.RemoteIp[3] = 1;
    c.RemotePort = 9;
    StoreSaveData(QString::fromStdString(node.m_strPath), record);
    QJsonObject settings;
    settings.insert(QStringLiteral("busBitRate"), 500000);
    settings.insert(QStringLiteral("view"), QStringLiteral("signals"));
    WriteDatabaseChoices({ { dbc, DbcEncoding::kAuto } }, settings, folder);
    PlottedSignals::WriteNames({ QStringLiteral("EngineData.EngineSpeed"), QStringLiteral("TransmissionStatus.VehicleSpeed"),
                                   QStringLiteral("TransmissionStatus.Gear"), QStringLiteral("TransmissionStatus.ClutchClosed") },
        settings);
    ProjectSidecar sidecar;
    sidecar.SetWindow(QString::fromStdString(node.m_strValue), settings);
    const QString project = folder + QStringLiteral("/demo.bp");
    SaveProjectFile(project, nodes);
    sidecar.Save(project);
    QSettings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo")).setValue(CBrelvoApp::ProjectPathKey(), project);

    CBrelvoApp app;
    app.SetInterfaceLanguage(language);
    if (!app.InitInstance())
        return 1;
    app.MainFrame()->resize(1800, 1250);
    const QList<CBrelvoDlg*> dlgs = app.OpenWindows();
    if (dlgs.size() != 1)
        return 1;
    CBrelvoDlg* dlg = dlgs.at(0);
    dlg->StartButton()->click();
    std::vector<std::unique_ptr<QProcess>> sims;
    for (const Stream& s : kStreams) {
        auto sim = std::make_unique<QProcess>();
        sim->start(SimProgram(),
            { QStringLiteral("--udp"), QStringLiteral("0"), QStringLiteral("--to"), QStringLiteral("127.0.0.1:%1").arg(port),
                QStringLiteral("--rate"), QString::number(s.rate), QStringLiteral("--id"), QString::fromLatin1(s.id),
                QStringLiteral("--stats"), QStringLiteral("0"), QStringLiteral("--timeout"), QStringLiteral("40") });
        sims.push_back(std::move(sim));
    }
    for (CChildFrame* frame : app.OpenFrames())
        frame->showMaximized();
    // The signals grouped by message, the plot given most of the height once the window is laid out.
    dlg->Trace()->Signals()->Table()->sortByColumn(SignalListModel::kMessage, Qt::AscendingOrder);
    Wait(500);
    if (auto* split = qobject_cast<QSplitter*>(dlg->Plot()->parentWidget())) {
        const QList<int> sizes = split->sizes();
        const int total = sizes.value(0) + sizes.value(1) + sizes.value(2);
        split->setSizes({ 0, 260, total - 260 });
    }
    // Long enough for the last 10 s to fill.
    Wait(12000);
    PlotPane* plot = dlg->Plot();
    plot->SetCursorTime(plot->ViewEndUs() - 3'000'000);
    Wait(300);

    const QPixmap picture = app.MainFrame()->grab();
    for (auto& sim : sims) {
        sim->terminate();
        sim->waitForFinished(3000);
    }
    const bool ok = picture.save(QString::fromLocal8Bit(argv[1]));
    std::printf("%s %s (%dx%d), %d curves\n", ok ? "wrote" : "cannot write", argv[1], picture.width(), picture.height(),
        plot->CurveCount());
    app.ExitInstance();
    return ok ? 0 : 1;
}
