#pragma once
// The signal databases one window uses: one or more files, asked in their order, the first that
// knows a frame wins. Each keeps what the window needs to show and to notice a change on disk
// (path, encoding, modification time and size, problems, or why it could not be read). Immutable
// once made: the window makes a new one to add, remove or reload a file, and hands it to its
// connection, which decodes with whatever it holds at the time.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "signals/DbcReader.h"

struct DatabaseFile {
    QString path;
    DbcEncoding encoding = DbcEncoding::kAuto;
    QDateTime modified; // of the file when it was read; invalid when it could not be
    int64_t size = -1; // bytes when it was read; -1 when it could not be
    std::shared_ptr<const Database> database; // null when the file could not be read
    std::vector<DbcProblem> problems; // lines that were skipped (the first DbcReadResult::kMaxProblems)
    uint64_t problemCount = 0;
    std::string error; // not empty: the file is missing, unreadable, refused; nothing of it is used

    // Reads path now.
    static DatabaseFile Load(const QString& path, DbcEncoding encoding);
    // The file on disk is no longer the one read (another time or size, gone, or back again).
    bool ChangedOnDisk() const;
};

// A frame's message and which database it came from.
struct DatabaseMatch {
    const MessageDef* message = nullptr;
    uint32_t database = 0; // index in SignalDatabases::Files()
    explicit operator bool() const { return message != nullptr; }
};

class SignalDatabases {
public:
    SignalDatabases() = default;
    explicit SignalDatabases(std::vector<DatabaseFile> files);

    const std::vector<DatabaseFile>& Files() const { return m_files; }
    // No file holds a database (none given, or none could be read): nothing to decode.
    bool Empty() const { return !m_anyDatabase; }

    // The first database that knows the frame (see Database::Find).
    DatabaseMatch Find(uint32_t id, bool extended) const;

    // Signals of all databases together; SignalBase(d) + message.firstSignal + index numbers a
    // signal of database d among them.
    uint32_t SignalCount() const { return m_signalCount; }
    uint32_t SignalBase(uint32_t database) const { return m_signalBase[database]; }
    // The most signals one message has in any of the databases.
    uint32_t MaxSignalsPerMessage() const { return m_maxSignals; }

private:
    std::vector<DatabaseFile> m_files;
    std::vector<uint32_t> m_signalBase;
    uint32_t m_signalCount = 0;
    uint32_t m_maxSignals = 0;
    bool m_anyDatabase = false;
};
