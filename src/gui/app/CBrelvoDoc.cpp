/*
 * Ties a window file's path and title to the record held in the view's connection window, and
 * writes that record on request. Saving needs a view set and its window not yet destroyed.
 */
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
    // Going from /a/x.show to /b/x.show changes the path but emits nothing.
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged(m_title);
    }
}

QString CBrelvoDoc::CanonicalPath() const
{
    // Qt returns an empty string for a file that does not exist.
    const QString canonical = QFileInfo(m_path).canonicalFilePath();
    return canonical.isEmpty() ? m_path : canonical;
}

void CBrelvoDoc::SetView(CBrelvoView* view) { m_view = view; }

CBrelvoView* CBrelvoDoc::View() const { return m_view; }

void CBrelvoDoc::SetModifiedFlag(bool modified) { m_modified = modified; }

bool CBrelvoDoc::OnSaveDocument(const QString& path, QString* error)
{
    if (m_readOnly) {
        if (error)
            *error = ProjectLock::ReadOnlyRefusal();
        return false;
    }
    if (!m_view || !m_view->Dlg()) {
        if (error)
            *error = tr("窗口已不存在");
        return false;
    }
    if (!StoreSaveData(path, m_view->Dlg()->Record(), error))
        return false; // still modified: the changes are only in the window
    // Cleared before the signal, so directly connected slots see an unmodified document; m_path is
    // kept even when path differs.
    m_modified = false;
    Q_EMIT documentSaved(path);
    return true;
}
