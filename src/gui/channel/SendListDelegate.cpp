/*
 * Gives the send list's cells an editor that fits their column and carries the value both ways.
 * createEditor picks the widget by column; setEditorData and setModelData then look only at the
 * widget's class, so a new class of editor needs a branch in both. A combo box travels as its
 * index, 0 or 1, which SendListModel reads as false or true.
 */
#include "channel/SendListDelegate.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

#include "channel/HexKeyFilter.h"
#include "channel/SendListModel.h"
#include "sendlist/SendListRow.h"

namespace {

// Swallows the keys a hexadecimal edit refuses; Enter passes, so it still ends the edit.
class HexLineFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && HexKeyFilter::Rejects(static_cast<QKeyEvent*>(event), true))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QWidget* SendListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    switch (index.column()) {
    case SendListModel::kFrameType:
    case SendListModel::kFrameFormat: {
        auto* combo = new QComboBox(parent);
        const bool type = index.column() == SendListModel::kFrameType;
        // False goes in first, so item 0 is standard or data and item 1 extended or remote,
        // matching the 0 and 1 that SendListModel::data() gives for EditRole. Swapping them would
        // store the opposite choice.
        combo->addItem(type ? SendListModel::FrameTypeText(false) : SendListModel::FrameFormatText(false));
        combo->addItem(type ? SendListModel::FrameTypeText(true) : SendListModel::FrameFormatText(true));
        return combo;
    }
    case SendListModel::kData: {
        auto* edit = new QLineEdit(parent);
        // The edit owns its filter, so both are deleted together when editing ends.
        edit->installEventFilter(new HexLineFilter(edit));
        return edit;
    }
    case SendListModel::kLength: {
        auto* spin = new QSpinBox(parent);
        // The same bound that setData() checks, so it accepts every number the box can give.
        spin->setRange(0, SendListRow::kLengthMax);
        return spin;
    }
    case SendListModel::kId:
    case SendListModel::kPeriod:
    case SendListModel::kCount:
        // Taken as typed, however long: a cell that cannot be sent turns red and says why.
        return new QLineEdit(parent);
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void SendListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(index.data(Qt::EditRole).toInt());
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->setValue(index.data(Qt::EditRole).toInt());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void SendListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentIndex());
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Text still being typed is taken in first; value() could otherwise return the number from
        // before it.
        spin->interpretText();
        model->setData(index, spin->value());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, line->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
