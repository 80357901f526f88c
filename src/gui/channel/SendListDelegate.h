#pragma once
// Editors of the send list's cells: the frame type and format as the window's combo boxes offer
// them, the identifier in the window's identifier edit, the data in a line that takes only the
// characters the window's data edit takes when typed, the period and count as numbers.
#include <QStyledItemDelegate>

class SendListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
