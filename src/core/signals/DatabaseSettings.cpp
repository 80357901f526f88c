/*
 * Converts between a window's "databases" JSON array and a list of DatabaseChoice, one function
 * for each direction. Reading resolves relative paths against the project folder and cleans them;
 * writing goes through KeptPath, which shortens a path again when it lies under that folder. Both
 * directions need the same folder for a choice to come back unchanged.
 */
#include "signals/DatabaseSettings.h"

#include <QDir>
#include <QJsonArray>

namespace {
const QString kDatabases = QStringLiteral("databases");
const QString kPath = QStringLiteral("path");
const QString kEncoding = QStringLiteral("encoding");
const QString kAuto = QStringLiteral("auto");
const QString kGbk = QStringLiteral("gbk");

// The path as kept: relative to the folder when the file is inside it.
QString KeptPath(const QString& path, const QString& folder)
{
    // Without a folder there is nothing to be relative to, and a path that is already relative is
    // kept as it is.
    if (folder.isEmpty() || QDir::isRelativePath(path))
        return path;
    const QString relative = QDir(folder).relativeFilePath(path);
    // With folder /p, /p/dbc/a.dbc gives "dbc/a.dbc" and is inside, while /q/b.dbc gives
    // "../q/b.dbc" and is not. A file on another Windows drive has no relative path, hence the
    // last test.
    const bool inside = relative != QLatin1String("..") && !relative.startsWith(QLatin1String("../"))
        && !QDir::isAbsolutePath(relative);
    return inside ? relative : QDir::cleanPath(path);
}
} // namespace

std::vector<DatabaseChoice> DatabaseChoicesFromJson(const QJsonObject& window, const QString& projectFolder)
{
    std::vector<DatabaseChoice> choices;
    const QJsonArray entries = window.value(kDatabases).toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(kPath).toString();
        if (path.isEmpty())
            continue;
        DatabaseChoice choice;
        choice.path = QDir::isRelativePath(path) && !projectFolder.isEmpty()
            ? QDir::cleanPath(projectFolder + u'/' + path)
            : QDir::cleanPath(path);
        choice.encoding = entry.value(kEncoding).toString() == kGbk ? DbcEncoding::kGbk : DbcEncoding::kAuto;
        choices.push_back(choice);
    }
    return choices;
}

void WriteDatabaseChoices(
    const std::vector<DatabaseChoice>& choices, QJsonObject& window, const QString& projectFolder)
{
    if (choices.empty()) {
        window.remove(kDatabases);
        return;
    }
    QJsonArray entries;
    for (const DatabaseChoice& choice : choices) {
        QJsonObject entry;
        entry.insert(kPath, KeptPath(choice.path, projectFolder));
        entry.insert(kEncoding, choice.encoding == DbcEncoding::kGbk ? kGbk : kAuto);
        entries.append(entry);
    }
    window.insert(kDatabases, entries);
}
