/*
 * Builds the main window and keeps its menus and commands in step with the open windows. The
 * constructor's steps depend on each other: actions are registered by id first, then menus and
 * toolbar look them up, and the toolbar step fills submenus that the menu step left empty. From
 * then on the tab area's windowsChanged signal drives the enabled states, the choice between two
 * menu sets that share the same QAction objects, and the selection in the project tree. Window
 * geometry and dock layout go through QSettings, written on each close request and read back by
 * RestoreLayout.
 */
#include "panes/CMainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include "app/AppTitle.h"
#include "app/InterfaceLanguage.h"
#include "panes/COutputBar.h"
#include "panes/CSmartTreeCtrl.h"
#include "panes/CTabGroupArea.h"
#include "panes/CWindowsDialog.h"
#include "panes/CToolBarCustomizeDlg.h"
#include "panes/CWorkSpaceBar.h"
#include "panes/CommandIds.h"
#include "panes/Resources.h"
#include "panes/ToolBarCustomizer.h"

namespace {
// Settings group used by both SaveLayout and RestoreLayout; changing it makes layouts already
// stored unreachable.
const QString kLayoutGroup = QStringLiteral("MainFrame");

// Texts that differ between the menu shown with no window open (128) and with one (129).
struct MenuText {
    // Must be an id that CreateActions registers, because SwitchMenu uses the looked-up action
    // without a null check.
    int id;
    const char* text128;
    const char* text129;
};
// QT_TRANSLATE_NOOP only marks the literals for the translation tools; the lookup happens in
// SwitchMenu through tr(), so the context given here has to stay the class name. Some pairs differ
// just in the mnemonic: Exit has its "&" before the first character in menu 128 and before the
// second in menu 129.
constexpr MenuText kMenuTexts[] = {
    {CommandId::OpenAllWindows, QT_TRANSLATE_NOOP("CMainFrame", "打开所有"), QT_TRANSLATE_NOOP("CMainFrame", "&打开所有")},
    {CommandId::CloseWindow, QT_TRANSLATE_NOOP("CMainFrame", "&关闭"), QT_TRANSLATE_NOOP("CMainFrame", "关闭&窗口")},
    {CommandId::Exit, QT_TRANSLATE_NOOP("CMainFrame", "&退出"), QT_TRANSLATE_NOOP("CMainFrame", "退&出")},
    {CommandId::DefaultSet, QT_TRANSLATE_NOOP("CMainFrame", "&设置"), QT_TRANSLATE_NOOP("CMainFrame", "&默认设置")},
};
} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    EnsureResources();
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(AppTitle());
    setWindowIcon(QIcon(QStringLiteral(":/brelvo.svg")));
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    m_tabGroups = new CTabGroupArea(this);
    setCentralWidget(m_tabGroups);

    // The order matters: CreateMenus needs the command and language actions, and CreateToolBar
    // needs the two docks for their toggle actions and the menus whose toolbar lists it fills.
    CreateActions();
    CreateLanguageActions();
    CreatePanes();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    connect(m_tabGroups, &CTabGroupArea::windowsChanged, this, &CMainFrame::UpdateCommandStates);
    // The clicked sub-window is not passed on, since the menu's entries work through the shared
    // commands.
    connect(m_tabGroups, &CTabGroupArea::tabContextMenuRequested, this,
            [this](QMdiSubWindow*, const QPoint& globalPos) { ShowTabMenu(globalPos); });
    connect(m_tabGroups, &CTabGroupArea::tabDropped, this,
            [this](QMdiSubWindow*, const QPoint& globalPos) { ShowDropMenu(globalPos); });
    // Second slot on the same signal. Qt calls slots in the order they were connected, so menus
    // and enabled states are up to date before the tree selection moves.
    connect(m_tabGroups, &CTabGroupArea::windowsChanged, this, &CMainFrame::SelectActiveWindowNode);
    // Sets the initial states by hand, as no windowsChanged signal has reached the frame yet. With
    // no window open the menu part returns at once, because CreateMenus has already chosen menu
    // 128.
    UpdateCommandStates();
    resize(1280, 800);
}

