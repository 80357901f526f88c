// Saves a picture of the main window with one connection window running its send list in
// sequence mode against brelvo-sim, which echoes every frame back and sends a frame of its own
// now and then: the running row highlighted, the sent column counting, a bad cell in red, and the
// sent and echoed frames in the list below.
//
//   bench_gui_sendlist_screenshot out.png   (runs on the offscreen platform unless told otherwise)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QUdpSocket>
#include <cstdio>

#include "BuildPaths.h"
#include "DemoScreenshot.h"
#include "app/CBrelvoApp.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "channel/SendListPanel.h"
#include "panes/CMainFrame.h"
#include "persist/ProjectFile.h"
#include "persist/ProjectSidecar.h"
#include "persist/WindowFile.h"
#include "sendlist/SendListJson.h"

#include "EventLoopWait.h"

namespace {

SendListRow Row(const char* name, const char* id, bool extended, const char* data, int period, int count,
                bool enabled = true)
{
    SendListRow r;
    r.name = QString::fromUtf8(name);
    r.idText = QString::fromLatin1(id);
    r.extended = extended;
    r.dataText = QString::fromLatin1(data);
    r.periodText = QString::number(period);
    r.countText = QString::number(count);
    r.enabled = enabled;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    ScreenshotHome home;
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
        return 2;
    }

    const QString folder = home.filePath(QStringLiteral("demo"));
    QDir().mkpath(folder);
    const std::vector<TreeNodeData> nodes = DemoProjectNodes(folder, 1);
    const uint16_t windowPort = FreeUdpPort();
    const uint16_t simPort = FreeUdpPort();
    SaveData record;
    InitSaveData(record);
    CommuCtrlData& c = record.m_CommuCtrlData;
    c.NetWorkMode = kUdp;
    c.LocalPort = windowPort;
    c.RemoteIp[0] = 127;
    c.RemoteIp[3] = 1;
    c.RemotePort = simPort;
    record.m_FrameCtrlData.strFrameId = "00000123";
    record.m_FrameCtrlData.strFrameData = "01 02 03 04";
    StoreSaveData(QString::fromStdString(nodes[1].m_strPath), record);

    // The list as the project keeps it: wake-up, configuration, then cyclic traffic, looped.
    SendList list;
    list.sequence = true;
    list.loops = 0;
    list.rows = {
        Row("唤醒", "0000060A", false, "01 00 00 00 00 00 00 00", 10, 3),
        Row("配置", "00000611", false, "22 F1 90 00 00 00 00 00", 20, 2),
        Row("发动机转速", "0CF00400", true, "F0 FF 7D 10 27 FF FF FF", 50, 20),
        Row("车速", "18FEF100", true, "FF 00 32 00 00 00 00 00", 100, 10),
        Row("诊断请求", "7DF", false, "02 01 0C", 0, 1, false),
        Row("待修改", "12G4", false, "01 02", 100, 1),
    };
    ProjectSidecar sidecar;
    QJsonObject settings;
    SendListToJson(list, settings);
    sidecar.SetWindow(QStringLiteral("demo_1.show"), settings);
    const QString project = folder + QStringLiteral("/demo.bp");
    SaveProjectFile(project, nodes);
    sidecar.Save(project);
    QSettings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo")).setValue(CBrelvoApp::ProjectPathKey(), project);

    QProcess sim;
    sim.start(SimProgram(),
              {QStringLiteral("--udp"), QString::number(simPort), QStringLiteral("--to"),
               QStringLiteral("127.0.0.1:%1").arg(windowPort), QStringLiteral("--echo"), QStringLiteral("--rate"),
               QStringLiteral("4"), QStringLiteral("--id"), QStringLiteral("18FF0102"), QStringLiteral("--extended"),
               QStringLiteral("--stats"), QStringLiteral("0"), QStringLiteral("--timeout"), QStringLiteral("30")});
    sim.waitForStarted(3000);

    CBrelvoApp app;
    if (!app.InitInstance())
        return 1;
    app.MainFrame()->resize(1500, 1000);
    CBrelvoDlg* dlg = app.OpenWindows().first();
    app.OpenFrames().first()->showMaximized();
    for (QSplitter* split : dlg->findChildren<QSplitter*>()) {
        if (split->indexOf(dlg->SendList()) >= 0)
            split->setSizes({180, 600});
        else
            split->setSizes({600, 60});  // the frame list before its details
    }
    dlg->StartButton()->click();
    Wait(300);
    dlg->SendList()->StartButton()->click();
    Wait(2600);
    const QPixmap picture = app.MainFrame()->grab();
    sim.terminate();
    sim.waitForFinished(3000);
    const bool saved = picture.save(QString::fromLocal8Bit(argv[1]));
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "cannot write", argv[1], picture.width(), picture.height());
    app.ExitInstance();
    return saved ? 0 : 1;
}
