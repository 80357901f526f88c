#include "app/CProjectCreateWnd.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "app/MessageBox.h"
#include "app/OkCancelRow.h"

namespace {
// The project dialog's refusals carry their own caption rather than the application title.
void Refuse(QWidget* parent, const QString& text)
{
    MessageBox::information(parent, text, CProjectCreateWnd::tr("提示"));
}
} // namespace

CProjectCreateWnd::CProjectCreateWnd(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("新建项目"));
    setObjectName(QStringLiteral("dlg170"));

    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("ctl1031"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("ctl1032"));
    m_browse = new QPushButton(tr("浏览"), this);
    m_browse->setObjectName(QStringLiteral("ctl1033"));
    m_browse->setAutoDefault(false);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("位置："), this), 0, 0);
    grid->addWidget(m_location, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(new QLabel(tr("名称："), this), 1, 0);
    grid->addWidget(m_name, 1, 1);
    m_location->setMinimumWidth(260);


    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.layout);

    connect(m_browse, &QPushButton::clicked, this, &CProjectCreateWnd::OnBrowse);

    // Projects tend to live side by side: the last location is offered again.
    const QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    m_location->setText(settings.value(LocationKey()).toString());
}

QString CProjectCreateWnd::ProjectFolder(const QString& location, const QString& name)
{
    return location + QLatin1Char('/') + name;
}

void CProjectCreateWnd::accept()
{
    m_strLocation = m_location->text();
    m_strName = m_name->text();
    if (m_strLocation.isEmpty()) {
        Refuse(this, tr("工程位置不能为空"));
        return;
    }
    if (m_strName.trimmed().isEmpty()) {
        Refuse(this, tr("工程名称不能为空"));
        return;
    }
    // The name becomes one folder and one file in the location: a separator in it would point
    // somewhere else, and nothing would be written.
    for (const QChar c : m_strName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            Refuse(this, tr("工程名称不能包含“%1”").arg(c));
            return;
        }
    }
    // Anything at that path (a folder, a file, even a dangling link) means the project exists.
    const QFileInfo target(ProjectFolder(m_strLocation, m_strName));
    if (target.exists() || target.isSymLink()) {
        Refuse(this, tr("该工程已存在"));
        return;
    }
    QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    settings.setValue(LocationKey(), m_strLocation);
    QDialog::accept();
}

void CProjectCreateWnd::OnBrowse()
{
    // A cancelled chooser empties the location, so a stale folder is never kept by accident.
    const QString folder =
        MessageBox::getExistingDirectory(nullptr, tr("文件浏览对话框"), m_location->text());
    m_location->setText(folder);
}
