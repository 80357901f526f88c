#include "app/CBrelvoView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <memory>

#include "app/CBrelvoDoc.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CaptureControls.h"
#include "persist/WindowFile.h"

CBrelvoView::CBrelvoView(CBrelvoDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("BrelvoView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pDlg = new CBrelvoDlg(this);
    layout->addWidget(m_pDlg);
    if (doc)
        doc->SetView(this);
}

CBrelvoView::~CBrelvoView() { DestroyDlg(); }

void CBrelvoView::OnInitialUpdate(std::function<QString()> projectPath)
{
    if (!m_pDlg || !m_doc)
        return;
    // Whether the file held a readable record is not looked at: without one the window works
    // with the defaults its constructor set.
    LoadSaveData(m_doc->PathName(), m_pDlg->Record());
    m_pDlg->SetName(m_doc->Title().toStdString());
    m_pDlg->SetProjectPathProvider(std::move(projectPath));
    QPointer<CBrelvoDoc> doc = m_doc;
    // The settings dialog writes its record at once; a read-only window has no file to write.
    m_pDlg->SetWindowFilePathProvider([doc] { return doc && !doc->IsReadOnly() ? doc->PathName() : QString(); });
    connect(m_pDlg, &CBrelvoDlg::documentModified, m_doc, [doc] {
        if (doc)
            doc->SetModifiedFlag(true);
    });
    m_pDlg->Initialise();
    m_doc->SetModifiedFlag(false);
}

void CBrelvoView::DestroyDlg()
{
    delete m_pDlg;
    m_pDlg = nullptr;
}

void CBrelvoView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(CreateContextMenu());
    menu->exec(event->globalPos());
}

QMenu* CBrelvoView::CreateContextMenu()
{
    // Cut, copy and paste are offered as the edit commands of the window, but nothing here
    // handles them: the edits of the connection window have their own menus.
    auto* menu = new QMenu(this);
    for (const char* text : {QT_TR_NOOP("剪切(&T)"), QT_TR_NOOP("复制(&C)"), QT_TR_NOOP("粘贴(&P)")})
        menu->addAction(tr(text))->setEnabled(false);
    if (m_pDlg) {
        const CaptureControls* capture = m_pDlg->Capture();
        menu->addSeparator();
        menu->addActions({capture->CaptureAction(), capture->ExportAction(), capture->ReplayAction()});
        menu->addSeparator();
        menu->addAction(m_pDlg->DatabasesAction());
        menu->addAction(m_pDlg->MessageEditorAction());
        menu->addAction(m_pDlg->LinkTestAction());
    }
    return menu;
}
