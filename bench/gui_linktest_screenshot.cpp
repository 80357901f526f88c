// Saves a picture of a finished link test: a connection window, TCP client of brelvo-sim, which
// echoes every frame 2 ms late and drops every 500th; the test window shows the figures, the
// verdict against its limits and both plots (latency histogram, frames per second).
//
//   bench_gui_linktest_screenshot out.png [--en] [--search] [--default-size] [--switch zh|en]
//                                 [--status-pane pane.png]
//
// --en: the English interface. --search: a rate search (2 % loss allowed per step) instead of
// one test. --default-size: the window at the size it opens with, instead of the README's.
// --switch: the language switched to once the test has finished. --status-pane: also a picture of
// the status pane with the window's row. Runs on the offscreen platform unless told otherwise.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <cstdio>

#include "BuildPaths.h"
#include "DemoScreenshot.h"
#include "WaitFor.h"
#include "app/InterfaceLanguage.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CEditHexId.h"
#include "linktest/LinkTestDialog.h"
#include "panes/COutputBar.h"
#include "persist/SaveData.h"

namespace {

uint16_t FreeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char** argv)
{
    ScreenshotHome home;
    QApplication qapp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto valueOf = [&args](const char* option) {
        const qsizetype i = args.indexOf(QLatin1String(option));
        return i > 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    InterfaceLanguage::Id startLanguage = args.contains(QStringLiteral("--en"))
        ? InterfaceLanguage::Id::English
        : InterfaceLanguage::Id::Chinese;
    InterfaceLanguage::Id endLanguage = startLanguage;
    const QString switchTo = valueOf("--switch");
    const QString panePath = valueOf("--status-pane");
    if (args.size() < 2 || (!switchTo.isEmpty() && !InterfaceLanguage::FromCode(switchTo, &endLanguage))) {
        std::fprintf(stderr,
            "usage: %s out.png [--en] [--search] [--default-size] [--switch zh|en] [--status-pane pane.png]\n",
            argv[0]);
        return 2;
    }
    const bool search = args.contains(QStringLiteral("--search"));
    InterfaceLanguage::Instance().Apply(startLanguage);

    const uint16_t simPort = FreeTcpPort();
    QProcess sim;
    sim.start(SimProgram(),
        { QStringLiteral("--listen"), QString::number(simPort), QStringLiteral("--bind"),
            QStringLiteral("127.0.0.1"), QStringLiteral("--echo"), QStringLiteral("--delay"),
            QStringLiteral("2"), QStringLiteral("--drop-every"), QStringLiteral("500"),
            QStringLiteral("--stats"), QStringLiteral("0") });
    sim.waitForStarted(3000);

    CBrelvoDlg window;
    SaveData& r = window.Record();
    r.m_CommuCtrlData.NetWorkMode = kTcpClient;
    r.m_CommuCtrlData.RemoteIp[0] = 127;
    r.m_CommuCtrlData.RemoteIp[3] = 1;
    r.m_CommuCtrlData.RemotePort = simPort;
    window.SetName("converter_can1.show");
    // The status pane follows the window as the main frame's does.
    COutputBar pane;
    QObject::connect(&window.Connection(), &CConnection::statusReported, &pane,
        [&pane](const ConnectionStatus& status) { pane.UpdateConnection(status); });
    QObject::connect(&window, &CBrelvoDlg::linkTestFinished, &pane, [&pane, &window](const LinkTestSummary& s) {
        pane.SetTestSummary(window.Connection().Status().pOwner, s);
    });
    window.Initialise();
    window.show();
    // The simulator may take a moment to listen: the window's client retries until it connects.
    window.StartButton()->click();
    if (!WaitFor([&] { return window.Connection().LinkUp() != 0; }, 10000)) {
        std::fprintf(stderr, "the link to brelvo-sim did not come up\n");
        return 1;
    }

    window.OpenLinkTest();
    LinkTestDialog* test = window.LinkTestWindow();
    test->RateEdit()->setText(QStringLiteral("2000"));
    test->AmountCombo()->setCurrentIndex(LinkTestDialog::kBySeconds);
    test->AmountEdit()->setText(QStringLiteral("8"));
    test->IdEdit()->setText(QStringLiteral("18FF0100"));
    test->FrameTypeCombo()->setCurrentIndex(1);
    test->LengthBox()->setValue(8);
    test->MaxLossEdit()->setText(QStringLiteral("0.5"));
    test->MaxP99Edit()->setText(QStringLiteral("50"));
    if (search) {
        test->MaxLossEdit()->clear();
        test->MaxP99Edit()->clear();
        test->SearchBox()->setChecked(true);
        test->StartRateEdit()->setText(QStringLiteral("500"));
        test->FactorEdit()->setText(QStringLiteral("2"));
        test->ThresholdEdit()->setText(QStringLiteral("2"));
        test->StepSecondsEdit()->setText(QStringLiteral("1"));
    }
    if (!args.contains(QStringLiteral("--default-size")))
        test->resize(1180, 860);
    test->StartButton()->click();
    const bool finished = WaitFor([&] { return test->HasResult() && !test->IsRunning(); }, 120000);
    InterfaceLanguage::Instance().Apply(endLanguage);
    WaitFor([] { return false; }, 200); // let the plots paint
    const QPixmap picture = test->grab();
    pane.resize(1900, 140); // wide enough for every column, the last test and state included
    pane.show();
    WaitFor([] { return false; }, 200);
    const QPixmap panePicture = pane.grab();
    sim.terminate();
    if (!sim.waitForFinished(3000))
        sim.kill();
    sim.waitForFinished(3000);
    if (!finished) {
        std::fprintf(stderr, "the test did not finish\n");
        return 1;
    }
    bool saved = picture.save(QString::fromLocal8Bit(argv[1]));
    std::printf(
        "%s %s (%dx%d)\n", saved ? "wrote" : "cannot write", argv[1], picture.width(), picture.height());
    if (!panePath.isEmpty()) {
        const bool paneSaved = panePicture.save(panePath);
        std::printf("%s %s\n", paneSaved ? "wrote" : "cannot write", qPrintable(panePath));
        saved = saved && paneSaved;
    }
    return saved ? 0 : 1;
}
