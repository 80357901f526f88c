/*
 * Goes through the project's windows and their database files and fills two lists. A file with a
 * read error yields a line under each window that names it, while parse problems are told once per
 * path, whichever window comes first.
 */
#include "DatabaseNotes.h"

#include <QSet>

#include "run/HeadlessProject.h"

DatabaseNotes CollectDatabaseNotes(HeadlessProject& project)
{
    DatabaseNotes notes;
    QSet<QString> told;
    for (const HeadlessWindow& w : project.Windows()) {
        for (const DatabaseFile& file : w.databases->Files()) {
            if (!file.error.empty()) {
                notes.unread << QStringLiteral("%1: %2").arg(w.name, QString::fromStdString(file.error));
                continue;
            }
            if (told.contains(file.path))
                continue;
            told.insert(file.path);
            for (const DbcProblem& problem : file.problems)
                notes.problems << QStringLiteral("%1: %2").arg(
                    file.path, QString::fromStdString(DbcProblemText(problem)));
            // A file can count more problems than it keeps: 120 counted with 100 kept adds a line
            // for the other 20.
            if (file.problemCount > file.problems.size())
                notes.problems << QStringLiteral("%1: 另有 %2 处问题未列出")
                                      .arg(file.path)
                                      .arg(file.problemCount - file.problems.size());
        }
    }
    return notes;
}
