#pragma once
// "数据库…": the signal databases of one window. A table of the files in the order they are asked
// (the first that knows a frame decodes it): path, text encoding (kept per file), how many
// messages and signals were read, and the lines that could not be read or why the file could not
// be read at all, listed below for the selected file. Files are added, removed and read again
// here; every change applies to the window at once. Not modal: frames keep arriving meanwhile.
#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class WindowDatabases;

class DatabasesDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { kFile = 0, kEncoding, kContent, kProblems, kColumnCount };

    DatabasesDialog(WindowDatabases& databases, const QString& windowName, QWidget* parent = nullptr);

    // "添加…": asks for a file through the chooser seam, starting in startFolder the first time.
    void OnAdd();
    void SetStartFolder(const QString& folder) { m_startFolder = folder; }

    QTableWidget* Table() const { return m_table; }
    QComboBox* EncodingCombo(int row) const;
    QPlainTextEdit* ProblemsView() const { return m_problems; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* ReloadButton() const { return m_reload; }

    // The per-user settings key of the folder files were last added from.
    static QString LastFolderKey() { return QStringLiteral("Signals/LastFolder"); }

Q_SIGNALS:
    void edited(); // the user added, removed or re-encoded a file: the window's document changed

private:
    void Fill();
    void ShowProblems();
    void UpdateButtons();
    int CurrentRow() const;

    WindowDatabases& m_databases;
    QString m_startFolder;
    QTableWidget* m_table = nullptr;
    QPlainTextEdit* m_problems = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_reload = nullptr;
};
