#include "channel/SendListDelegate.h"

#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>

#include "channel/CEditHexId.h"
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
        combo->addItem(type ? SendListModel::FrameTypeText(false) : SendListModel::FrameFormatText(false));
        combo->addItem(type ? SendListModel::FrameTypeText(true) : SendListModel::FrameFormatText(true));
        return combo;
    }
    case SendListModel::kId:
        return new CEditHexId(parent);
    case SendListModel::kData: {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(SendListRow::kDataTextMax);
        edit->installEventFilter(new HexLineFilter(edit));
        return edit;
    }
    case SendListModel::kPeriod:
    case SendListModel::kCount: {
        auto* edit = new QLineEdit(parent);
        const int top = index.column() == SendListModel::kPeriod ? SendListRow::kPeriodMax : 2147483647;
        edit->setValidator(new QIntValidator(0, top, edit));
        return edit;
    }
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
    if (auto* id = qobject_cast<CEditHexId*>(editor)) {
        id->SetStoredText(index.data(Qt::EditRole).toString());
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
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, line->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
