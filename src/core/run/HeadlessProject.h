#pragma once
// A project's windows without a screen: the project file and its window files read by the same
// code the application uses, one CConnection per window set up from its record as the window
// sets it up (send fields, hex mode, auto-increment, period, logging of received frames).
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "channel/CConnection.h"

struct HeadlessWindow {
    QString name; // the window file's name, "<name>.show"
    QString path;
    std::unique_ptr<CConnection> connection;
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

    // Applies a window record to a connection as the window does when it opens.
    static void SetUp(
        CConnection& connection, const SaveData& record, const QString& name, const QString& projectPath);

private:
    QString m_projectPath;
    std::vector<HeadlessWindow> m_windows;
};

// "A" and "A.show" name the same window.
QString WindowFileName(const QString& name);
