/*
 * Asks for one file name and stays open until that name passes. accept() runs its checks in a
 * fixed order: NameRefusal on the raw text, WithShowExtension to complete it, a comparison with
 * the project's nodes, then the caller's callback. m_strFileName changes only after the last
 * check, so a cancelled dialog still reports the proposal.
 */
#include "app/CCreateNewFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MessageBox.h"
#include "app/OkCancelRow.h"

namespace {
const std::string kShow = ".show";
}

CCreateNewFile::CCreateNewFile(const std::vector<TreeNodeData>* nodes, const std::string& proposed,
                               QWidget* parent)
    : QDialog(parent), m_pNodes(nodes), m_strFileName(QString::fromStdString(proposed))
{
    setWindowTitle(tr("新建文件"));
    setObjectName(QStringLiteral("dlg117"));

    m_edit = new QLineEdit(m_strFileName, this);
    m_edit->setObjectName(QStringLiteral("ctl1053"));
    m_edit->setMinimumWidth(240);
    m_edit->selectAll();  // typing replaces the proposal, Enter accepts it
    const OkCancelRow buttons = MakeOkCancelRow(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("文件名："), this));
    row->addWidget(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons.layout);

}

std::string CCreateNewFile::WithShowExtension(const std::string& typed)
{
    // Only the tail from the last dot counts: "a.show.txt" has it at 6, the tail is ".txt", and
    // the result is "a.show.txt.show". The npos test must come first, because compare() throws
    // when its start lies past the end.
    const std::size_t dot = typed.rfind('.');
    if (dot == std::string::npos || typed.compare(dot, std::string::npos, kShow) != 0)
        return typed + kShow;
    return typed;
}

QString CCreateNewFile::NameRefusal(const QString& typed)
{
    // Trimming serves this test alone; blanks around a real name are kept in the file name.
    if (typed.trimmed().isEmpty())
        return tr("文件名不能为空，请重新命名!");
    // The window file must stay inside the project folder, so a name that is a path (or the
    // folder itself, or its parent) is refused. Adding ".show" never makes a name a path.
    for (const QChar c : typed) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return tr("文件名不能包含“%1”，请重新命名!").arg(c);
        if (c.isNull())
            return tr("文件名不能包含空字符，请重新命名!");
    }
    if (typed == QStringLiteral(".") || typed == QStringLiteral(".."))
        return tr("文件名不能是“.”或“..”，请重新命名!");
    return QString();
}

void CCreateNewFile::accept()
{
    const QString text = m_edit->text();
    const QString refusal = NameRefusal(text);
    if (!refusal.isEmpty()) {
        MessageBox::information(this, refusal);
        return;
    }
    const std::string typed = text.toStdString();
    const std::string name = WithShowExtension(typed);
    if (m_pNodes) {
        // The completed name is compared, since "abc" itself would miss a node "abc.show". The
        // match is exact, so names that differ in case count as different.
        for (const TreeNodeData& node : *m_pNodes) {
            if (node.m_strValue == name) {
                MessageBox::information(this, tr("文件名在项目中已存在，请重新命名!"));
                return;
            }
        }
    }
    // An empty m_check means no further condition.
    if (m_check && !m_check(QString::fromStdString(name)))
        return;
    m_strFileName = QString::fromStdString(name);
    QDialog::accept();
}
