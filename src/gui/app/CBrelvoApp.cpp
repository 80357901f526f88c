#include "app/CBrelvoApp.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSettings>
#include <QStatusBar>
#include <QWidget>
#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "app/BatchCommands.h"
#include "app/BridgeCommands.h"
#include "app/CAboutDlg.h"
#include "app/CBrelvoDoc.h"
#include "app/CBrelvoView.h"
#include "app/CChildFrame.h"
#include "app/InterfaceLanguage.h"
#include "app/MessageBox.h"
#include "app/ProjectCommands.h"
#include "app/ProjectLock.h"
#include "app/WindowCommands.h"
#include "app/WindowNodeFiles.h"
#include "channel/CBrelvoDlg.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/CSmartTreeCtrl.h"
#include "panes/CTabGroupArea.h"
#include "panes/CommandIds.h"
#include "persist/ProjectFile.h"
#include "persist/RegularFile.h"
#include "persist/TreeNodeData.h"

namespace {
// While many windows are added, each one's maximising would otherwise walk every widget of every
// window already there to switch its updates off and on again. With the area's updates off those
// walks stop at once; one walk at the end switches everything back on. Nesting is harmless.
class UpdatesPaused {
public:
    explicit UpdatesPaused(QWidget* widget) : m_widget(widget), m_wasEnabled(widget->updatesEnabled())
    {
        if (m_wasEnabled)
            m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesPaused()
    {
        if (m_wasEnabled)
            m_widget->setUpdatesEnabled(true);
    }
    UpdatesPaused(const UpdatesPaused&) = delete;
    UpdatesPaused& operator=(const UpdatesPaused&) = delete;

private:
    QWidget* m_widget;
    bool m_wasEnabled;
};

bool CanCreateSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The path with links and "." / ".." resolved where it exists, else made absolute.
QString ResolvedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

CBrelvoApp::CBrelvoApp()
    : m_pAboutDlg(nullptr)
    , m_socketProbe(CanCreateSocket)
    , m_sessionInteraction([](QSessionManager& manager) { return manager.allowsInteraction(); })
{
}

CBrelvoApp::~CBrelvoApp() { ExitInstance(); }

bool CBrelvoApp::InitInstance()
{
    // Before any window exists: the command line's --lang wins over the user's last choice.
    InterfaceLanguage::Instance().Apply(InterfaceLanguage::StartLanguage(m_interfaceLanguage));
    if (!m_socketProbe()) {
        MessageBox::critical(nullptr, QStringLiteral("Windows sockets initialization failed."));
        return false;
    }
    m_pAboutDlg = new CAboutDlg(nullptr);  // modeless, hidden until the About command

    m_pMainFrame = new CMainFrame;
    m_pMainFrame->SetCloseGuard([this] { return SaveAllModified(); });
#ifndef QT_NO_SESSIONMANAGER
    // Logging out or shutting down asks about modified windows as Exit does. The manager is only
    // valid during the signal, so the call is direct.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &CBrelvoApp::OnCommitDataRequest,
            Qt::DirectConnection);
#endif
    ConnectOwnCommands();
    InstallCommands();
    m_pMainFrame->RestoreLayout();

