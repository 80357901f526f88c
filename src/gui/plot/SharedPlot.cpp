/*
 * Gathers the connection windows that plot at least one signal and feeds them as sources to a
 * single PlotPane; the gathering comes first, so no pane is created when there is nothing to draw.
 */
#include "plot/SharedPlot.h"

#include "channel/CBrelvoDlg.h"
#include "channel/CConnection.h"
#include "plot/PlotPane.h"
#include "signals/PlottedSignals.h"

PlotPane* NewSharedPlot(const QList<CBrelvoDlg*>& windows, QWidget* parent)
{
    QList<CBrelvoDlg*> plotting;
    for (CBrelvoDlg* dlg : windows)
        if (!dlg->Plots()->Curves().empty())
            plotting << dlg;
    if (plotting.isEmpty())
        return nullptr;
    auto* pane = new PlotPane(parent);
    pane->setWindowFlag(Qt::Window);
    pane->setAttribute(Qt::WA_DeleteOnClose);
    pane->setWindowTitle(PlotPane::tr("多窗口曲线"));
    for (CBrelvoDlg* dlg : plotting) {
        QString name = QString::fromStdString(dlg->Connection().Name());
        // Five is the length of ".show": "can1.show" gives the label "can1".
        if (name.endsWith(QLatin1String(".show")))
            name.chop(5);
        pane->AddSource(dlg->Plots(), name);
    }
    pane->resize(1000, 600);
    return pane;
}
