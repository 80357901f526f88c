#pragma once
// The one top-level window: menu bar (menu 128 while no connection window is open, 129 while
// one is), the toolbar, the status bar, the tabbed window area with its tab groups, the project
// pane on the left and the connection status pane at the bottom.
//
// Every command is a QAction found by its id with Action(id) (objectName "cmd<id>"). The frame
// handles its own commands (exit, status bar, window manager, tab groups); the application
// connects the project, window, document and batch commands.
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "channel/ConnectionStatus.h"
#include "persist/TreeNodeData.h"

class COutputBar;
class CSmartTreeCtrl;
class CTabGroupArea;
class CWorkSpaceBar;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class ToolBarCustomizer;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The command's action, or null for an id the frame does not know.
    QAction* Action(int commandId) const;

    // --- panes ---------------------------------------------------------------------------
    COutputBar* OutputBar() const { return m_wndOutput; }
    CWorkSpaceBar* WorkSpaceBar() const { return m_wndWorkSpace; }
    CSmartTreeCtrl* Tree() const;
    CTabGroupArea* TabGroups() const { return m_tabGroups; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    // Which toolbar buttons are shown, in what order (per user).
    ToolBarCustomizer* ToolBarLayout() const { return m_toolBarCustomizer; }

    // Refills the project tree from a project's node list.
    void LoadProjectTree(const std::vector<TreeNodeData>& nodes);
    // Removes the selected window node from the tree and returns its identifier ("" if none).
    std::string TakeSelectedWindow();
    // A connection's status report: handed to the status pane at once.
    void OnConnectionStatus(const ConnectionStatus& status);
    // The status bar's "只读" pane: shown while the current project is open read-only.
    void ShowReadOnly(bool readOnly);

    // --- menus -----------------------------------------------------------------------------
    // 128 while no window is open, 129 while one is.
    int CurrentMenuId() const { return m_currentMenu; }
    // The tab menu: 132 for a right click on a tab, 133 (drop) with Cancel at its end. Only the
    // group moves in allowedMoves (TabMove bits) are kept. The caller owns the menu.
    QMenu* CreateTabMenu(bool drop, int allowedMoves);

    // Asked before the frame closes; false keeps it open (the application's save prompts).
    void SetCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    // Puts back the docking and toolbar layout saved when the frame last closed.
    void RestoreLayout();
    // Writes the docking and toolbar layout to the settings.
    void SaveLayout() const;

Q_SIGNALS:
    // The frame has accepted its close; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAction* MakeAction(int id, const QString& text, const QString& prompt = {},
                        const QString& tip = {}, const QString& icon = {});
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreatePanes();
    void CreateLanguageActions();
    void UpdateCommandStates();
    void SwitchMenu(int menuId);
    void ShowWindowsDialog();
    void ShowTabMenu(const QPoint& globalPos);
    void ShowDropMenu(const QPoint& globalPos);
    void ShowToolBarMenu(const QPoint& pos);
    void ShowCustomizeDialog();
    void SelectActiveWindowNode();

    QHash<int, QAction*> m_actions;
    QList<QMenu*> m_menu128;
    QList<QMenu*> m_menu129;
    int m_currentMenu = 0;
    QToolBar* m_wndToolBar = nullptr;
    CWorkSpaceBar* m_wndWorkSpace = nullptr;
    COutputBar* m_wndOutput = nullptr;
    CTabGroupArea* m_tabGroups = nullptr;
    QLabel* m_readyLabel = nullptr;
    QLabel* m_readOnlyLabel = nullptr;
    QList<QAction*> m_languageActions;  // View ▸ "语言 / Language": 中文, English
    ToolBarCustomizer* m_toolBarCustomizer = nullptr;
    std::function<bool()> m_closeGuard;
    bool m_fixingCaption = false;
};
