#pragma once
// A project's windows without a screen: the project file and its window files read by the same
// code the application uses, one CConnection per window set up from its record as the window
// sets it up (send fields, hex mode, auto-increment, period, logging of received frames), and
// each window's send list and signal databases from the project's sidecar document, read as the
// window reads them (the databases decode every frame and are watched for changes on disk).
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "channel/CConnection.h"
#include "sendlist/SendListRow.h"
#include "sendlist/SendListRunner.h"
#include "signals/WindowDatabases.h"

struct HeadlessWindow {
    QString name; // the window file's name, "<name>.show"
    QString path;
    std::unique_ptr<CConnection> connection;
    std::unique_ptr<WindowDatabases> databases; // each change is handed to `connection`
    SendList sendList; // as stored; no rows when the window has none
    std::unique_ptr<SendListRunner> listRunner; // on `connection`, destroyed before it

    bool HasSendList() const { return !sendList.rows.empty(); }
    // Starts the stored list; false with the reason when the window has none or no row can be sent.
    bool StartList(QString* error);
};

class HeadlessProject {
public:
    // Reads the project and the windows named in `only` (all when empty; a name may be given with
    // or without ".show"). False with one line of reason when the project cannot be read, a
    // window file cannot be read, or a named window is not in the project.
    bool Open(const QString& projectPath, const QStringList& only, QString* error);

    std::vector<HeadlessWindow>& Windows() { return m_windows; }
    // The window of that name (with or without ".show"), or null.
    HeadlessWindow* Find(const QString& name);
    const QString& ProjectPath() const { return m_projectPath; }
    // Why the sidecar document could not be read (its lists are then empty); empty when it was
    // read or there is none.
    const QString& SidecarProblem() const { return m_sidecarProblem; }

    // Adds a database file to a window's, after those of the sidecar. False with one line of
    // reason when the window is not open or the file cannot be read (a file read with problems
    // is added: its problems are in the window's databases).
    bool AddDatabase(const QString& window, const QString& path, QString* error);

    // Applies a window record to a connection as the window does when it opens.
    static void SetUp(
        CConnection& connection, const SaveData& record, const QString& name, const QString& projectPath);

private:
    QString m_projectPath;
    QString m_sidecarProblem;
    std::vector<HeadlessWindow> m_windows;
};

// "A" and "A.show" name the same window.
QString WindowFileName(const QString& name);
