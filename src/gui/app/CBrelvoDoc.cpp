#include "app/CBrelvoDoc.h"

#include <QFileInfo>

#include "app/CBrelvoView.h"
#include "app/MessageBox.h"
#include "app/ProjectLock.h"
#include "channel/CBrelvoDlg.h"
#include "persist/WindowFile.h"

CBrelvoDoc::CBrelvoDoc(const QString& path, QObject* parent) : QObject(parent)
{
    SetPathName(path);
}

void CBrelvoDoc::SetPathName(const QString& path)
{
    m_path = QFileInfo(path).absoluteFilePath();
    const QString title = QFileInfo(m_path).fileName();
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged(m_title);
    }
}

QString CBrelvoDoc::CanonicalPath() const
{
    const QString canonical = QFileInfo(m_path).canonicalFilePath();
    return canonical.isEmpty() ? m_path : canonical;
}

void CBrelvoDoc::SetView(CBrelvoView* view) { m_view = view; }

CBrelvoView* CBrelvoDoc::View() const { return m_view; }

void CBrelvoDoc::SetModifiedFlag(bool modified) { m_modified = modified; }

bool CBrelvoDoc::OnSaveDocument(const QString& path)
{
    if (m_readOnly) {
        MessageBox::warning(m_view, ProjectLock::ReadOnlyRefusal());
        return false;
    }
    bool written = false;
    if (m_view && m_view->Dlg())
        written = StoreSaveData(path, m_view->Dlg()->Record());
    m_modified = false;
    return written;
}
