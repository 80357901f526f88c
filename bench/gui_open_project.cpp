// Opening a project of 200 connection windows: from start-up (the project remembered in the
// profile) until every window is shown as a tab, and reopening it while all 200 are open (which
// first closes them). The budget is 3 s to all windows shown. BRELVO_BENCH_WINDOWS sets another
// number of windows, e.g. a few for a run under valgrind --tool=callgrind.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "app/CBrelvoApp.h"
#include "app/MessageBox.h"
#include "panes/CMainFrame.h"
#include "panes/CTabGroupArea.h"
#include "persist/ProjectFile.h"
#include "persist/SaveData.h"
#include "persist/WindowFile.h"

namespace {
const int kWindows = [] {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("BRELVO_BENCH_WINDOWS", &ok);
    return ok && n > 0 ? n : 200;
}();

QTemporaryDir& Workspace()
{
    static QTemporaryDir dir;
    return dir;
}

QString MakeProject()
{
    const QString folder = Workspace().filePath(QStringLiteral("big"));
    QDir().mkpath(folder);
    std::vector<TreeNodeData> nodes;
    TreeNodeData root;
    root.m_strName = "1";
    root.m_strValue = "big";
    root.m_strPath = folder.toStdString();
    nodes.push_back(root);
    for (int i = 1; i <= kWindows; ++i) {
        TreeNodeData node;
        node.m_strName = "1-" + std::to_string(i);
        node.m_strValue = "big_" + std::to_string(i) + ".show";
        node.m_strPath = folder.toStdString() + "/" + node.m_strValue;
        SaveData record;
        InitSaveData(record);
        record.m_CommuCtrlData.LocalPort = static_cast<uint16_t>(20000 + i);
        StoreSaveData(QString::fromStdString(node.m_strPath), record);
        nodes.push_back(node);
    }
    const QString path = folder + QStringLiteral("/big.bp");
    SaveProjectFile(path, nodes);
    return path;
}

// Every window is in the tab area and the frame has painted once with the last one on top.
bool AllShown(CBrelvoApp& app)
{
    const QList<QMdiSubWindow*> windows = app.MainFrame()->TabGroups()->SubWindowList();
    return windows.size() == kWindows && app.MainFrame()->isVisible() && windows.last()->isVisible();
}

void DrainEvents(CBrelvoApp& app)
{
    QElapsedTimer limit;
    limit.start();
    while (!AllShown(app) && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Let the pending layout and paint events run, as the user would see them.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void BM_StartWithProject(benchmark::State& state)
{
    const QString path = MakeProject();
    for (auto _ : state) {
        {
            QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
            settings.setValue(CBrelvoApp::ProjectPathKey(), path);
        }
        QElapsedTimer timer;
        timer.start();
        auto app = std::make_unique<CBrelvoApp>();
        app->InitInstance();
        DrainEvents(*app);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!AllShown(*app))
            state.SkipWithError("not every window was shown");
        state.PauseTiming();
        app->ExitInstance();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["windows"] = kWindows;
}
BENCHMARK(BM_StartWithProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReopenProject(benchmark::State& state)
{
    const QString path = MakeProject();
    {
        QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
        settings.setValue(CBrelvoApp::ProjectPathKey(), path);
    }
    CBrelvoApp app;
    app.InitInstance();
    DrainEvents(app);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        app.OpenProjectFile(path);
        DrainEvents(app);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!AllShown(app))
            state.SkipWithError("not every window was shown");
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    app.ExitInstance();
    state.counters["windows"] = kWindows;
}
BENCHMARK(BM_ReopenProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The profile of this run lives in the temporary workspace, never in the user's.
    qputenv("XDG_CONFIG_HOME", Workspace().filePath(QStringLiteral("config")).toUtf8());
    QApplication qapp(argc, argv);
    MessageBox::setTestMode(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
