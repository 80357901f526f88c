#pragma once
// The "确定" / "取消" pair the small dialogs end with: right-aligned, named ctl1 and ctl2, OK the
// default button, wired to the dialog's accept() and reject().
class QDialog;
class QHBoxLayout;
class QPushButton;

struct OkCancelRow {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* layout;
};

OkCancelRow MakeOkCancelRow(QDialog* dialog);
