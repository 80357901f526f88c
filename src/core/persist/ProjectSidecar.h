#pragma once
// The project's sidecar document: what belongs to a project beyond the project and window files,
// whose form stays exactly as it is. One JSON document beside the project file ("demo.bp" gives
// "demo.brelvo.json"), schema in docs/sidecar.md:
//   { "version": 1, "windows": { "demo_1.show": { "busBitRate": 500000, ... }, ... } }
// Each feature reads and writes its own keys of a window's object; keys nobody here knows are kept
// and written back. A missing or damaged document means defaults everywhere and never stops a
// project from opening.
#include <QJsonObject>
#include <QString>

class ProjectSidecar {
public:
    static constexpr int kVersion = 1;
    enum class LoadResult { Loaded, Missing, Damaged };

    // The sidecar of a project file: "dir/demo.bp" -> "dir/demo.brelvo.json"; empty for "".
    static QString PathFor(const QString& projectFile);

    // Reads the sidecar of projectFile. Anything but Loaded leaves the document empty, and
    // ErrorText says why for Damaged.
    LoadResult Load(const QString& projectFile);
    // Writes the document beside projectFile atomically (a temporary file, then a rename).
    // False when it could not be written; ErrorText says why.
    bool Save(const QString& projectFile);
    void Reset();

    // The object of one window, keyed by its file name ("demo_1.show"); empty when it has none.
    QJsonObject Window(const QString& windowFileName) const;
    void SetWindow(const QString& windowFileName, const QJsonObject& settings);
    void RemoveWindow(const QString& windowFileName);

    QString ErrorText() const { return m_error; }

private:
    QJsonObject m_root; // "version", "windows" and any other top-level key, as read
    QString m_error;
};
