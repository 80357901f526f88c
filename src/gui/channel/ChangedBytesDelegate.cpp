/*
 * Paints a cell's text itself when the model's role returns a non-zero mask of changed bytes, and
 * leaves other cells to the base class. The style draws the empty cell first, then the whole text
 * is written, and each marked byte is painted over with its highlight.
 */
#include "channel/ChangedBytesDelegate.h"

#include <QApplication>
#include <QPainter>

ChangedBytesDelegate::ChangedBytesDelegate(int changedBytesRole, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_role(changedBytesRole)
{
}

QColor ChangedBytesDelegate::HighlightColor()
{
    return QColor(255, 214, 102); // amber, readable under black text
}

void ChangedBytesDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const uint changed = index.data(m_role).toUInt();
    if (changed == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Cleared so that the style draws background and selection but no text, which would otherwise
    // appear twice.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The text as the view would place it (centred), then a highlight behind each changed byte.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QFontMetrics fm(opt.font);
    const int width = fm.horizontalAdvance(text);
    // Text wider than the cell starts at its left edge instead of at a negative offset.
    const int left = textRect.left() + std::max(0, (textRect.width() - width) / 2);
    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor normal
        = opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text);
    painter->setPen(normal);
    painter->drawText(
        QRect(left, textRect.top(), width + 1, textRect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    for (int i = 0; i < 8; ++i) {
        // Each byte takes two digits and a space. In "11 22 33", 8 characters long, bit 2 needs 8
        // and is drawn, while bit 3 would need 11 and is skipped.
        if (!(changed & (1u << i)) || 3 * i + 2 > text.size())
            continue;
        const QString byte = text.mid(3 * i, 2);
        // Measuring the text before the byte keeps the highlight aligned in proportional fonts
        // too.
        const int x = left + fm.horizontalAdvance(text.left(3 * i));
        const int w = fm.horizontalAdvance(byte);
        painter->fillRect(QRect(x - 1, textRect.top() + 1, w + 2, textRect.height() - 2), HighlightColor());
        painter->setPen(Qt::black);
        painter->drawText(
            QRect(x, textRect.top(), w + 1, textRect.height()), Qt::AlignLeft | Qt::AlignVCenter, byte);
    }
    painter->restore();
}
