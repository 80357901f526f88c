/*
 * Keeps the socketcand server in step with the user's choice and with the open windows. Apply
 * starts or stops listening, SyncBuses matches the server's buses to the windows, and ShowStatus
 * draws the outcome in the status bar. The application's windowsChanged signal triggers SyncBuses
 * and the server's client count triggers ShowStatus. The settings dialog calls Apply through a
 * callback, so a choice is tried before it is stored.
 */
#include "app/BridgeCommands.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>

#include "app/CBrelvoApp.h"
#include "app/CBrelvoDoc.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "panes/CMainFrame.h"
#include "panes/CommandIds.h"

BridgeCommands::BridgeCommands(CBrelvoApp& app, CMainFrame* frame)
    : QObject(frame)
    , m_app(app)
    , m_frame(frame)
    , m_status(new QLabel(frame->statusBar()))
{
    m_status->setObjectName(QStringLiteral("BridgeStatus"));
    frame->statusBar()->addPermanentWidget(m_status);
    connect(frame->Action(CommandId::BridgeSettings), &QAction::triggered, this, &BridgeCommands::OnBridgeSettings);
    connect(&app, &CBrelvoApp::windowsChanged, this, &BridgeCommands::SyncBuses);
    connect(&m_server, &SocketcandServer::clientCountChanged, this, &BridgeCommands::ShowStatus);
    // This runs before the application opens its project, so the server has no buses yet; they
    // arrive through windowsChanged as the windows open.
    const BridgeChoice choice = LoadBridgeChoice();
    // A port taken since the last run leaves the bridge off; the status bar says why.
    m_problem = Apply(choice);
    ShowStatus();
}

void BridgeCommands::OnBridgeSettings()
{
    // Brings the bus names up to date before the dialog takes its copy of them.
    SyncBuses();
    BridgeDialog dialog(LoadBridgeChoice(), m_server.BusNames(),
        [this](const BridgeChoice& choice) { return Apply(choice); }, m_frame);
    // Choices tried and then cancelled leave the bridge as it was kept.
    if (dialog.exec() != QDialog::Accepted)
        m_problem = Apply(LoadBridgeChoice());
}

// Returns an empty string on success. The old problem is cleared first, so a choice that works, or
// one that turns the bridge off, also removes the earlier warning from the status bar.
QString BridgeCommands::Apply(const BridgeChoice& choice)
{
    m_problem.clear();
    const QHostAddress address(choice.address);
    // An unchanged choice must not restart the listener. Port 0 accepts whatever port is in use:
    // if the server already listens on 40001 at the same address, a choice of 0 counts as the
    // same.
    const bool same = m_server.IsListening() && m_server.Address() == address
        && (choice.port == 0 || m_server.Port() == choice.port);
    if (!choice.enabled) {
        m_server.Close();
    } else if (!same) {
        QString error;
        // The cast relies on a port from 0 to 65535, which both LoadBridgeChoice and the dialog's
        // spin box ensure.
        if (!m_server.Listen(address, quint16(choice.port), &error)) {
            m_problem = tr("桥接无法在 %1:%2 上监听：%3").arg(choice.address).arg(choice.port).arg(error);
            ShowStatus();
            return m_problem;
        }
    }
    SyncBuses();
    ShowStatus();
    return QString();
}

// Adds missing buses first, then removes those without a window. If a window's bus name changes
// from A to B, B is added and A is removed, while buses whose names stay are not touched. It also
// runs while the bridge is off, so the settings dialog can still list the names.
void BridgeCommands::SyncBuses()
{
    QStringList open;
    for (CChildFrame* frame : m_app.OpenFrames()) {
        if (!frame->Dlg())
            continue;
        const QString bus = BridgeBusName(frame->Document()->Title());
        open << bus;
        // The server is given a pointer to the window's connection, so a bus has to go when its
        // window closes. OpenFrames already leaves out closing frames, which makes the loop below
        // drop it.
        if (!m_server.HasBus(bus))
            m_server.AddBus(bus, &frame->Dlg()->Connection());
    }
    for (const QString& bus : m_server.BusNames()) {
        if (!open.contains(bus))
            m_server.RemoveBus(bus);
    }
}

void BridgeCommands::ShowStatus()
{
    if (m_server.IsListening()) {
        m_status->setText(tr("桥接 %1:%2，%3 个客户端")
                              .arg(m_server.Address().toString())
                              .arg(m_server.Port())
                              .arg(m_server.ClientCount()));
        m_status->setToolTip(QString());
    } else if (!m_problem.isEmpty()) {
        m_status->setText(tr("桥接未启动"));
        m_status->setToolTip(m_problem);
    }
    // A bridge that is off by choice has neither a listener nor a problem, so the label is hidden
    // and its old text does not matter.
    m_status->setVisible(m_server.IsListening() || !m_problem.isEmpty());
}
