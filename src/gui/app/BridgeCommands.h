#pragma once
// The socketcand bridge of the application: runs as the user chose (off by default), serves every
// open window as a bus named after it, and shows its address and client count in the status bar.
#include <QObject>
#include <QString>

#include "app/BridgeDialog.h"
#include "bridge/SocketcandServer.h"

class CBrelvoApp;
class CMainFrame;
class QLabel;

class BridgeCommands : public QObject {
    Q_OBJECT
public:
    // Starts the bridge when the user left it on; lives as long as the frame.
    BridgeCommands(CBrelvoApp& app, CMainFrame* frame);

    void OnBridgeSettings();
    // Puts a choice into effect; the reason when the bridge cannot listen.
    QString Apply(const BridgeChoice& choice);
    const SocketcandServer& Server() const { return m_server; }
    QLabel* StatusLabel() const { return m_status; }

private:
    void SyncBuses();
    void ShowStatus();

    CBrelvoApp& m_app;
    CMainFrame* m_frame;
    SocketcandServer m_server;
    QLabel* m_status;
    QString m_problem; // why the bridge the user left on does not run
};
