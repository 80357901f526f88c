/*
 * Creates the tree and installs it as the dock's content, which the dock then owns.
 */
#include "panes/CWorkSpaceBar.h"

#include "panes/CSmartTreeCtrl.h"

CWorkSpaceBar::CWorkSpaceBar(QWidget* parent) : QDockWidget(tr("项目"), parent)
{
    setObjectName(QStringLiteral("WorkSpaceBar"));
    m_wndTree = new CSmartTreeCtrl(this);
    setWidget(m_wndTree);
}
