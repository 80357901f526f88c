#pragma once
// Editors of the send list's cells: the frame type and format as the window's combo boxes offer
// them, the data in a line that takes only the characters the window's data edit takes when
// typed, a remote frame's length from 0 to 8; the identifier, period and count are taken as typed
// (a bad one turns red with its reason, nothing is cut or dropped on the way).
#include <QStyledItemDelegate>

class SendListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
