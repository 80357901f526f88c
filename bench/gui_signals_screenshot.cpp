// Saves a picture of the main window with a project of two UDP windows decoding brelvo-sim's
// numbered frames with the example database docs/examples/demo.dbc (kept in the project folder,
// so the sidecar names it relative to it): on the left the frame list with the "报文" column and
// a selected frame's signals beside its details, on the right the "信号" view of the other window.
//
//   bench_gui_signals_screenshot out.png [--lang zh|en]   (offscreen unless told otherwise)
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QUdpSocket>
#include <cstdio>
#include <memory>
#include <vector>

#include "BuildPaths.h"
#include "app/CBrelvoApp.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameListModel.h"
#include "channel/FrameListPanel.h"
#include "channel/TraceView.h"
#include "panes/CMainFrame.h"
#include "panes/CTabGroupArea.h"
#include "persist/ProjectFile.h"
#include "persist/ProjectSidecar.h"
#include "persist/WindowFile.h"
#include "signals/DatabaseSettings.h"
#include "signals/SignalListModel.h"
#include "signals/SignalView.h"
#include "trace/TraceViewSettings.h"

#include "DemoScreenshot.h"
#include "EventLoopWait.h"

namespace {

struct Stream {
    const char* id;
    bool extended;
    int rate;
};
// The identifiers the example database describes, at their own rates.
const Stream kStreams[] = { { "100", false, 100 }, { "200", false, 50 }, { "300", false, 200 },
    { "0CF00400", true, 100 } };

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
    const std::vector<TreeNodeData> nodes = DemoProjectNodes(folder, 2);
    ProjectSidecar sidecar;
    std::vector<uint16_t> ports;
    const char* const views[] = { "list", "signals" };
    for (int i = 0; i < 2; ++i) {
        const TreeNodeData& node = nodes[size_t(i) + 1];
        SaveData record;
        InitSaveData(record);
        CommuCtrlData& c = record.m_CommuCtrlData;
        c.NetWorkMode = kUdp;
        ports.push_back(FreeUdpPort());
        c.LocalPort = ports.back();
        c.RemoteIp[0] = 127;
        c.RemoteIp[3] = 1;
        c.RemotePort = 9;
        record.m_FrameCtrlData.strFrameId = "00000100";
        record.m_FrameCtrlData.strFrameData = "00 00 00 7D 00 5A 80 32";
        StoreSaveData(QString::fromStdString(node.m_strPath), record);
        QJsonObject settings;
        settings.insert(QStringLiteral("busBitRate"), 500000);
        settings.insert(QStringLiteral("view"), QString::fromLatin1(views[i]));
        WriteDatabaseChoices({ { dbc, DbcEncoding::kAuto } }, settings, folder);
        sidecar.SetWindow(QString::fromStdString(node.m_strValue), settings);
    }
    const QString project = folder + QStringLiteral("/demo.bp");
    SaveProjectFile(project, nodes);
    sidecar.Save(project);
    QSettings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo")).setValue(CBrelvoApp::ProjectPathKey(), project);

    CBrelvoApp app;
    app.SetInterfaceLanguage(language);
    if (!app.InitInstance())
        return 1;
    app.MainFrame()->resize(2300, 1300);
    const QList<CBrelvoDlg*> dlgs = app.OpenWindows();
    if (dlgs.size() != 2)
        return 1;
    for (CBrelvoDlg* dlg : dlgs)
        dlg->StartButton()->click();

    std::vector<std::unique_ptr<QProcess>> sims;
    for (size_t i = 0; i < ports.size(); ++i) {
        for (const Stream& s : kStreams) {
            auto sim = std::make_unique<QProcess>();
            QStringList args = { QStringLiteral("--udp"), QStringLiteral("0"), QStringLiteral("--to"),
                QStringLiteral("127.0.0.1:%1").arg(ports[i]), QStringLiteral("--rate"), QString::number(s.rate),
                QStringLiteral("--id"), QString::fromLatin1(s.id), QStringLiteral("--stats"), QStringLiteral("0"),
                QStringLiteral("--timeout"), QStringLiteral("30") };
            if (s.extended)
                args << QStringLiteral("--extended");
            sim->start(SimProgram(), args);
            sims.push_back(std::move(sim));
        }
    }
    // The second window in a group of its own beside the first.
    CTabGroupArea* groups = app.MainFrame()->TabGroups();
    groups->SetActiveSubWindow(app.OpenFrames().at(1));
    groups->NewGroup(true);
    for (CChildFrame* frame : app.OpenFrames())
        frame->showMaximized();
    Wait(4000);

    // Left: the newest EngineData frame of a warm engine (coolant near 90 degrees: byte 5 is the
    // sequence number + 5), selected and kept in sight, its signals beside its details in a pane
    // tall enough for all of them.
    CBrelvoDlg* list = dlgs.at(0);
    list->ListPanel()->FollowCheck()->setChecked(false);
    FrameListModel* model = list->FrameModel();
    int chosen = -1;
    CanFrame frame;
    for (int row = model->rowCount() - 1; row >= 0 && chosen < 0; --row) {
        if (model->FrameAtRow(row, frame) && IdentifierOf(frame) == 0x100 && !frame.bExtended && frame.byData[5] >= 125
            && frame.byData[5] <= 135)
            chosen = row;
    }
    if (auto* split = list->ListPanel()->findChild<QSplitter*>()) {
        const int total = split->sizes().value(0) + split->sizes().value(1);
        split->setSizes({ total - 210, 210 });
    }
    Wait(100);
    if (chosen >= 0) {
        list->FrameList()->selectRow(chosen);
        list->FrameList()->scrollTo(model->index(chosen, 0), QAbstractItemView::PositionAtCenter);
    }
    // Right: the signals, grouped by message.
    dlgs.at(1)->Trace()->Signals()->Table()->sortByColumn(SignalListModel::kMessage, Qt::AscendingOrder);
    Wait(600);

    const QPixmap picture = app.MainFrame()->grab();
    for (auto& sim : sims) {
        sim->terminate();
        sim->waitForFinished(3000);
    }
    const bool ok = picture.save(QString::fromLocal8Bit(argv[1]));
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "cannot write", argv[1], picture.width(), picture.height());
    app.ExitInstance();
    return ok ? 0 : 1;
}
