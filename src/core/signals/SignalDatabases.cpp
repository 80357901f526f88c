/*
 * Loads signal database files and finds the message a frame belongs to. Load records a file's time
 * and size beside its parsed content, for ChangedOnDisk to compare later. SignalDatabases gives
 * each loaded file a base in one common signal numbering.
 */
#include "signals/SignalDatabases.h"

#include <QFileInfo>

DatabaseFile DatabaseFile::Load(const QString& path, DbcEncoding encoding)
{
    DatabaseFile file;
    file.path = path;
    file.encoding = encoding;
    // Taken before the read, so a write that lands while the file is being parsed shows up later
    // as a change.
    const QFileInfo info(path);
    if (info.exists()) {
        file.modified = info.lastModified();
        file.size = info.size();
    }
    DbcReadResult read = ReadDbcFile(path, encoding);
    file.error = std::move(read.error);
    file.problems = std::move(read.problems);
    file.problemCount = read.problemCount;
    if (file.error.empty())
        file.database = std::move(read.database);
    return file;
}

bool DatabaseFile::ChangedOnDisk() const
{
    const QFileInfo info(path);
    if (!info.exists())
        return size >= 0; // it was there when read
    return info.lastModified() != modified || info.size() != size;
}

SignalDatabases::SignalDatabases(std::vector<DatabaseFile> files)
    : m_files(std::move(files))
{
    m_signalBase.reserve(m_files.size());
    for (const DatabaseFile& f : m_files) {
        // Files with 10 signals, no database and 5 signals get bases 0, 10 and 10; the unreadable
        // one still takes a slot, so indexes match m_files.
        m_signalBase.push_back(m_signalCount);
        if (!f.database)
            continue;
        m_anyDatabase = true;
        m_signalCount += f.database->SignalCount();
        m_maxSignals = std::max(m_maxSignals, f.database->MaxSignalsPerMessage());
    }
}

DatabaseMatch SignalDatabases::Find(uint32_t id, bool extended) const
{
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (!m_files[i].database)
            continue;
        if (const MessageDef* m = m_files[i].database->Find(id, extended))
            return { m, uint32_t(i) };
    }
    return {};
}
