#pragma once
// Command identifiers of the main frame's menus, toolbar and tab menus. Every command is a
// QAction of the main frame, found by its id (CMainFrame::Action) or by objectName "cmd<id>".
namespace CommandId {
// Project and window commands.
constexpr int NewProject = 57600;
constexpr int OpenProject = 57601;
constexpr int CloseWindow = 57602;
constexpr int Save = 57603;
constexpr int SaveAs = 57604;
constexpr int Exit = 57665;
constexpr int NewWindow = 32871;
constexpr int DeleteWindow = 32873;
constexpr int OpenAllWindows = 32877;
constexpr int CloseAllWindows = 32869;
// Batch commands.
constexpr int StartAll = 32874;
constexpr int StopAll = 32875;
constexpr int StartSendAll = 32876;
constexpr int StopSendAll = 32881;
constexpr int ClearCountAll = 32878;
constexpr int QuickSet = 32879;
constexpr int DefaultSet = 32883;
constexpr int StartCaptureAll = 32884;
constexpr int StopCaptureAll = 32885;
constexpr int StartListAll = 32891;  // every open window's send list
constexpr int StopListAll = 32892;
constexpr int BridgeSettings = 32893;  // the socketcand bridge dialog
constexpr int PlotWindows = 32894;  // one plot of every open window's plotted signals
constexpr int About = 57664;
// View and window menus.
constexpr int Customize = 32770;
constexpr int ToolbarList = 32771;
constexpr int StatusBar = 59393;
constexpr int NewMdiWindow = 57648;  // shown, never enabled
constexpr int WindowsDialog = 32825;
// Tab groups.
constexpr int NewVerticalGroup = 32861;
constexpr int NewHorizontalGroup = 32862;
constexpr int MoveToPreviousGroup = 32863;
constexpr int CancelDrop = 32864;
constexpr int MoveToNextGroup = 32865;
// Accelerators without a handler of their own: edit keys and pane switching.
constexpr int Undo = 57643;
constexpr int Cut = 57635;
constexpr int Copy = 57634;
constexpr int Paste = 57637;
constexpr int NextPane = 57680;
constexpr int PrevPane = 57681;
} // namespace CommandId

// Which moves a tab may make, as bits: what the tab menus offer.
namespace TabMove {
constexpr int NewVerticalGroup = 1;
constexpr int NewHorizontalGroup = 2;
constexpr int ToPrevious = 4;
constexpr int ToNext = 8;
} // namespace TabMove
