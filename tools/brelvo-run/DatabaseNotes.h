#pragma once
// What the runner says on stderr about the windows' signal databases before it starts: each line
// a database file could not be read in ("FILE: 第 12 行: …", once per file even when windows share
// it), and each file the project names that could not be read at all (the window runs on
// without it, as in the application).
#include <QStringList>

class HeadlessProject;

struct DatabaseNotes {
    QStringList problems; // "FILE: 第 N 行: …"
    QStringList unread; // "A.show: 无法读取 FILE: …"
};

DatabaseNotes CollectDatabaseNotes(HeadlessProject& project);
