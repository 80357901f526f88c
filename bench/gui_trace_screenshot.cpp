// Saves a picture of the main window with a project of three UDP windows fed by brelvo-sim
// generators: the first shows its per-identifier table, the status pane shows every window's
// receive rate and bus load (amber and red where the chosen bit rate is nearly or over-used).
//
//   bench_gui_trace_screenshot out.png   (runs on the offscreen platform unless told otherwise)
//   bench_gui_trace_screenshot out.png --list-filter "18FF0000/FFFF0000, 7FF"
//     the first window shows its frame list instead, filtered by these identifiers (the filter
//     comes from the sidecar like the other settings), with the newest shown frame's details.
//   bench_gui_trace_screenshot out.png --lang en   (interface language zh or en, zh when not given)
//   bench_gui_trace_screenshot out.png --list-still 5000
//     the first window shows its frame list, fed at this rate; once more than its 10000 rows have
//     arrived, following stops with three rows about 1500 frames behind the newest selected at the
//     top, and six pictures follow 350 ms apart (out-1.png ... out-6.png) while frames arrive.
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QThread>
#include <QUdpSocket>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "BuildPaths.h"
#include "DemoScreenshot.h"
#include "app/CBrelvoApp.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameListModel.h"
#include "channel/FrameListPanel.h"
#include "panes/CMainFrame.h"
#include "persist/ProjectFile.h"
#include "persist/ProjectSidecar.h"
#include "persist/WindowFile.h"
#include "trace/FilterSettings.h"

#include "EventLoopWait.h"

namespace {

struct Stream {
    const char* id;
    bool extended;
    int length;
    int rate;
};

struct Window {
    int bitRate;
    const char* view;
    std::vector<Stream> streams;
};

} // namespace

