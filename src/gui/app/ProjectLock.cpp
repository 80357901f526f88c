/*
 * Guards a project file with a QLockFile and tells apart why a lock could not be had. m_lock is
 * kept only while the lock is held, so destroying the object gives it back. When the lock is
 * taken, TryLock notes the holder's process and host, which HeldElsewhereQuestion puts into its
 * text, so it must run first.
 */
#include "app/ProjectLock.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

ProjectLock::ProjectLock(const QString& projectFile)
    : m_projectFile(QFileInfo(projectFile).absoluteFilePath())
{
}

ProjectLock::~ProjectLock() = default; // QLockFile unlocks when destroyed

QString ProjectLock::LockFileFor(const QString& projectFile)
{
    const QFileInfo info(projectFile);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

ProjectLock::State ProjectLock::TryLock()
{
    // Replacing m_lock destroys an earlier lock object, which lets go of a lock this object still
    // held before the new attempt.
    m_lock = std::make_unique<QLockFile>(LockFileFor(m_projectFile));
    // A project stays open for hours: only a lock whose process is gone counts as stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return State::Held;
    // LockFailedError means that someone holds the lock; another error means it could not be made
    // at all.
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_lock.reset();
        return State::NotPossible;
    }
    QString application;
    if (!m_lock->getLockInfo(&m_holderPid, &m_holderHost, &application)) {
        m_holderPid = 0;
        m_holderHost.clear();
    }
    m_lock.reset();
    // Process numbers can repeat on computers that share a folder, so the host must match too.
    if (m_holderPid == QCoreApplication::applicationPid() && m_holderHost == QSysInfo::machineHostName())
        return State::HeldHere;
    return State::HeldElsewhere;
}

bool ProjectLock::TakeOver()
{
    m_lock = std::make_unique<QLockFile>(LockFileFor(m_projectFile));
    m_lock->setStaleLockTime(0);
    // If either step fails, this object ends up without a lock.
    if (m_lock->removeStaleLockFile() && m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}

QString ProjectLock::HeldElsewhereQuestion() const
{
    const QString name = QFileInfo(m_projectFile).fileName();
    const QString holder
        = m_holderPid > 0 ? tr("进程 %1，计算机 %2").arg(m_holderPid).arg(m_holderHost) : tr("未知进程");
    // One arg call fills both places, so a project named "a%2" keeps its name.
    return tr("项目“%1”已被另一个 Brelvo 打开（%2）。\n"
              "两个程序同时修改同一项目会互相覆盖。\n\n"
              "按“打开”以只读方式打开：窗口可以使用，但不保存任何文件。\n"
              "按“取消”不打开这个项目。")
        .arg(name, holder);
}

QString ProjectLock::ReadOnlyRefusal()
{
    return tr("这个项目以只读方式打开（另一个 Brelvo 正在使用它），不能保存或修改它的文件。");
}
