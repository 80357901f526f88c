#pragma once
// The signal databases of one window as the user chose them: the files in their order, each read
// with its encoding, and watched. Once a second the files are looked at: one that changed on disk
// is read again, one that went missing is named (the window works on without it), and one that
// comes back is read again. Every change gives a new SignalDatabases (they are immutable), which
// the window hands to its connection and views.
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

#include "signals/DatabaseSettings.h"
#include "signals/SignalDatabases.h"

class WindowDatabases : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 1000;

    explicit WindowDatabases(QObject* parent = nullptr);

    // The current databases: never null (no files: an empty one).
    const std::shared_ptr<const SignalDatabases>& Databases() const { return m_databases; }
    const std::vector<DatabaseFile>& Files() const { return m_databases->Files(); }
    std::vector<DatabaseChoice> Choices() const;

    // The user's edits: each reads what it adds or changes now and emits changed().
    void SetChoices(const std::vector<DatabaseChoice>& choices);
    void Add(const DatabaseChoice& choice);
    void Remove(size_t index);
    void SetEncoding(size_t index, DbcEncoding encoding);
    void Reload(size_t index);

    // Reads again the files that changed on disk (the timer calls it); emits changedOnDisk with
    // their paths when there were any.
    void CheckFiles();

Q_SIGNALS:
    // Databases() is new: after an edit, or after files changed on disk (then changedOnDisk follows).
    void changed();
    // These files were read again because they changed, went missing or came back.
    void changedOnDisk(const QStringList& paths);

private:
    void Replace(std::vector<DatabaseFile> files);

    std::shared_ptr<const SignalDatabases> m_databases;
    QTimer m_timer;
};
