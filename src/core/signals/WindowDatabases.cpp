/*
 * Holds one window's list of database files and swaps in a whole new set for each change. An edit
 * copies Files(), alters the copy, fetches what it needs through LoadShared, installs the result
 * with Replace and then emits changed(). CheckFiles takes the same path from the timer. LoadShared
 * draws on a map common to all windows, which remembers reads without owning the databases.
 */
#include "signals/WindowDatabases.h"

#include <QFileInfo>
#include <map>
#include <utility>

namespace {

// The windows of a project usually decode with the same files: a file read for one window is
// shared with every other that asks for it while it is unchanged on disk (same time and size),
// so 200 windows hold one copy, read once. Only what a window holds keeps a database alive.
struct SharedRead {
    DatabaseFile file; // without its database, which is
    std::weak_ptr<const Database> database;
};
// The encoding is part of the key because the same file read with another encoding is a separate
// result. The map has no lock, so loading belongs on one thread.
std::map<std::pair<QString, DbcEncoding>, SharedRead>& SharedReads()
{
    static std::map<std::pair<QString, DbcEncoding>, SharedRead> reads;
    return reads;
}

DatabaseFile LoadShared(const QString& path, DbcEncoding encoding)
{
    auto& reads = SharedReads();
    const auto key = std::make_pair(path, encoding);
    const auto found = reads.find(key);
    if (found != reads.end()) {
        const QFileInfo info(path);
        DatabaseFile file = found->second.file;
        // Locking first takes a share in the database, so it cannot vanish during the checks; it
        // yields null once no one holds it any more.
        file.database = found->second.database.lock();
        if (file.database && info.exists() && info.lastModified() == file.modified && info.size() == file.size)
            return file;
        // Erased before the new read, so a read that yields no database leaves no stale entry
        // behind.
        reads.erase(found);
    }
    DatabaseFile file = DatabaseFile::Load(path, encoding);
    if (file.database) {
        SharedRead read { file, file.database };
        // Without this reset the map's own copy would hold a strong reference and keep the
        // database alive for good.
        read.file.database.reset();
        reads[key] = std::move(read);
    }
    return file;
}

} // namespace

WindowDatabases::WindowDatabases(QObject* parent)
    : QObject(parent)
    , m_databases(std::make_shared<const SignalDatabases>())
{
    // Only the interval is set here; Replace starts the timer once there are files.
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowDatabases::CheckFiles);
}

std::vector<DatabaseChoice> WindowDatabases::Choices() const
{
    std::vector<DatabaseChoice> choices;
    for (const DatabaseFile& file : Files())
        choices.push_back({ file.path, file.encoding });
    return choices;
}

void WindowDatabases::Replace(std::vector<DatabaseFile> files)
{
    // Only a window with files has anything to watch.
    if (files.empty())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
    // Whoever still holds the previous set can go on using it, since it is replaced and not
    // altered.
    m_databases = std::make_shared<const SignalDatabases>(std::move(files));
}

void WindowDatabases::SetChoices(const std::vector<DatabaseChoice>& choices)
{
    std::vector<DatabaseFile> files;
    // A file that yields no database still takes its place in the list, so indexes keep matching
    // the choices.
    for (const DatabaseChoice& choice : choices)
        files.push_back(LoadShared(choice.path, choice.encoding));
    Replace(std::move(files));
    Q_EMIT changed();
}

void WindowDatabases::Add(const DatabaseChoice& choice)
{
    std::vector<DatabaseFile> files = Files();
    files.push_back(LoadShared(choice.path, choice.encoding));
    Replace(std::move(files));
    Q_EMIT changed();
}

void WindowDatabases::Remove(size_t index)
{
    std::vector<DatabaseFile> files = Files();
    if (index >= files.size())
        return;
    files.erase(files.begin() + ptrdiff_t(index));
    Replace(std::move(files));
    Q_EMIT changed();
}

void WindowDatabases::SetEncoding(size_t index, DbcEncoding encoding)
{
    std::vector<DatabaseFile> files = Files();
    if (index >= files.size() || files[index].encoding == encoding)
        return;
    files[index] = LoadShared(files[index].path, encoding);
    Replace(std::move(files));
    Q_EMIT changed();
}

void WindowDatabases::Reload(size_t index)
{
    std::vector<DatabaseFile> files = Files();
    if (index >= files.size())
        return;
    // While the file is unchanged, LoadShared can answer with the copy already held; changed() is
    // emitted either way.
    files[index] = LoadShared(files[index].path, files[index].encoding);
    Replace(std::move(files));
    Q_EMIT changed();
}

void WindowDatabases::CheckFiles()
{
    std::vector<DatabaseFile> files = Files();
    QStringList changedPaths;
    for (DatabaseFile& file : files) {
        if (!file.ChangedOnDisk())
            continue;
        // All changed files are read before the single Replace, so several changes at once give
        // one new set and one changed().
        file = LoadShared(file.path, file.encoding);
        changedPaths << file.path;
    }
    if (changedPaths.isEmpty())
        return;
    Replace(std::move(files));
    Q_EMIT changed();
    Q_EMIT changedOnDisk(changedPaths);
}
