#pragma once
// Keeps two running programs from writing the same project: while a project is open, a lock file
// beside its project file (".demo.bp.lock" for "demo.bp") names the process that holds it. A
// lock whose process has died is taken over; a folder where no lock file can be made is left
// unguarded (nothing can be written there anyway).
#include <QCoreApplication>
#include <QLockFile>
#include <QString>
#include <memory>

class ProjectLock {
    Q_DECLARE_TR_FUNCTIONS(ProjectLock)
public:
    enum class State {
        Held, // this object holds the lock
        HeldElsewhere, // another running process holds it
        HeldHere, // this process made the lock file (its folder was moved or renamed)
        NotPossible, // no lock file can be made there
    };

    explicit ProjectLock(const QString& projectFile);
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    ~ProjectLock(); // gives the lock back

    static QString LockFileFor(const QString& projectFile);

    State TryLock();
    // After HeldHere, once this process has let go of its other lock: takes the lock file over.
    bool TakeOver();
    QString ProjectFile() const { return m_projectFile; }
    // Of the process that holds the lock, after HeldElsewhere (0 / empty when unreadable).
    qint64 HolderPid() const { return m_holderPid; }
    QString HolderHost() const { return m_holderHost; }

    // The question asked when another program holds the project: Open (read-only) or Cancel.
    QString HeldElsewhereQuestion() const;
    // Said whenever a write to a project opened read-only is refused.
    static QString ReadOnlyRefusal();

private:
    QString m_projectFile;
    std::unique_ptr<QLockFile> m_lock;
    qint64 m_holderPid = 0;
    QString m_holderHost;
};
