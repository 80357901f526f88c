#pragma once
// One plot window for several connection windows at once ("多窗口曲线…"): the signals each
// window plots (checked in its 信号 view), each curve named after its window, on the links'
// shared wall-clock time, for a converter whose CAN ports are watched in separate windows.
#include <QList>

class CBrelvoDlg;
class PlotPane;
class QWidget;

// A new top-level plot of the windows' plotted signals (deleted when closed); nullptr when none
// of them plots a signal.
PlotPane* NewSharedPlot(const QList<CBrelvoDlg*>& windows, QWidget* parent);
