#pragma once
// The view of one connection window: it owns the CBrelvoDlg and keeps it filling its area.
#include <QPointer>
#include <QWidget>
#include <functional>

class CBrelvoDlg;
class CBrelvoDoc;
class QMenu;

class CBrelvoView : public QWidget {
    Q_OBJECT
public:
    CBrelvoView(CBrelvoDoc* doc, QWidget* parent = nullptr);
    ~CBrelvoView() override;

    CBrelvoDoc* Document() const { return m_doc; }
    CBrelvoDlg* Dlg() const { return m_pDlg; }

    // Loads the window file's record into the connection window (an unreadable record leaves
    // the built-in defaults), gives it the document's title as its name, initialises it and
    // clears the document's modified flag. projectPath tells the window where the current
    // project file is (its log folder).
    void OnInitialUpdate(std::function<QString()> projectPath);

    // Destroys the connection window now: its logger stops and its sockets close. The view is
    // empty afterwards.
    void DestroyDlg();

    // The window's context menu: the edit commands, then capture, export and replay, then the link
    // test. The caller owns it.
    QMenu* CreateContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<CBrelvoDoc> m_doc;
    CBrelvoDlg* m_pDlg = nullptr;
};
