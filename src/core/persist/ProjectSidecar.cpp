/*
 * Keeps a project's extra settings as one JSON object in memory and moves it to and from a file
 * named after the project file. Load empties the object first and fills it only when every check
 * has passed. The window methods change memory alone, so their edits reach the disk only through
 * Save. Load and Save report through the same error text.
 */
#include "persist/ProjectSidecar.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

const QString kVersionKey = QStringLiteral("version");
const QString kWindowsKey = QStringLiteral("windows");
constexpr qint64 kMaxBytes = 16 * 1024 * 1024; // far more than any project's settings

} // namespace

QString ProjectSidecar::PathFor(const QString& projectFile)
{
    if (projectFile.isEmpty())
        return QString();
    QString base = projectFile;
    if (base.endsWith(QLatin1String(".bp"), Qt::CaseInsensitive))
        base.chop(3);
    return base + QStringLiteral(".brelvo.json");
}

void ProjectSidecar::Reset()
{
    m_root = QJsonObject();
    m_error.clear();
}

ProjectSidecar::LoadResult ProjectSidecar::Load(const QString& projectFile)
{
    Reset();
    const QString path = PathFor(projectFile);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return LoadResult::Missing;
    auto damaged = [this](const QString& why) {
        m_root = QJsonObject();
        m_error = why;
        return LoadResult::Damaged;
    };
    // Only a regular file is opened: a pipe or device of that name would block the program.
    if (!info.isFile())
        return damaged(QCoreApplication::translate("ProjectSidecar", "不是普通文件"));
    if (info.size() > kMaxBytes)
        return damaged(QCoreApplication::translate("ProjectSidecar", "文件过大"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return damaged(file.errorString());
    QJsonParseError error {};
    // The read has its own bound because the file may have grown since its size was taken.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxBytes), &error);
    if (error.error != QJsonParseError::NoError)
        return damaged(
            QCoreApplication::translate("ProjectSidecar", "JSON 格式错误（位置 %1）：%2").arg(error.offset).arg(error.errorString()));
    if (!doc.isObject())
        return damaged(QCoreApplication::translate("ProjectSidecar", "顶层不是对象"));
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value(kVersionKey);
    // Compared as a double, so 1.5 and the text "1" are both refused.
    if (!version.isDouble() || version.toDouble() != kVersion)
        return damaged(QCoreApplication::translate("ProjectSidecar", "版本不是 %1").arg(kVersion));
    // A missing key passes and means no windows. Another type is refused because toObject() would
    // read it as empty and the next SetWindow would replace it.
    if (root.contains(kWindowsKey) && !root.value(kWindowsKey).isObject())
        return damaged(QCoreApplication::translate("ProjectSidecar", "“windows”不是对象"));
    m_root = root;
    return LoadResult::Loaded;
}

bool ProjectSidecar::Save(const QString& projectFile)
{
    const QString path = PathFor(projectFile);
    if (path.isEmpty()) {
        m_error = QCoreApplication::translate("ProjectSidecar", "没有项目文件");
        return false;
    }
    // The required keys are added to a copy, so even an empty document is saved in a form Load
    // accepts.
    QJsonObject root = m_root;
    root.insert(kVersionKey, kVersion);
    if (!root.contains(kWindowsKey))
        root.insert(kWindowsKey, QJsonObject());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

QJsonObject ProjectSidecar::Window(const QString& windowFileName) const
{
    // A missing key at either level yields an undefined value, whose toObject() is empty.
    return m_root.value(kWindowsKey).toObject().value(windowFileName).toObject();
}

void ProjectSidecar::SetWindow(const QString& windowFileName, const QJsonObject& settings)
{
    QJsonObject windows = m_root.value(kWindowsKey).toObject();
    windows.insert(windowFileName, settings);
    // toObject() returned a separate value, so the edited object must be put back. SetWindow
    // replaces a window's whole object; to keep other keys, start from what Window returns.
    m_root.insert(kWindowsKey, windows);
}

void ProjectSidecar::RemoveWindow(const QString& windowFileName)
{
    QJsonObject windows = m_root.value(kWindowsKey).toObject();
    windows.remove(windowFileName);
    m_root.insert(kWindowsKey, windows);
}
