#pragma once
// A window's signal databases as its project's sidecar keeps them, in the window's object:
//   "databases": [ { "path": "dbc/engine.dbc", "encoding": "auto" },
//                  { "path": "/srv/can/body.dbc", "encoding": "gbk" } ]
// A file inside the project's folder is kept relative to it, so the folder can be moved or copied
// with its databases; any other file by its absolute path. "encoding" is "auto" (UTF-8, else
// Windows-1252) or "gbk". An entry that is not an object or has no path is left out; an encoding
// not listed is "auto". No files: the key is left out.
#include <QJsonObject>
#include <QString>
#include <vector>

#include "signals/DbcReader.h"

struct DatabaseChoice {
    QString path; // absolute (relative only when there is no project folder to resolve it in)
    DbcEncoding encoding = DbcEncoding::kAuto;
    bool operator==(const DatabaseChoice&) const = default;
};

// projectFolder: the folder of the project file; empty when the window has no project.
std::vector<DatabaseChoice> DatabaseChoicesFromJson(const QJsonObject& window, const QString& projectFolder);
// Writes the "databases" key into a window's object (removes it for no files); its other keys stay.
void WriteDatabaseChoices(
    const std::vector<DatabaseChoice>& choices, QJsonObject& window, const QString& projectFolder);
