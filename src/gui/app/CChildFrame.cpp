#include "app/CChildFrame.h"

#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>

#include "app/CBrelvoDoc.h"
#include "app/CBrelvoView.h"
#include "app/MessageBox.h"
#include "channel/CBrelvoDlg.h"
#include "panes/COutputBar.h"

namespace {
constexpr size_t kToolTipEvents = 8;  // the newest link events a status row's tooltip lists
}

CChildFrame::CChildFrame(CBrelvoDoc* doc, COutputBar* statusPane, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(doc), m_statusPane(statusPane)
{
    setObjectName(QStringLiteral("ChildFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_doc->setParent(this);
    m_view = new CBrelvoView(m_doc, this);
    m_view->hide(); // until the tab is on top (ShowContent)
    setWidget(m_view);
    setWindowTitle(m_doc->Title());
    setWindowIcon(QIcon(QStringLiteral(":/brelvo.svg")));
    // No system menu: the tab's close button and the window commands do everything.
    setSystemMenu(nullptr);
    // A tab is always maximized in its group, so its title bar and frame are never drawn; without
    // them the frame does not measure and elide its title again at every move, resize and
    // activation (hundreds of times per window while a project of 200 opens).
    setWindowFlag(Qt::FramelessWindowHint);
    connect(m_doc, &CBrelvoDoc::titleChanged, this, &QWidget::setWindowTitle);
    // A visible tab activated by the user (a click, a window command) shows its window at once.
    // Tabs are also activated as they are added and as they are shown, and when the main window
    // first shows, every tab is shown and activated in turn: the one on top is only known once
    // they all are.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        if (isVisible() && !m_showing)
            ShowContent();
        else
            ScheduleContentCheck();
    });
}

void CChildFrame::showEvent(QShowEvent* event)
{
    m_showing = true;
    QMdiSubWindow::showEvent(event);
    m_showing = false;
    ScheduleContentCheck();
}

void CChildFrame::ScheduleContentCheck()
{
    if (!m_view || !m_view->isHidden() || m_contentCheckPending)
        return;
    m_contentCheckPending = true;
    // Queued before the paint the show asked for, so the tab on top is never painted empty.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_contentCheckPending = false;
            if (isVisible() && IsOnTop())
                ShowContent();
        },
        Qt::QueuedConnection);
}

bool CChildFrame::IsOnTop() const
{
    QMdiArea* area = mdiArea();
    if (!area)
        return true;
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    return stack.isEmpty() || stack.last() == this;
}

void CChildFrame::ShowContent()
{
    if (m_view && m_view->isHidden())
        m_view->show();
}

CChildFrame::~CChildFrame()
{
    // Also when the frame goes with the main window, without a close of its own.
    RemoveStatusRow();
}

CBrelvoDlg* CChildFrame::Dlg() const { return m_view ? m_view->Dlg() : nullptr; }

void CChildFrame::ConnectStatus()
{
    CBrelvoDlg* dlg = Dlg();
    if (!dlg || !m_statusPane)
        return;
    m_statusOwner = dlg->Connection().Status().pOwner;
    COutputBar* pane = m_statusPane;
    m_statusConnection = connect(&dlg->Connection(), &CConnection::statusReported, pane,
            [pane](const ConnectionStatus& status) { pane->UpdateConnection(status); },
            Qt::DirectConnection);
    const CConnection* connection = &dlg->Connection();
    const void* owner = m_statusOwner;
    m_eventConnection = connect(connection, &CConnection::linkEventAdded, pane, [pane, connection, owner] {
        pane->SetConnectionToolTip(owner, tr("连接事件：\n") + connection->Events().Recent(kToolTipEvents));
    });
    m_testConnection = connect(dlg, &CBrelvoDlg::linkTestFinished, pane,
                               [pane, owner](const LinkTestSummary& summary) { pane->SetTestSummary(owner, summary); });
}

QString CChildFrame::SavePromptText(const QString& title)
{
    return tr("是否保存对“%1”的更改？").arg(title);
}

QString CChildFrame::SaveFailedText(const QString& path, const QString& reason)
{
    return tr("无法保存文件“%1”：\n%2").arg(QDir::toNativeSeparators(path), reason);
}

bool CChildFrame::SaveDocument()
{
    QString error;
    if (m_doc->OnSaveDocument(m_doc->PathName(), &error))
        return true;
    MessageBox::warning(this, SaveFailedText(m_doc->PathName(), error));
    return false;
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    if (m_doc->IsModified()) {
        const auto answer = MessageBox::question(
            this, SavePromptText(m_doc->Title()),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton) {
            event->ignore();
            return;
        }
        // A window whose changes could not be written stays open with them.
        if (answer == QMessageBox::Yes && !SaveDocument()) {
            event->ignore();
            return;
        }
    }
    m_closing = true;
    // The row goes first, then the connection window: its sockets close and its logger stops
    // now, so a window opened next on the same port finds it free.
    RemoveStatusRow();
    m_view->DestroyDlg();
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT frameClosed(this);
}

void CChildFrame::RemoveStatusRow()
{
    // A report made while the window shuts down must not bring the row back.
    disconnect(m_statusConnection);
    disconnect(m_eventConnection);
    disconnect(m_testConnection);
    if (m_statusOwner && m_statusPane)
        m_statusPane->RemoveConnectionRow(m_statusOwner);
    m_statusOwner = nullptr;
}
