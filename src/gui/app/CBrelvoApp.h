#pragma once
// The application object: owns the main frame, the about box, the open connection windows and
// the current project, and remembers that project between runs.
//
// It is a plain QObject beside the QApplication, so tests can build and start it several times
// in one process. Start-up: InitInstance; shutdown: closing the main frame (SaveAllModified),
// then ExitInstance.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "persist/ProjectSidecar.h"

class BatchCommands;
class CAboutDlg;
class CBrelvoDlg;
class CChildFrame;
class CMainFrame;
class ProjectCommands;
class QSessionManager;
class ProjectLock;
class WindowCommands;
struct TreeNodeData;

class CBrelvoApp : public QObject {
    Q_OBJECT
public:
    // Settings: $XDG_CONFIG_HOME/Brelvo/Brelvo.conf, group "Settings".
    static QString ProjectPathKey() { return QStringLiteral("Settings/Brelvo_ProjectedPath"); }

    CBrelvoApp();
    ~CBrelvoApp() override;

    // Start-up: checks that a socket can be created ("Windows sockets initialization failed."
    // otherwise), creates the hidden about box and the main frame, reopens the project remembered
    // at the last exit and shows the frame. False: the program must end.
    bool InitInstance();
    // Destroys the about box and the main frame. Called once after the event loop ends.
    void ExitInstance();

    // --- current project ---------------------------------------------------------------------
    // Full path of the current project file, empty while no project is open.
    QString ProjectPath() const { return m_strProjectPath; }
    // Makes path current without reading it (a project just written), locks it and reads its
    // sidecar document.
    void SetProjectPath(const QString& path);
    // True while the current project is held by another running program and was opened
    // read-only: no file of it is written (each attempt says so).
    bool IsProjectReadOnly() const { return m_projectReadOnly; }

    // Makes the project file at path current. Nothing changes (and false is returned) unless the
    // path ends in ".bp" (any letter case), the file reads as a project, and either no other
    // running program holds the project or the user chose to open it read-only. Otherwise: the path
    // becomes current, every open window closes (each modified one asks whether to save), the
    // status pane is emptied, the tree shows the project, and every window node (path ending in
    // ".show") is opened in list order from the project's folder. A window file that cannot be
    // opened is reported and skipped.
    bool OpenProjectFile(const QString& path);

    // --- windows -------------------------------------------------------------------------------
    // Opens the window file at path as a tab, maximised and active, and returns its frame. A file
    // already open is only activated. A missing or unreadable file, anything but a regular file,
    // and a file whose name an open window already carries are reported in a message box and
    // give null: two open windows never share one file or one name.
    CChildFrame* OpenWindowFile(const QString& path);
    // The open window, other than except, that writes to file (links resolved) or carries name;
    // null when there is none.
    CChildFrame* WindowUsing(
        const QString& file, const QString& name, const CChildFrame* except = nullptr) const;
    // Closes every open window now, each modified one with its save prompt. False when a prompt
    // was cancelled (that window stays open).
    bool CloseAllWindows();
    // Closes every open window whose name (file name with ".show") is exactly name. False when a
    // save prompt was cancelled. Without askToSave the windows close without their save prompt,
    // their changes dropped (their file is about to be deleted).
    bool CloseWindowByName(const QString& name, bool askToSave = true);
    // Closes the active window (command 57602); nothing without one.
    void CloseActiveWindow();
    // The open connection windows, in the order they were opened.
    QList<CBrelvoDlg*> OpenWindows() const;
    // Their frames, in the same order.
    QList<CChildFrame*> OpenFrames() const;
    CChildFrame* ActiveFrame() const;

    // Before the main frame closes: asks about every modified window (Yes saves, No does not,
    // Cancel keeps the program running and writes nothing), then remembers the current project
    // path (also when empty). False when cancelled or when a save failed (that failure is shown).
    // Asks nothing when the ending session has just asked (OnCommitDataRequest) and no window
    // changed since.
    bool SaveAllModified();