int main(int argc, char** argv)
{
    ScreenshotHome home;
    QApplication qapp(argc, argv);
    QString listFilter;
    int stillRate = 0;
    QString language = QStringLiteral("zh");
    bool usage = argc < 2 || argc % 2 != 0;
    for (int i = 2; !usage && i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        if (option == "--list-filter")
            listFilter = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--list-still")
            stillRate = QByteArray(argv[i + 1]).toInt();
        else if (option == "--lang")
            language = QString::fromLocal8Bit(argv[i + 1]);
        else
            usage = true;
    }
    if (usage || (language != QLatin1String("zh") && language != QLatin1String("en"))) {
        std::fprintf(stderr, "usage: %s out.png [--list-filter IDENTIFIERS | --list-still RATE] [--lang zh|en]\n",
            argv[0]);
        return 2;
    }

    std::vector<Window> windows = {
        { 250000, "byId",
            { { "100", false, 8, 600 }, { "18FF0102", true, 8, 500 }, { "7FF", false, 4, 200 },
                { "C0", false, 2, 200 } } },
        { 125000, "list", { { "321", false, 8, 720 } } },
        { 250000, "list", { { "18DAF110", true, 8, 3500 } } },
    };
    if (stillRate > 0)
        windows[0] = { 500000, "list", { { "100", false, 8, stillRate } } };

    // The project: one UDP window per entry, and its sidecar with the bit rates and views.
    const QString folder = home.filePath(QStringLiteral("demo"));
    QDir().mkpath(folder);
    const std::vector<TreeNodeData> nodes = DemoProjectNodes(folder, int(windows.size()));
    ProjectSidecar sidecar;
    std::vector<uint16_t> ports;
    for (size_t i = 0; i < windows.size(); ++i) {
        const TreeNodeData& node = nodes[i + 1];
        SaveData record;
        InitSaveData(record);
        CommuCtrlData& c = record.m_CommuCtrlData;
        c.NetWorkMode = kUdp;
        ports.push_back(FreeUdpPort());
        c.LocalPort = ports.back();
        c.RemoteIp[0] = 127;
        c.RemoteIp[3] = 1;
        c.RemotePort = 9;
        record.m_FrameCtrlData.strFrameId = "00000123";
        record.m_FrameCtrlData.strFrameData = "01 02 03 04";
        StoreSaveData(QString::fromStdString(node.m_strPath), record);
        QJsonObject settings;
        settings.insert(QStringLiteral("busBitRate"), windows[i].bitRate);
        settings.insert(QStringLiteral("view"), QString::fromLatin1(windows[i].view));
        if (i == 0 && !listFilter.isEmpty()) {
            settings.insert(QStringLiteral("view"), QStringLiteral("list"));
            FilterTexts filter;
            filter.identifiers = listFilter;
            WriteFilterTexts(filter, settings);
        }
        sidecar.SetWindow(QString::fromStdString(node.m_strValue), settings);
    }
    const QString project = folder + QStringLiteral("/demo.bp");
    SaveProjectFile(project, nodes);
    sidecar.Save(project);
    QSettings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"))
        .setValue(CBrelvoApp::ProjectPathKey(), project);

    CBrelvoApp app;
    app.SetInterfaceLanguage(language);
    if (!app.InitInstance())
        return 1;
    app.MainFrame()->resize(1500, 900);
    const QList<CBrelvoDlg*> dlgs = app.OpenWindows();
    for (CBrelvoDlg* dlg : dlgs)
        dlg->StartButton()->click();

    std::vector<std::unique_ptr<QProcess>> sims;
    for (size_t i = 0; i < windows.size(); ++i) {
        for (const Stream& s : windows[i].streams) {
            auto sim = std::make_unique<QProcess>();
            QStringList args = { QStringLiteral("--udp"), QStringLiteral("0"), QStringLiteral("--to"),
                QStringLiteral("127.0.0.1:%1").arg(ports[i]), QStringLiteral("--rate"),
                QString::number(s.rate), QStringLiteral("--id"), QString::fromLatin1(s.id),
                QStringLiteral("--len"), QString::number(s.length), QStringLiteral("--stats"),
                QStringLiteral("0"), QStringLiteral("--timeout"), QStringLiteral("30") };
            if (s.extended)
                args << QStringLiteral("--extended");
            sim->start(SimProgram(), args);
            sims.push_back(std::move(sim));
        }
    }
    // The first window, with its table, in front; two rate windows closed.
    app.OpenFrames().first()->showMaximized();
    Wait(3500);
    if (!listFilter.isEmpty()) {
        // The newest row the filter shows, selected and kept in sight (following stops): its
        // details fill the pane below the list.
        FrameListModel* model = dlgs.first()->FrameModel();
        dlgs.first()->ListPanel()->FollowCheck()->setChecked(false);
        const int row = model->rowCount() - 1;
        if (row >= 0) {
            dlgs.first()->FrameList()->selectRow(row);
            dlgs.first()->FrameList()->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtBottom);
        }
        Wait(300);
    }
    std::vector<std::pair<QString, QPixmap>> pictures;
    if (stillRate > 0) {
        CBrelvoDlg* dlg = dlgs.first();
        QElapsedTimer waited;
        waited.start();
        while (dlg->Connection().RowCount() < 15000 && waited.elapsed() < 30000)
            Wait(50);
        dlg->ListPanel()->FollowCheck()->setChecked(false);
        QTableView* list = dlg->FrameList();
        const int row = std::max(0, dlg->Connection().Rows().Count() - 1500);
        list->scrollTo(dlg->FrameModel()->index(row, 0), QAbstractItemView::PositionAtTop);
        list->selectionModel()->select(QItemSelection(dlg->FrameModel()->index(row + 2, 0),
                                           dlg->FrameModel()->index(row + 4, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->selectionModel()->setCurrentIndex(dlg->FrameModel()->index(row + 4, 0), QItemSelectionModel::NoUpdate);
        const QString out = QString::fromLocal8Bit(argv[1]);
        const QString stem = out.endsWith(QLatin1String(".png")) ? out.chopped(4) : out;
        for (int shot = 1; shot <= 6; ++shot) {
            Wait(350);
            pictures.emplace_back(stem + QStringLiteral("-%1.png").arg(shot), app.MainFrame()->grab());
        }
    } else {
        pictures.emplace_back(QString::fromLocal8Bit(argv[1]), app.MainFrame()->grab());
    }
    for (auto& sim : sims) {
        sim->terminate();
        sim->waitForFinished(3000);
    }
    bool saved = true;
    for (const auto& [path, picture] : pictures) {
        const bool ok = picture.save(path);
        std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "cannot write", qPrintable(path), picture.width(),
            picture.height());
        saved = saved && ok;
    }
    app.ExitInstance();
    return saved ? 0 : 1;
}
