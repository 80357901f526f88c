/*
 * Opens a project's windows without a user interface and gives each one a connection, a send list
 * with its runner, and its signal databases. Open reads the project nodes and the sidecar, then
 * builds the windows one by one; SetUp turns a stored record into connection settings. Later calls
 * reach a window through Find, which shares its name rule with Open through WindowFileName.
 */
#include "run/HeadlessProject.h"

#include <QFileInfo>

#include "persist/ProjectFile.h"
#include "persist/ProjectSidecar.h"
#include "persist/WindowFile.h"
#include "sendlist/SendListJson.h"
#include "signals/DatabaseSettings.h"

QString WindowFileName(const QString& name)
{
    // "A" becomes "A.show", while "A.SHOW" is kept as it is because the suffix test ignores case.
    return name.endsWith(QStringLiteral(".show"), Qt::CaseInsensitive) ? name
                                                                       : name + QStringLiteral(".show");
}

void HeadlessProject::SetUp(
    CConnection& connection, const SaveData& record, const QString& name, const QString& projectPath)
{
    connection.m_SaveData = record;
    connection.SetName(name.toStdString());
    const FrameCtrlData& f = record.m_FrameCtrlData;
    connection.SetHexSend(f.FramDataHex != 0);
    connection.SetIdAutoInc(f.FramIdAutoInc != 0);
    connection.SetPeriod(SendPeriodOf(f));
    connection.Initialise(QString::fromStdString(f.strFrameId), QString::fromStdString(f.strFrameData));
    // Logging is started last, with the folder of the project rather than that of the window file.
    if (f.FramRecvSave != 0)
        connection.StartLogging(ProjectFolderOf(projectPath).toStdString());
}

bool HeadlessProject::Open(const QString& projectPath, const QStringList& only, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    std::vector<TreeNodeData> nodes;
    if (!LoadProjectFile(projectPath, nodes))
        return fail(QStringLiteral("cannot read project '%1'").arg(projectPath));
    // Made absolute so the sidecar, window files and databases are looked up from the same path
    // whatever form the caller gave.
    m_projectPath = QFileInfo(projectPath).absoluteFilePath();
    // A sidecar that cannot be read never stops a project from opening: the lists are empty.
    ProjectSidecar sidecar;
    // Only Damaged is recorded as a problem; other results leave m_sidecarProblem untouched.
    if (sidecar.Load(m_projectPath) == ProjectSidecar::LoadResult::Damaged)
        m_sidecarProblem
            = QStringLiteral("%1: %2").arg(ProjectSidecar::PathFor(m_projectPath), sidecar.ErrorText());
    QStringList wanted;
    for (const QString& name : only)
        wanted << WindowFileName(name);
    QStringList found;
    for (const TreeNodeData& node : nodes) {
        if (!IsWindowNodePath(node.m_strPath))
            continue;
        const QString name = QString::fromStdString(node.m_strValue);
        // An empty list of wanted names lets every window node through.
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        const QString path = FindWindowFile(m_projectPath, node);
        SaveData record;
        InitSaveData(record);
        // An empty path means no file was found, so the message falls back to the window's name.
        if (path.isEmpty() || !LoadSaveData(path, record))
            return fail(QStringLiteral("cannot read window file '%1'").arg(path.isEmpty() ? name : path));
        HeadlessWindow window;
        window.name = name;
        window.path = path;
        // The connection lives on the heap, so the runner and the lambda below can keep pointing
        // to it when the window is moved into m_windows.
        window.connection = std::make_unique<CConnection>();
        SetUp(*window.connection, record, name, m_projectPath);
        window.sendList = SendListFromJson(sidecar.Window(name));
        window.listRunner = std::make_unique<SendListRunner>(*window.connection);
        window.databases = std::make_unique<WindowDatabases>();
        CConnection* connection = window.connection.get();
        // Connected before SetChoices, so a change raised by that first load already reaches the
        // connection. The connection is also the context object, so the link ends when it is
        // destroyed.
        QObject::connect(window.databases.get(), &WindowDatabases::changed, connection,
            [connection, databases = window.databases.get()] {
                connection->SetDatabases(databases->Databases());
            });
        window.databases->SetChoices(
            DatabaseChoicesFromJson(sidecar.Window(name), ProjectFolderOf(m_projectPath)));
        m_windows.push_back(std::move(window));
        found << name;
    }
    for (const QString& name : wanted) {
        // Catches names that matched no window node. With names "A" and "B" and only A.show in the
        // project, the error names B.show.
        if (!found.contains(name))
            return fail(QStringLiteral("window '%1' is not in the project").arg(name));
    }
    return true;
}

bool HeadlessProject::AddDatabase(const QString& window, const QString& path, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    HeadlessWindow* w = Find(window);
    if (!w)
        return fail(QStringLiteral("window '%1' is not open").arg(window));
    w->databases->Add({ QFileInfo(path).absoluteFilePath(), DbcEncoding::kAuto });
    // Add puts the file at the end, so back() is the one just added. The text is copied because
    // Remove drops the entry it came from.
    const std::string refused = w->databases->Files().back().error;
    if (refused.empty())
        return true;
    w->databases->Remove(w->databases->Files().size() - 1);
    return fail(QString::fromStdString(refused)); // names the file and why
}

HeadlessWindow* HeadlessProject::Find(const QString& name)
{
    // The suffix is completed first, then the names are compared with case. The returned pointer
    // holds only until m_windows changes.
    const QString file = WindowFileName(name);
    for (HeadlessWindow& w : m_windows) {
        if (w.name == file)
            return &w;
    }
    return nullptr;
}

bool HeadlessWindow::StartList(QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Checked apart from Start so the caller can tell a missing list from one with no row to send.
    if (!HasSendList())
        return fail(QStringLiteral("window '%1' has no send list").arg(name));
    if (!listRunner->Start(sendList))
        return fail(
            QStringLiteral("the send list of window '%1' has no enabled row that can be sent").arg(name));
    return true;
}
