#pragma once
// The document of one connection window: it stands for the window file (".show"), whose full
// path it keeps, whose file name is its title (the window's name everywhere), and whose record
// must be written back when the modified flag is set. The record itself lives in the connection
// window; the document only decides when and where it is written.
#include <QObject>
#include <QPointer>
#include <QString>

class CBrelvoView;

class CBrelvoDoc : public QObject {
    Q_OBJECT
public:
    explicit CBrelvoDoc(const QString& path, QObject* parent = nullptr);

    QString PathName() const { return m_path; }
    // The file name with its extension, e.g. "proj_1.show".
    QString Title() const { return m_title; }
    // The path with links and "." / ".." resolved; what "already open" compares.
    QString CanonicalPath() const;
    // Gives the document a new path; its title follows.
    void SetPathName(const QString& path);

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);

    void SetView(CBrelvoView* view);
    CBrelvoView* View() const;

    // A window of a project another program holds, opened read-only: it writes no file.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }

    // Writes the window's record to path. Only a write that succeeded clears the modified flag;
    // a failed one (or any save of a read-only document) returns false and, given error, why
    // (the caller tells the user).
    bool OnSaveDocument(const QString& path, QString* error = nullptr);

Q_SIGNALS:
    void titleChanged(const QString& title);
    // The window's record was written to path.
    void documentSaved(const QString& path);

private:
    QString m_path;
    QString m_title;
    bool m_modified = false;
    bool m_readOnly = false;
    QPointer<CBrelvoView> m_view;
};
