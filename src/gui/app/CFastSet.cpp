/*
 * Asks for one integer send period and hands it out inside a SaveData. The constructor fills that
 * record with InitSaveData, and accept() replaces only AutoSendTime, so the other fields carry no
 * choice of the user.
 */
#include "app/CFastSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MessageBox.h"
#include "app/OkCancelRow.h"

CFastSet::CFastSet(QWidget* parent) : QDialog(parent)
{
    InitSaveData(m_SaveData);
    setWindowTitle(tr("快速设置"));
    setObjectName(QStringLiteral("dlg119"));

    // The edit starts with the member's initial 100, but AutoSendTime takes the edit's value only
    // on OK.
    m_edit = new QLineEdit(QString::number(m_nPeriod), this);
    m_edit->setObjectName(QStringLiteral("ctl1013"));
    m_edit->selectAll();
    const OkCancelRow buttons = MakeOkCancelRow(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("发送周期："), this));
    row->addWidget(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons.layout);

}

bool CFastSet::ParsePeriod(const QString& text, int& period)
{
    // " 250 " gives 250, while "", "1.5", "-1" and "100001" are refused and leave period
    // unchanged. Both limits are themselves accepted.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < kMinPeriod || value > kMaxPeriod)
        return false;
    period = value;
    return true;
}

void CFastSet::accept()
{
    int period = 0;
    if (!ParsePeriod(m_edit->text(), period)) {
        MessageBox::information(this, tr("请输入一个介于 %1 和 %2 之间的整数。")
                                          .arg(kMinPeriod)
                                          .arg(kMaxPeriod));
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    m_nPeriod = period;
    m_SaveData.m_FrameCtrlData.AutoSendTime = static_cast<uint32_t>(m_nPeriod);
    QDialog::accept();
}