    // The desktop session is ending (log out, shut down): the same questions as Exit when the
    // session manager lets the program ask, else none; the project path is remembered. A
    // cancelled question or a failed save asks the session manager to cancel the shutdown.
    void OnCommitDataRequest(QSessionManager& manager);

    // The system asks the program to end (SIGTERM, SIGINT, SIGHUP): it ends as Exit does, but
    // asks nothing, since nobody may be there to answer. Changes not saved are dropped; the
    // project path is remembered, and ExitInstance then removes the project's lock.
    void EndWithoutQuestions();

    // The main frame: tree pane (Tree(): AddWindowNode, ExpandTree; LoadProjectTree,
    // TakeSelectedWindow), status pane (OutputBar(): RemoveAllRows, ResetCounters) and every
    // command's action (Action(id)).
    CMainFrame* MainFrame() const { return m_pMainFrame; }
    CAboutDlg* AboutDlg() const { return m_pAboutDlg; }

    // --- start-up options, set before InitInstance ----------------------------------------------
    // A project named on the command line: opened instead of the remembered one.
    void SetStartProject(const QString& path) { m_startProject = path; }
    // "zh" or "en" from the command line, empty when not given; it wins over the user's choice.
    void SetInterfaceLanguage(const QString& language) { m_interfaceLanguage = language; }
    QString InterfaceLanguage() const { return m_interfaceLanguage; }

    // --- test seam ----------------------------------------------------------------------------
    // Replaces the socket start-up probe (true: sockets can be created).
    void SetSocketProbe(std::function<bool()> probe) { m_socketProbe = std::move(probe); }
    // Replaces the session manager's answer to "may the program ask the user now?".
    void SetSessionInteraction(std::function<bool(QSessionManager&)> ask)
    {
        m_sessionInteraction = std::move(ask);
    }

Q_SIGNALS:
    // A window was opened, closed or saved under a new name: OpenWindows() or their titles changed.
    void windowsChanged();

private:
    void ConnectOwnCommands();
    void InstallCommands();
    void OnAppAbout();
    void OnSave();
    void OnSaveAs();
    void OnTreeWindowClicked(const TreeNodeData& node);
    // The save prompt for every modified window; false at Cancel or a failed save.
    bool AskToSaveModifiedWindows();
    // Locks the project at path for this program, asking what to do when another one holds it.
    // False when the user cancelled; otherwise lock and readOnly say how it is to be opened.
    bool LockProject(const QString& path, std::unique_ptr<ProjectLock>& lock, bool& readOnly);
    void MakeLockCurrent(std::unique_ptr<ProjectLock> lock, bool readOnly);
    QString ReadRememberedProject() const;
    // The current project's sidecar document: read when the project becomes current (a damaged one
    // is reported in the status bar and ignored), a window's part written when the window is saved.
    void LoadSidecar();
    // project: the project the window was opened in (the current one may have changed since).
    void SaveWindowSidecar(CChildFrame* frame, const QString& windowPath, const QString& project);
    void WriteRememberedProject() const;

    CAboutDlg* m_pAboutDlg = nullptr;
    CMainFrame* m_pMainFrame = nullptr;
    QString m_strProjectPath;
    ProjectSidecar m_sidecar;
    QList<QPointer<CChildFrame>> m_frames;  // open order
    std::function<bool()> m_socketProbe;
    std::function<bool(QSessionManager&)> m_sessionInteraction;
    // The ending session's questions were answered and no window changed since.
    bool m_sessionSettled = false;
    QString m_startProject;
    QString m_interfaceLanguage;
    std::unique_ptr<ProjectLock> m_projectLock;  // of the current project, when this program holds it
    bool m_projectReadOnly = false;
    // The project, window and batch commands, each connected to its actions of the frame.
    std::unique_ptr<ProjectCommands> m_projectCommands;
    std::unique_ptr<WindowCommands> m_windowCommands;
    std::unique_ptr<BatchCommands> m_batchCommands;
};
