#pragma once
// The tab that hosts one connection window: it owns the document and the view, shows the
// window's name as its title, asks whether to save a modified window when it closes, and takes
// the window's row out of the status pane when it goes.
#include <QMdiSubWindow>
#include <QPointer>

class CBrelvoDlg;
class CBrelvoDoc;
class CBrelvoView;
class COutputBar;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes ownership of doc; creates the view (and with it the connection window).
    CChildFrame(CBrelvoDoc* doc, COutputBar* statusPane, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CBrelvoDoc* Document() const { return m_doc; }
    CBrelvoView* View() const { return m_view; }
    CBrelvoDlg* Dlg() const;
    // True once the frame has agreed to close; it is then on its way out.
    bool IsClosing() const { return m_closing; }

    // Sends the connection's status reports straight to the status pane (synchronously).
    void ConnectStatus();

    // Writes the window's record to its file. A failed write is told in a message box that names
    // the file and the reason; the window then stays modified and false is returned.
    bool SaveDocument();

    // The save prompt text for a modified window.
    static QString SavePromptText(const QString& title);
    // The message for a write of the window file at path that failed for reason.
    static QString SaveFailedText(const QString& path, const QString& reason);

Q_SIGNALS:
    // The frame accepted its close; the connection window is already gone.
    void frameClosed(CChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RemoveStatusRow();
    // The connection window is shown once its tab is the one on top of its group: the tabs
    // below are covered by it, and a project of 200 windows would otherwise lay out, polish and
    // paint every one of them when the main window first shows.
    bool IsOnTop() const;
    void ShowContent();
    void ScheduleContentCheck();

    CBrelvoDoc* m_doc = nullptr;
    CBrelvoView* m_view = nullptr;
    QPointer<COutputBar> m_statusPane;
    const void* m_statusOwner = nullptr;
    QMetaObject::Connection m_statusConnection;
    QMetaObject::Connection m_eventConnection;  // link events: the status row's tooltip
    QMetaObject::Connection m_testConnection;   // link test verdicts: the status row's test cell
    bool m_closing = false;
    bool m_showing = false;  // in showEvent
    bool m_contentCheckPending = false;
};