CMainFrame::~CMainFrame() = default;

// Gives null for an id that was never registered. The callers in this class dereference the result
// directly, so an id used in a menu, the toolbar or kMenuTexts must first go through MakeAction.
QAction* CMainFrame::Action(int commandId) const { return m_actions.value(commandId, nullptr); }

// Valid only after CreatePanes has made the workspace dock.
CSmartTreeCtrl* CMainFrame::Tree() const { return m_wndWorkSpace->Tree(); }

// Creates one command and registers it under its id; empty prompt, tip or icon arguments leave
// Qt's defaults in place. Ids must be unique: a second call with the same id would replace the
// entry in m_actions, while the first action stayed on the frame with its shortcut still live.
QAction* CMainFrame::MakeAction(int id, const QString& text, const QString& prompt,
                                const QString& tip, const QString& icon)
{
    auto* action = new QAction(text, this);
    // The object name is built from the id, so id 100 gives "cmd100" and the action can be found
    // by name with findChild.
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    action->setData(id);
    if (!prompt.isEmpty())
        action->setStatusTip(prompt);
    // Without a tip Qt derives the tooltip from the action's text, so it follows later changes of
    // that text.
    if (!tip.isEmpty())
        action->setToolTip(tip);
    if (!icon.isEmpty())
        action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    // Every action belongs to the frame, so its shortcut works whichever menu is shown.
    addAction(action);
    // This map is what Action() reads, so menus, toolbar and state updates all reach the same
    // object.
    m_actions.insert(id, action);
    return action;
}

