#pragma once
// Paints the data cell of the per-identifier view with the bytes that changed lately on a
// highlight, as the model's ChangedBytesRole names them ("11 22 33": bit i for the i-th byte).
#include <QStyledItemDelegate>

class ChangedBytesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ChangedBytesDelegate(int changedBytesRole, QObject* parent = nullptr);
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor HighlightColor();

private:
    int m_role;
};
