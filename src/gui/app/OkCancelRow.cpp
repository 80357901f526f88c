/*
 * Builds both buttons as children of the dialog, which owns them, and returns them with a layout
 * that has no parent yet, so the caller must add it to the dialog's own layout.
 */
#include "app/OkCancelRow.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

OkCancelRow MakeOkCancelRow(QDialog* dialog)
{
    OkCancelRow row {};
    row.ok = new QPushButton(QCoreApplication::translate("OkCancelRow", "确定"), dialog);
    row.ok->setObjectName(QStringLiteral("ctl1"));
    row.ok->setDefault(true);
    row.cancel = new QPushButton(QCoreApplication::translate("OkCancelRow", "取消"), dialog);
    row.cancel->setObjectName(QStringLiteral("ctl2"));
    // Focus on Cancel does not make it the default button this way.
    row.cancel->setAutoDefault(false);
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    // accept() is virtual, so a dialog that checks its fields on OK is called as itself.
    QObject::connect(row.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}