    // A project named on the command line is opened instead of the remembered one.
    {
        const UpdatesPaused paused(m_pMainFrame->TabGroups());
        OpenProjectFile(m_startProject.isEmpty() ? ReadRememberedProject() : m_startProject);
        m_pMainFrame->show();
    }
    return true;
}

void CBrelvoApp::ExitInstance()
{
    for (const QPointer<CChildFrame>& frame : m_frames) {
        if (frame)
            disconnect(frame, nullptr, this, nullptr);
    }
    m_frames.clear();
    m_batchCommands.reset();
    m_windowCommands.reset();
    m_projectCommands.reset();
    m_projectLock.reset();
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    delete m_pAboutDlg;
    m_pAboutDlg = nullptr;
}

void CBrelvoApp::ConnectOwnCommands()
{
    using namespace CommandId;
    CMainFrame* frame = m_pMainFrame;
    connect(frame->Action(About), &QAction::triggered, this, &CBrelvoApp::OnAppAbout);
    connect(frame->Action(CloseWindow), &QAction::triggered, this, &CBrelvoApp::CloseActiveWindow);
    connect(frame->Action(Save), &QAction::triggered, this, &CBrelvoApp::OnSave);
    connect(frame->Action(SaveAs), &QAction::triggered, this, &CBrelvoApp::OnSaveAs);
    connect(frame->Tree(), &CSmartTreeCtrl::windowNodeClicked, this, &CBrelvoApp::OnTreeWindowClicked);
}

void CBrelvoApp::InstallCommands()
{
    // The project, window and batch commands are connected here by their own modules.
    new ProjectCommands(*this, m_pMainFrame);
    new WindowCommands(*this, m_pMainFrame);
    new BatchCommands(*this, m_pMainFrame);
    new BridgeCommands(*this, m_pMainFrame);
}

QString CBrelvoApp::ReadRememberedProject() const
{
    QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    return settings.value(ProjectPathKey(), QString()).toString();
}

void CBrelvoApp::WriteRememberedProject() const
{
    QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    settings.setValue(ProjectPathKey(), m_strProjectPath);
    settings.sync();
}

void CBrelvoApp::SetProjectPath(const QString& path)
{
    m_strProjectPath = path;
    std::unique_ptr<ProjectLock> lock;
    bool readOnly = false;
    if (!path.isEmpty()) {
        lock = std::make_unique<ProjectLock>(path);
        // A project just made: no other program can have it open, so nothing is asked.
        const ProjectLock::State state = lock->TryLock();
        readOnly = state == ProjectLock::State::HeldElsewhere;
        if (state != ProjectLock::State::Held)
            lock.reset();
    }
    MakeLockCurrent(std::move(lock), readOnly);
    LoadSidecar();
}

bool CBrelvoApp::LockProject(const QString& path, std::unique_ptr<ProjectLock>& lock, bool& readOnly)
{
    readOnly = false;
    // Opening the current project again keeps the lock this program already holds.
    if (m_projectLock && QFileInfo(m_projectLock->ProjectFile()) == QFileInfo(path)) {
        lock = std::move(m_projectLock);
        return true;
    }
    lock = std::make_unique<ProjectLock>(path);
    switch (lock->TryLock()) {
    case ProjectLock::State::Held:
        return true;
    case ProjectLock::State::NotPossible:
        lock.reset();
        return true;
    case ProjectLock::State::HeldHere:
        // The current project's folder was moved or renamed with its lock file inside.
        m_projectLock.reset();
        if (!lock->TakeOver())
            lock.reset();
        return true;
    case ProjectLock::State::HeldElsewhere:
        break;
    }
    const auto answer = MessageBox::warning(m_pMainFrame, lock->HeldElsewhereQuestion(),
                                            QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Cancel);
    lock.reset();
    if (answer != QMessageBox::Open)
        return false;
    readOnly = true;
    return true;
}

void CBrelvoApp::MakeLockCurrent(std::unique_ptr<ProjectLock> lock, bool readOnly)
{
    m_projectLock = std::move(lock);
    m_projectReadOnly = readOnly;
    if (m_pMainFrame)
        m_pMainFrame->ShowReadOnly(readOnly);
}

void CBrelvoApp::LoadSidecar()
{
    if (m_sidecar.Load(m_strProjectPath) != ProjectSidecar::LoadResult::Damaged || !m_pMainFrame)
        return;
    const QString name = QFileInfo(ProjectSidecar::PathFor(m_strProjectPath)).fileName();
    m_pMainFrame->statusBar()->showMessage(
        tr("项目设置文件“%1”无法读取（%2），已忽略，窗口使用默认设置。").arg(name, m_sidecar.ErrorText()),
        15000);
}

void CBrelvoApp::SaveWindowSidecar(CChildFrame* frame, const QString& windowPath, const QString& project)
{
    CBrelvoDlg* dlg = frame ? frame->Dlg() : nullptr;
    if (!dlg || project.isEmpty())
        return;
    // A window of the project being left (saved while it closes) goes into that project's file.
    ProjectSidecar other;
    if (project != m_strProjectPath)
        other.Load(project);
    ProjectSidecar& sidecar = project == m_strProjectPath ? m_sidecar : other;
    const QString key = QFileInfo(windowPath).fileName();
    QJsonObject window = sidecar.Window(key);
    dlg->StoreSidecarSettings(window, project);
    sidecar.SetWindow(key, window);
    if (!sidecar.Save(project) && m_pMainFrame) {
        m_pMainFrame->statusBar()->showMessage(
            tr("无法写入项目设置文件“%1”：%2")
                .arg(QDir::toNativeSeparators(ProjectSidecar::PathFor(project)), sidecar.ErrorText()),
            15000);
    }
}

bool CBrelvoApp::OpenProjectFile(const QString& path)
{
    if (!m_pMainFrame || path.right(3).toLower() != QLatin1String(".bp"))
        return false;
    std::vector<TreeNodeData> nodes;
    if (!LoadProjectFile(path, nodes))
        return false;  // the previous project stays current, its windows open
    std::unique_ptr<ProjectLock> lock;
    bool readOnly = false;
    if (!LockProject(path, lock, readOnly))
        return false;
    m_strProjectPath = path;
    MakeLockCurrent(std::move(lock), readOnly);
    const UpdatesPaused paused(m_pMainFrame->TabGroups());
    CloseAllWindows();
    LoadSidecar();
    m_pMainFrame->OutputBar()->RemoveAllRows();
    m_pMainFrame->LoadProjectTree(nodes);
    for (const TreeNodeData& node : nodes) {
        if (!IsWindowNodePath(node.m_strPath))
            continue;
        QString refusal;
        if (WindowNodeFile(path, node, nodes, &refusal).isEmpty()) {
            MessageBox::warning(m_pMainFrame, refusal);
            continue;
        }
        // Under its name on this system, also when the file was unpacked with its Windows name.
        OpenWindowFile(FindWindowFile(path, node));
    }
    return true;
}

CChildFrame* CBrelvoApp::OpenWindowFile(const QString& path)
{
    if (!m_pMainFrame || path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    for (CChildFrame* frame : OpenFrames()) {
        if (!canonical.isEmpty() && frame->Document()->CanonicalPath() == canonical) {
            m_pMainFrame->TabGroups()->SetActiveSubWindow(frame);
            return frame;
        }
    }
    QFile file;
    if (!OpenRegularFileForReading(file, path)) {
        MessageBox::warning(m_pMainFrame,
                            tr("无法打开窗口文件“%1”。\n文件不存在或无法读取。")
                                .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
        return nullptr;
    }
    file.close();
    // The name is the window's identity in the status pane, the log files and the project.
    if (CChildFrame* namesake = WindowUsing(path, info.fileName())) {
        MessageBox::warning(m_pMainFrame,
            tr("已有名为“%1”的窗口打开，“%2”未打开。")
                .arg(namesake->Document()->Title(), QDir::toNativeSeparators(info.absoluteFilePath())));
        return nullptr;
    }

    auto* doc = new CBrelvoDoc(path);
    doc->SetReadOnly(m_projectReadOnly);
    auto* frame = new CChildFrame(doc, m_pMainFrame->OutputBar());
    m_frames << frame;
    connect(frame, &QObject::destroyed, this, [this, frame] {
        m_frames.removeIf([frame](const QPointer<CChildFrame>& p) { return p.isNull() || p.data() == frame; });
        Q_EMIT windowsChanged();
    });
    // A window saved under a new name is another window to whoever lists them by name (the bridge's buses).
    connect(doc, &CBrelvoDoc::titleChanged, this, &CBrelvoApp::windowsChanged);
    connect(frame, &CChildFrame::frameClosed, this, [this](CChildFrame* closed) {
        m_frames.removeAll(QPointer<CChildFrame>(closed));
        Q_EMIT windowsChanged();
    });
    CBrelvoDlg* dlg = frame->Dlg();
    connect(dlg, &CBrelvoDlg::closeRequested, frame, &QWidget::close, Qt::QueuedConnection);
    // A pair test receives on another open window of the project.
    dlg->SetLinkTestPeersProvider([this, frame] {
        std::vector<LinkTestPeer> peers;
        for (CChildFrame* other : OpenFrames()) {
            if (other != frame && other->Dlg())
                peers.push_back({other->Document()->Title(), &other->Dlg()->Connection()});
        }
        return peers;
    });
    // A change after the session's questions were answered must be asked about again.
    connect(dlg, &CBrelvoDlg::documentModified, this, [this] { m_sessionSettled = false; });

    // In the frame's area first, so the window's own start-up sees the main window as its top.
    m_pMainFrame->TabGroups()->AddSubWindow(frame);
    frame->ConnectStatus();
    frame->View()->OnInitialUpdate([this] { return m_strProjectPath; });
    dlg->LoadSidecarSettings(m_sidecar.Window(doc->Title()));
    connect(doc, &CBrelvoDoc::documentSaved, this,
            [this, frame, project = m_strProjectPath](const QString& saved) { SaveWindowSidecar(frame, saved, project); });
    frame->setWindowTitle(doc->Title());
    Q_EMIT windowsChanged();
    return frame;
}

CChildFrame* CBrelvoApp::WindowUsing(
    const QString& file, const QString& name, const CChildFrame* except) const
{
    const QString resolved = ResolvedPath(file);
    for (CChildFrame* frame : OpenFrames()) {
        if (frame == except)
            continue;
        if (frame->Document()->Title() == name || frame->Document()->CanonicalPath() == resolved)
            return frame;
    }
    return nullptr;
}

QList<CChildFrame*> CBrelvoApp::OpenFrames() const
{
    QList<CChildFrame*> frames;
    for (const QPointer<CChildFrame>& frame : m_frames) {
        if (frame && !frame->IsClosing())
            frames << frame;
    }
    return frames;
}

QList<CBrelvoDlg*> CBrelvoApp::OpenWindows() const
{
    QList<CBrelvoDlg*> windows;
    for (CChildFrame* frame : OpenFrames()) {
        if (CBrelvoDlg* dlg = frame->Dlg())
            windows << dlg;
    }
    return windows;
}

CChildFrame* CBrelvoApp::ActiveFrame() const
{
    if (!m_pMainFrame)
        return nullptr;
    auto* frame = qobject_cast<CChildFrame*>(m_pMainFrame->TabGroups()->ActiveSubWindow());
    return frame && !frame->IsClosing() ? frame : nullptr;
}

bool CBrelvoApp::CloseAllWindows()
{
    bool all = true;
    for (CChildFrame* frame : OpenFrames())
        all = frame->close() && all;
    return all;
}

bool CBrelvoApp::CloseWindowByName(const QString& name, bool askToSave)
{
    bool all = true;
    for (CChildFrame* frame : OpenFrames()) {
        if (frame->Document()->Title() != name)
            continue;
        if (!askToSave)
            frame->Document()->SetModifiedFlag(false); // nothing to ask: its changes are dropped
        all = frame->close() && all;
    }
    return all;
}

void CBrelvoApp::CloseActiveWindow()
{
    if (CChildFrame* frame = ActiveFrame())
        frame->close();
}

bool CBrelvoApp::AskToSaveModifiedWindows()
{
    for (CChildFrame* frame : OpenFrames()) {
        CBrelvoDoc* doc = frame->Document();
        if (!doc->IsModified())
            continue;
        const auto answer = MessageBox::question(
            m_pMainFrame, CChildFrame::SavePromptText(doc->Title()),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton)
            return false;
        // A window whose changes could not be written keeps the program open.
        if (answer == QMessageBox::Yes && !frame->SaveDocument())
            return false;
    }
    return true;
}

bool CBrelvoApp::SaveAllModified()
{
    // After the session's questions the close that ends the session asks nothing more (the
    // user cannot answer by then).
    if (!m_sessionSettled && !AskToSaveModifiedWindows())
        return false;
    WriteRememberedProject();
    return true;
}

void CBrelvoApp::OnCommitDataRequest(QSessionManager& manager)
{
    m_sessionSettled = false;
    const QList<CChildFrame*> frames = OpenFrames();
    const bool anyModified = std::any_of(
        frames.begin(), frames.end(), [](CChildFrame* f) { return f->Document()->IsModified(); });
    // Without leave to ask, nothing is written that the user did not agree to: the windows'
    // files stay as they are.
    if (anyModified && m_sessionInteraction(manager)) {
        const bool answered = AskToSaveModifiedWindows();
        manager.release();
        if (!answered) {
            manager.cancel();
            return;
        }
    }
    WriteRememberedProject();
    m_sessionSettled = true;
}

void CBrelvoApp::EndWithoutQuestions()
{
    // As after the session's questions: the main frame's close asks nothing more.
    m_sessionSettled = true;
    if (m_pMainFrame)
        m_pMainFrame->close();
    else
        WriteRememberedProject();
    QCoreApplication::quit();
}

void CBrelvoApp::OnAppAbout()
{
    if (m_pAboutDlg)
        m_pAboutDlg->ShowAbout();
}

void CBrelvoApp::OnSave()
{
    if (CChildFrame* frame = ActiveFrame())
        frame->SaveDocument();
}

void CBrelvoApp::OnSaveAs()
{
    CChildFrame* frame = ActiveFrame();
    if (!frame)
        return;
    CBrelvoDoc* doc = frame->Document();
    if (doc->IsReadOnly()) {
        MessageBox::warning(m_pMainFrame, ProjectLock::ReadOnlyRefusal());
        return;
    }
    QString path = MessageBox::getSaveFileName(m_pMainFrame, tr("另存为"), doc->PathName(),
                                               tr("窗口文件 (*.show)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".show"), Qt::CaseInsensitive))
        path += QStringLiteral(".show");
    // Every question is about the name that is really written, ".show" included.
    const QFileInfo target(path);
    const QString shown = QDir::toNativeSeparators(target.absoluteFilePath());
    if (CChildFrame* other = WindowUsing(path, target.fileName(), frame)) {
        MessageBox::warning(m_pMainFrame,
            other->Document()->CanonicalPath() == ResolvedPath(path)
                ? tr("“%1”是另一个已打开窗口的文件，不能用它另存。").arg(shown)
                : tr("已有名为“%1”的窗口打开，两个窗口不能同名。").arg(target.fileName()));
        return;
    }
    const bool ownFile = ResolvedPath(path) == doc->CanonicalPath();
    if (!ownFile && (target.exists() || target.isSymLink())) {
        const auto answer
            = MessageBox::question(m_pMainFrame, tr("“%1”已存在。\n要替换它吗？").arg(shown),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // The record goes to the new file, and the window carries the new name from now on. The
    // project file is not changed: it still lists the old file.
    QString error;
    if (!doc->OnSaveDocument(path, &error)) {
        MessageBox::warning(m_pMainFrame, CChildFrame::SaveFailedText(path, error));
        return;
    }
    doc->SetPathName(path);
    if (CBrelvoDlg* dlg = frame->Dlg()) {
        dlg->SetName(doc->Title().toStdString());
        dlg->Connection().ReportStatus();
    }
}

void CBrelvoApp::OnTreeWindowClicked(const TreeNodeData& node)
{
    // The window's file is looked for in the current project's folder, by the node's file name.
    // A name that is not a window file name there, or whose file an earlier node of the tree
    // owns, is refused rather than followed.
    const std::vector<TreeNodeData>& windows = m_pMainFrame->Tree()->m_levels.size() > 1
        ? m_pMainFrame->Tree()->m_levels[1]
        : std::vector<TreeNodeData> {};
    QString refusal;
    const QString file = WindowNodeFile(m_strProjectPath, node, windows, &refusal);
    if (file.isEmpty()) {
        MessageBox::warning(m_pMainFrame, refusal);
        return;
    }
    OpenWindowFile(file);
}
