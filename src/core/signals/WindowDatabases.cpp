#include "signals/WindowDatabases.h"

WindowDatabases::WindowDatabases(QObject* parent)
    : QObject(parent)
    , m_databases(std::make_shared<const SignalDatabases>())
{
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
    m_databases = std::make_shared<const SignalDatabases>(std::move(files));
}

void WindowDatabases::SetChoices(const std::vector<DatabaseChoice>& choices)
{
    std::vector<DatabaseFile> files;
    for (const DatabaseChoice& choice : choices)
        files.push_back(DatabaseFile::Load(choice.path, choice.encoding));
    Replace(std::move(files));
    Q_EMIT changed();
}

void WindowDatabases::Add(const DatabaseChoice& choice)
{
    std::vector<DatabaseFile> files = Files();
    files.push_back(DatabaseFile::Load(choice.path, choice.encoding));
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
    files[index] = DatabaseFile::Load(files[index].path, encoding);
    Replace(std::move(files));
    Q_EMIT changed();
}

void WindowDatabases::Reload(size_t index)
{
    std::vector<DatabaseFile> files = Files();
    if (index >= files.size())
        return;
    files[index] = DatabaseFile::Load(files[index].path, files[index].encoding);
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
        file = DatabaseFile::Load(file.path, file.encoding);
        changedPaths << file.path;
    }
    if (changedPaths.isEmpty())
        return;
    Replace(std::move(files));
    Q_EMIT changed();
    Q_EMIT changedOnDisk(changedPaths);
}