// Registers the commands, and connects those the frame carries out itself: exit, the status bar
// switch, the windows dialog, the tab group moves and toolbar customizing. Has to run before
// anything calls Action().
void CMainFrame::CreateActions()
{
    using namespace CommandId;
    // Turns a UTF-8 literal into a QString without passing it through tr(); used for icon names
    // and for the English menu texts.
    const auto S = [](const char* text) { return QString::fromUtf8(text); };

    MakeAction(NewProject, tr("&新建项目"), tr("新建项目"), tr("新建"), S("new_project"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    MakeAction(OpenProject, tr("&打开项目"), tr("打开项目"), tr("打开"), S("open_project"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MakeAction(NewWindow, tr("新建&窗口"), tr("新建窗口"), tr("新建"), S("new_window"));
    MakeAction(DeleteWindow, tr("删除&窗口"), tr("删除窗口"), tr("删除"), S("delete_window"));
    MakeAction(OpenAllWindows, tr("&打开所有"), tr("打开所有窗口"), tr("打开"), S("open_all"));
    MakeAction(CloseAllWindows, tr("&关闭所有"), tr("关闭所有窗口"), tr("关闭"), S("close_all"));
    MakeAction(StartAll, tr("&启动所有"), tr("启动所有连接"), tr("启动"), S("start_all"));
    MakeAction(StopAll, tr("&停止所有"), tr("停止所有连接"), tr("停止"), S("stop_all"));
    MakeAction(StartSendAll, tr("开始&发送"), tr("所有窗口开始发送"), tr("开始"), S("start_send"));
    MakeAction(StopSendAll, tr("停止&发送"), tr("所有窗口停止发送"), tr("停止"), S("stop_send"));
    MakeAction(StartListAll, tr("全部启动列表"), tr("所有窗口启动发送列表"), tr("启动列表"));
    MakeAction(StopListAll, tr("全部停止列表"), tr("所有窗口停止发送列表"), tr("停止列表"));
    MakeAction(ClearCountAll, tr("&计数清零"), tr("所有窗口计数清零"), tr("清零"), S("clear_count"));
    MakeAction(QuickSet, tr("&快速设置"), tr("快速设置"), tr("设置"), S("quick_set"));
    MakeAction(DefaultSet, tr("&默认设置"));
    MakeAction(StartCaptureAll, tr("全部开始记录"), tr("所有窗口开始记录到文件"), tr("开始记录"));
    MakeAction(StopCaptureAll, tr("全部停止记录"), tr("所有窗口停止记录"), tr("停止记录"));
    MakeAction(BridgeSettings, tr("桥接..."), tr("把每个打开的窗口作为 socketcand 总线提供给其他 CAN 工具"),
        tr("桥接"));
    MakeAction(PlotWindows, tr("多窗口曲线…"), tr("在一个窗口中绘制各打开窗口勾选的信号"), tr("曲线"));
    MakeAction(About, tr("&关于 Brelvo..."), tr("关于Brelvo"), tr("关于"), S("about"));

    MakeAction(CloseWindow, tr("关闭&窗口"), tr("关闭活动窗口"), tr("关闭"));
    MakeAction(Save, tr("&保存"), tr("保存活动窗口的参数"), tr("保存"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MakeAction(SaveAs, tr("另&存为..."), tr("用新名称保存活动窗口的参数"), tr("另存为"));
    QAction* exit = MakeAction(Exit, tr("退&出"), tr("退出应用程序；提示保存窗口"), tr("退出"));
    // On macOS this role lets Qt move the entry to the application menu, where users expect it.
    exit->setMenuRole(QAction::QuitRole);
    // Exit goes through close(), so it takes the same path as the title bar button, including the
    // guard in closeEvent.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QAction* statusBarToggle = MakeAction(StatusBar, tr("&状态栏"), tr("显示或隐藏状态栏"), tr("切换状态栏"));
    statusBarToggle->setCheckable(true);
    // Checked before the connection below is made, so this first change does not run the handler;
    // the status bar itself is set up later, in CreateStatusBar.
    statusBarToggle->setChecked(true);
    connect(statusBarToggle, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

    // Shown in the window menu and never enabled: a second view of one window makes no sense
    // here, since a window owns its connection.
    MakeAction(NewMdiWindow, tr("&新窗口"), tr("为活动窗口打开另一个窗口"), tr("新建窗口"))->setEnabled(false);
    connect(MakeAction(WindowsDialog, S("&Windows..."), tr("管理当前打开的窗口"), tr("窗口")),
            &QAction::triggered, this, &CMainFrame::ShowWindowsDialog);

    // The argument of NewGroup chooses the direction: false for a horizontal group, true for a
    // vertical one.
    connect(MakeAction(NewHorizontalGroup, S("New &Horizontal Tab Group")), &QAction::triggered, this,
            [this] { m_tabGroups->NewGroup(false); });
    connect(MakeAction(NewVerticalGroup, S("New &Vertical Tab Group")), &QAction::triggered, this,
            [this] { m_tabGroups->NewGroup(true); });
    // The same call serves both directions: true moves the tab to the next group, false to the
    // previous one.
    connect(MakeAction(MoveToNextGroup, S("Move to Ne&xt Tab Group")), &QAction::triggered, this,
            [this] { m_tabGroups->MoveToNextGroup(true); });
    connect(MakeAction(MoveToPreviousGroup, S("Move to P&revious Tab Group")), &QAction::triggered, this,
            [this] { m_tabGroups->MoveToNextGroup(false); });
    MakeAction(CancelDrop, S("&Cancel"));  // ends the drop menu, nothing more
    connect(MakeAction(Customize, S("Customize..."), tr("显示、隐藏或排列工具栏按钮"), tr("自定义")),
            &QAction::triggered, this, &CMainFrame::ShowCustomizeDialog);

    // Accelerator keys that no command of ours handles. They stay disabled, so the keys reach
    // the focused edit (copy, paste, undo work there as usual).
    const struct {
        int id;
        const char* text;
        // A list, because several commands have two key combinations, such as Ctrl+Z and
        // Alt+Backspace for undo.
        QList<QKeySequence> keys;
    } unhandled[] = {
        {Undo, QT_TR_NOOP("&撤消"), {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {Cut, QT_TR_NOOP("剪切(&T)"), {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {Copy, QT_TR_NOOP("复制(&C)"), {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {Paste, QT_TR_NOOP("粘贴(&P)"), {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {NextPane, QT_TR_NOOP("下一窗格"), {QKeySequence(Qt::Key_F6)}},
        {PrevPane, QT_TR_NOOP("上一窗格"), {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
    };
    for (const auto& u : unhandled) {
        // QT_TR_NOOP left the table's text untranslated, so it is looked up here.
        QAction* action = MakeAction(u.id, tr(u.text));
        action->setShortcuts(u.keys);
        action->setEnabled(false);
    }
}

void CMainFrame::CreateLanguageActions()
{
    // Each language is named in itself, in every language.
    auto* group = new QActionGroup(this);
    // A QActionGroup is exclusive by default, so checking one language unchecks the other.
    const auto add = [&](InterfaceLanguage::Id id, const QString& name, const QString& objectName) {
        QAction* action = group->addAction(name);
        action->setObjectName(objectName);
        action->setCheckable(true);
        action->setChecked(InterfaceLanguage::Instance().Current() == id);
        // Listens to triggered and not to toggled: the setChecked call in the handler below emits
        // toggled only, so updating the check mark cannot apply the language again.
        connect(action, &QAction::triggered, this, [id] {
            InterfaceLanguage::Remember(id);
            InterfaceLanguage::Instance().Apply(id);
        });
        // Keeps the check mark right when the language is changed by something other than this
        // action. The action is the connection's context object, so the connection ends with it.
        connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, action,
                [action, id] { action->setChecked(InterfaceLanguage::Instance().Current() == id); });
        // Kept in a list because both view menus show these same actions.
        m_languageActions << action;
    };
    add(InterfaceLanguage::Id::Chinese, QStringLiteral("中文"), QStringLiteral("LanguageChinese"));
    add(InterfaceLanguage::Id::English, QStringLiteral("English"), QStringLiteral("LanguageEnglish"));
}

void CMainFrame::CreatePanes()
{
    m_wndWorkSpace = new CWorkSpaceBar(this);
    m_wndWorkSpace->setMinimumWidth(120);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndWorkSpace);
    m_wndOutput = new COutputBar(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndOutput);
    // Docks can be resized only once they are in the layout, so this follows addDockWidget. A
    // saved state applied later by RestoreLayout replaces these sizes.
    resizeDocks({m_wndWorkSpace}, {200}, Qt::Horizontal);
    // The status pane opens tall enough for its default rows (its list asks for them).
    resizeDocks({m_wndOutput}, {m_wndOutput->sizeHint().height()}, Qt::Vertical);
}

void CMainFrame::CreateMenus()
{
    using namespace CommandId;
    const auto S = [](const char* text) { return QString::fromUtf8(text); };
    // The frame owns these menus. Clearing the menu bar merely takes them off it, which is what
    // lets SwitchMenu put the same menus back later.
    const auto popup = [this](const QString& title) {
        auto* menu = new QMenu(title, this);
        return menu;
    };
    // Builds a fresh view menu on each call, one for each menu set. The submenus are separate
    // objects, but the actions inside them are shared, so check marks agree in both.
    const auto viewMenu = [&] {
        QMenu* view = popup(tr("&视图"));
        QMenu* bars = view->addMenu(tr("&工具栏"));
        // Names the submenu's own action in the style of MakeAction, but does not register it, so
        // Action(ToolbarList) returns null.
        bars->menuAction()->setObjectName(QStringLiteral("cmd%1").arg(ToolbarList));
        // Filled when the toolbar exists (CreateToolBar).
        bars->setObjectName(QStringLiteral("ToolbarListMenu"));
        view->addAction(Action(StatusBar));
        // Reads the same in both languages, so a user who cannot read the current one finds it.
        QMenu* language = view->addMenu(QStringLiteral("语言 / Language"));
        InterfaceLanguage::KeepText(language);
        language->setObjectName(QStringLiteral("LanguageMenu"));
        language->addActions(m_languageActions);
        return view;
    };

    // Menu 128: no window open.
    QMenu* file128 = popup(tr("&文件"));
    file128->addActions({Action(NewProject), Action(OpenProject)});
    file128->addSeparator();
    file128->addActions({Action(NewWindow), Action(OpenAllWindows)});
    file128->addSeparator();
    file128->addActions({Action(CloseWindow), Action(Exit)});
    QMenu* system128 = popup(tr("&系统"));
    system128->addActions({Action(DefaultSet), Action(QuickSet)});
    QMenu* help128 = popup(tr("&帮助"));
    help128->addAction(Action(About));
    // The list order is the order on the menu bar.
    m_menu128 = {file128, viewMenu(), system128, help128};

    // Menu 129: a window is open.
    QMenu* file129 = popup(tr("&文件"));
    file129->addActions({Action(NewProject), Action(OpenProject)});
    file129->addSeparator();
    // Deleting a window is offered only in this set, whereas closing appears in both and is
    // disabled while no window is open.
    file129->addActions({Action(NewWindow), Action(DeleteWindow), Action(CloseWindow)});
    file129->addSeparator();
    file129->addActions({Action(OpenAllWindows), Action(CloseAllWindows)});
    file129->addSeparator();
    file129->addActions({Action(Save), Action(SaveAs)});
    file129->addSeparator();
    file129->addAction(Action(Exit));
    QMenu* window129 = popup(tr("&窗口"));
    window129->addActions({Action(NewMdiWindow), Action(WindowsDialog)});
    QMenu* operate129 = popup(tr("&操作"));
    operate129->addActions({Action(StartAll), Action(StopAll)});
    operate129->addSeparator();
    operate129->addActions({Action(StartSendAll), Action(StopSendAll)});
    operate129->addSeparator();
    operate129->addActions({Action(StartListAll), Action(StopListAll)});
    operate129->addSeparator();
    operate129->addAction(Action(ClearCountAll));
    operate129->addSeparator();
    operate129->addActions({Action(StartCaptureAll), Action(StopCaptureAll)});
    operate129->addSeparator();
    operate129->addAction(Action(BridgeSettings));
    operate129->addAction(Action(PlotWindows));
    QMenu* system129 = popup(tr("&系统"));
    system129->addActions({Action(DefaultSet), Action(QuickSet)});
    QMenu* help129 = popup(tr("&帮助"));
    help129->addAction(Action(About));
    // Calls viewMenu a second time, so two toolbar lists now exist under one object name;
    // CreateToolBar fills both.
    m_menu129 = {file129, viewMenu(), window129, operate129, system129, help129};

    // Starts in the state without windows; the first windowsChanged with a window open swaps in
    // the other set.
    SwitchMenu(128);
}

void CMainFrame::CreateToolBar()
{
    using namespace CommandId;
    m_wndToolBar = new QToolBar(QStringLiteral("Standard"), this);
    InterfaceLanguage::KeepText(m_wndToolBar);
    InterfaceLanguage::KeepText(m_wndToolBar->toggleViewAction());
    // QMainWindow's saveState and restoreState identify toolbars by object name, so renaming this
    // loses the toolbar's saved position.
    m_wndToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    QList<QAction*> buttons;
    // The default buttons in their default order. Each of these commands was given an icon in
    // CreateActions; the list, recording, bridge and plot commands have none and are left out.
    for (int id : {NewProject, OpenProject, NewWindow, DeleteWindow, OpenAllWindows, CloseAllWindows,
                   StartAll, StopAll, StartSendAll, StopSendAll, ClearCountAll, QuickSet, About})
        buttons << Action(id);
    // The user's own choice of buttons, remembered between runs, or these thirteen in order.
    m_toolBarCustomizer = new ToolBarCustomizer(m_wndToolBar, buttons, this);
    connect(m_wndToolBar, &QWidget::customContextMenuRequested, this, &CMainFrame::ShowToolBarMenu);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    // The search is recursive, so it reaches the submenu inside each of the two view menus. Their
    // toggle actions are the docks' and toolbar's own, which keeps the check marks equal to what
    // is visible.
    for (QMenu* menu : findChildren<QMenu*>(QStringLiteral("ToolbarListMenu"))) {
        menu->addAction(m_wndToolBar->toggleViewAction());
        menu->addAction(m_wndWorkSpace->toggleViewAction());
        menu->addAction(m_wndOutput->toggleViewAction());
        menu->addSeparator();
        menu->addAction(Action(Customize));
    }
}

void CMainFrame::ShowToolBarMenu(const QPoint& pos)
{
    QMenu* menu = m_toolBarCustomizer->CreateContextMenu(Action(CommandId::Customize), this);
    // popup() returns at once, so the menu must outlive this function; it deletes itself when
    // closed. Without this a menu would pile up under the frame for each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The signal gives the position in toolbar coordinates, while popup() expects screen
    // coordinates.
    menu->popup(m_wndToolBar->mapToGlobal(pos));
}

void CMainFrame::ShowCustomizeDialog()
{
    CToolBarCustomizeDlg dialog(m_toolBarCustomizer, this);
    // Runs modally, so the dialog can live on the stack and is gone when this returns.
    dialog.exec();
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // A normal widget: status-bar prompts cover it while shown, and it comes back afterwards.
    m_readyLabel = new QLabel(QStringLiteral("Ready"), bar);
    InterfaceLanguage::KeepText(m_readyLabel);
    m_readyLabel->setObjectName(QStringLiteral("ReadyText"));
    bar->addWidget(m_readyLabel, 1);
    // Shown only while the current project is open read-only (another program holds it).
    m_readOnlyLabel = new QLabel(tr("只读"), bar);
    m_readOnlyLabel->setObjectName(QStringLiteral("ReadOnlyIndicator"));
    m_readOnlyLabel->setToolTip(tr("另一个 Brelvo 正在使用这个项目，本程序不保存它的文件"));
    // A permanent widget is not covered by temporary prompts, unlike the ready label, so the
    // read-only mark stays visible while the user moves through a menu.
    bar->addPermanentWidget(m_readOnlyLabel);
    m_readOnlyLabel->hide();
    for (const char* key : {"CAP", "NUM", "SCRL"}) {
        auto* indicator = new QLabel(QString::fromLatin1(key), bar);
        indicator->setObjectName(QStringLiteral("Indicator%1").arg(QString::fromLatin1(key)));
        indicator->setAlignment(Qt::AlignCenter);
        // Measured with the text "SCRL" plus 12 pixels for all the indicators, so they share one
        // minimum width whatever their own text is.
        indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        // The lock states of the keyboard are not readable portably; the panes are shown dimmed.
        indicator->setEnabled(false);
        bar->addPermanentWidget(indicator);
    }
}

// Puts one of the two menu sets on the menu bar. 128 selects the set without windows; another
// value selects the set for an open window.
void CMainFrame::SwitchMenu(int menuId)
{
    // UpdateCommandStates calls this on each window change and before each tab menu, so an
    // unchanged set must not rebuild the menu bar.
    if (menuId == m_currentMenu)
        return;
    m_currentMenu = menuId;
    // Both sets hold the same QAction objects, so an entry whose wording differs has to be
    // reworded at the switch.
    for (const MenuText& t : kMenuTexts)
        Action(t.id)->setText(tr(menuId == 128 ? t.text128 : t.text129));
    QMenuBar* bar = menuBar();
    // Removes the old set from the bar without deleting its menus, which the frame owns.
    bar->clear();
    for (QMenu* menu : menuId == 128 ? m_menu128 : m_menu129)
        bar->addMenu(menu);
}

// Derives the menu set and the enabled states from the tab area's present contents. It keeps no
// state between calls and can be repeated freely, which the tab menus rely on before they open.
void CMainFrame::UpdateCommandStates()
{
    using namespace CommandId;
    const bool anyWindow = !m_tabGroups->SubWindowList().isEmpty();
    SwitchMenu(anyWindow ? 129 : 128);
    // These act on the active window, so they are disabled while none is open. CloseWindow also
    // appears in menu 128, where it is therefore greyed.
    for (int id : {CloseWindow, Save, SaveAs})
        Action(id)->setEnabled(anyWindow);
    Action(NewMdiWindow)->setEnabled(false);
    // A set of bits, one for each possible move; a nonzero result of the mask enables the matching
    // action.
    const int moves = m_tabGroups->AllowedMoves();
    Action(NewVerticalGroup)->setEnabled(moves & TabMove::NewVerticalGroup);
    Action(NewHorizontalGroup)->setEnabled(moves & TabMove::NewHorizontalGroup);
    Action(MoveToNextGroup)->setEnabled(moves & TabMove::ToNext);
    Action(MoveToPreviousGroup)->setEnabled(moves & TabMove::ToPrevious);
}

// Builds the menu for a right click on a tab or, with drop set, for a dropped tab. It is only
// constructed here: the caller shows it and arranges its deletion, otherwise it lives as long as
// the frame.
QMenu* CMainFrame::CreateTabMenu(bool drop, int allowedMoves)
{
    using namespace CommandId;
    auto* menu = new QMenu(this);
    menu->setObjectName(drop ? QStringLiteral("TabMenu133") : QStringLiteral("TabMenu132"));
    const auto moves = [&] {
        const struct {
            int id;
            int bit;
        } groupMoves[] = {{NewHorizontalGroup, TabMove::NewHorizontalGroup},
                          {NewVerticalGroup, TabMove::NewVerticalGroup},
                          {MoveToNextGroup, TabMove::ToNext},
                          {MoveToPreviousGroup, TabMove::ToPrevious}};
        for (const auto& m : groupMoves) {
            // Moves that are not possible are omitted instead of greyed, so a mask of 0 adds none
            // of them.
            if (allowedMoves & m.bit)
                menu->addAction(Action(m.id));
        }
    };
    if (!drop) {
        // The tab menu carries its own English texts for Save and Close.
        QAction* save = menu->addAction(QStringLiteral("&Save"));
        // The entry has its own text but forwards to the shared command, so whatever handles Save
        // there also handles it here. trigger() does nothing if that command is disabled.
        connect(save, &QAction::triggered, Action(Save), &QAction::trigger);
        // Copied once while the menu is built and not tracked afterwards, so the command states
        // must be current before this point.
        save->setEnabled(Action(Save)->isEnabled());
        QAction* close = menu->addAction(QStringLiteral("&Close"));
        connect(close, &QAction::triggered, Action(CloseWindow), &QAction::trigger);
        close->setEnabled(Action(CloseWindow)->isEnabled());
        menu->addSeparator();
        moves();
    } else {
        // A dropped tab offers the moves first and then a way to cancel, without Save or Close.
        moves();
        menu->addSeparator();
        menu->addAction(Action(CancelDrop));
    }
    return menu;
}

void CMainFrame::ShowTabMenu(const QPoint& globalPos)
{
    // Refreshes the shared actions first, because the menu copies the enabled state of Save and
    // Close and shows the move actions themselves. Otherwise a move allowed by the mask could
    // still appear greyed.
    UpdateCommandStates();
    QMenu* menu = CreateTabMenu(false, m_tabGroups->AllowedMoves());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CMainFrame::ShowDropMenu(const QPoint& globalPos)
{
    // Same order as for the tab menu: the move actions must be refreshed before they are shown.
    UpdateCommandStates();
    QMenu* menu = CreateTabMenu(true, m_tabGroups->AllowedMoves());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CMainFrame::SelectActiveWindowNode()
{
    // The tab's title is its window's file name, which is what the window's tree node holds.
    const QMdiSubWindow* window = m_tabGroups->ActiveSubWindow();
    // With no active window the tree keeps the selection it has.
    if (window)
        Tree()->SelectWindowNode(window->windowTitle().toStdString());
}

void CMainFrame::ShowReadOnly(bool readOnly) { m_readOnlyLabel->setVisible(readOnly); }

void CMainFrame::ShowWindowsDialog()
{
    CWindowsDialog dialog(m_tabGroups, this);
    dialog.exec();
}

// Replaces the whole tree: the old nodes are cleared first, so loading again does not add to them.
// BuildTree is called once, after the last node has been handed over; an empty list leaves nothing
// but the cleared tree to build.
void CMainFrame::LoadProjectTree(const std::vector<TreeNodeData>& nodes)
{
    CSmartTreeCtrl* tree = Tree();
    tree->ClearTree();
    for (const TreeNodeData& node : nodes)
        tree->AddNode(node);
    tree->BuildTree();
}

std::string CMainFrame::TakeSelectedWindow() { return Tree()->TakeSelectedWindow(); }

void CMainFrame::OnConnectionStatus(const ConnectionStatus& status) { m_wndOutput->UpdateConnection(status); }

// Applies the layout stored by SaveLayout. It must run after construction, since restoreState can
// only place docks and toolbars that already exist.
void CMainFrame::RestoreLayout()
{
    QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    settings.beginGroup(kLayoutGroup);
    const QByteArray geometry = settings.value(QStringLiteral("Geometry")).toByteArray();
    const QByteArray state = settings.value(QStringLiteral("State")).toByteArray();
    settings.endGroup();
    // On a first run nothing is stored and both arrays are empty, so the constructor's 1280 by 800
    // size and the default dock sizes remain. Geometry comes before state so that the docks are
    // laid out in a window of the restored size.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    if (!state.isEmpty())
        restoreState(state);
}

// Group and key names must match those read in RestoreLayout.
void CMainFrame::SaveLayout() const
{
    QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    settings.beginGroup(kLayoutGroup);
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("State"), saveState());
    settings.endGroup();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Saved before the guard is asked, so the layout is stored even when the close is then
    // refused.
    SaveLayout();
    // The guard can veto the close by returning false; when no guard is set, the window closes
    // without asking.
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    event->accept();
    // Emitted only for an accepted close, so a refused one leaves listeners undisturbed.
    Q_EMIT closed();
}

void CMainFrame::changeEvent(QEvent* event)
{
    // The caption is the program's own: a maximised child window must not add its title.
    if (event->type() == QEvent::WindowTitleChange && !m_fixingCaption) {
        const QString title = windowTitle();
        // Qt appends the maximised child's title in this form: "Main - [a.txt]" has the mark at 4,
        // so the caption is cut back to "Main".
        const qsizetype mark = title.indexOf(QStringLiteral(" - ["));
        // -1 means nothing was appended. A mark at 0 is left alone too, as cutting there would
        // give an empty caption.
        if (mark > 0) {
            // setWindowTitle sends another title change event from inside this one; the flag makes
            // that nested event skip the check and go straight to the base class.
            m_fixingCaption = true;
            setWindowTitle(title.left(mark));
            m_fixingCaption = false;
        }
    }
    // The base class still receives the event in either case, as QMainWindow does its own handling
    // of changes.
    QMainWindow::changeEvent(event);
}
