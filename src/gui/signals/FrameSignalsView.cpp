/*
 * Shows the decoded signals of one CAN frame as a caption and a table, and hides itself when no
 * database knows the frame. Show stores the frame and the databases and calls Build, which looks
 * up the message, decodes the data and fills the cells; a language change runs Build again on the
 * stored pair. MakeTable runs at the first frame with a match, so m_table is null until then.
 */
#include "signals/FrameSignalsView.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/InterfaceLanguage.h"
#include "signals/SignalDatabases.h"
#include "signals/SignalDecoder.h"
#include "signals/SignalText.h"

namespace {

const QColor kOutOfRange(0xC0, 0x00, 0x00);

QString Text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

FrameSignalsView::FrameSignalsView(QWidget* parent)
    : QWidget(parent)
{
    m_caption = new QLabel(this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_caption);
    // One pane with the details beside it.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // Hidden explicitly, so showing the parent doesn't bring up an empty view; Build calls show
    // once a message is found.
    hide();
    connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, this, [this] {
        if (m_table)
            SetHeader();
        Build();
    });
}

void FrameSignalsView::SetHeader()
{
    m_table->setHorizontalHeaderLabels({ tr("信号"), tr("值"), tr("单位"), tr("值描述"), tr("原始值") });
}

void FrameSignalsView::MakeTable()
{
    m_table = new QTableWidget(0, kColumnCount, this);
    m_table->setObjectName(QStringLiteral("FrameSignals"));
    SetHeader();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(false);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Widths are counted in digits of the table's font plus 12 px: at 7 px a digit, the value
    // column gets 11 * 7 + 12 = 89 px. The raw value column is left out since the last section
    // stretches.
    const int digit = m_table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (auto [column, digits] : { std::pair { kSignal, 18 }, { kValue, 11 }, { kUnit, 6 }, { kText, 16 } })
        m_table->setColumnWidth(column, digit * digits + 12);
    layout()->addWidget(m_table);
}

void FrameSignalsView::Show(const CanFrame* frame, std::shared_ptr<const SignalDatabases> databases)
{
    // A copy, so the caller's frame need not outlive the call; a null frame clears it and Build
    // hides the view.
    m_frame = frame ? std::optional<CanFrame>(*frame) : std::nullopt;
    m_databases = std::move(databases);
    Build();
}

void FrameSignalsView::Build()
{
    const CanFrame* frame = m_frame ? &*m_frame : nullptr;
    const uint32_t id = frame ? IdentifierOf(*frame) : 0;
    // The extended flag is part of the lookup because an 11-bit and a 29-bit identifier with the
    // same number are different frames.
    const DatabaseMatch match = frame && m_databases ? m_databases->Find(id, frame->bExtended != 0) : DatabaseMatch {};
    if (!match) {
        hide();
        return;
    }
    const MessageDef& message = *match.message;
    // One slot per signal, cut to the count DecodeSignals returns: 6 of 10 leaves 6 rows. At most
    // 8 bytes are decoded even if nLen is larger. A remote frame carries no data, so its list is
    // emptied instead.
    std::vector<DecodedSignal> values(message.signals.size());
    if (!frame->bRemote)
        values.resize(DecodeSignals(message, frame->byData, std::min<size_t>(frame->nLen, 8), values));
    else
        values.clear();
    // In the order the database lists them.
    std::sort(values.begin(), values.end(),
        [](const DecodedSignal& a, const DecodedSignal& b) { return a.signal < b.signal; });

    const QString name = Text(MessageNameText(message, id));
    if (frame->bRemote)
        m_caption->setText(tr("报文 %1：远程帧，没有信号").arg(name));
    else if (values.empty())
        m_caption->setText(tr("报文 %1：数据太短，没有完整的信号").arg(name));
    else
        m_caption->setText(tr("报文 %1：%2 个信号").arg(name).arg(values.size()));
    if (!m_table)
        MakeTable();
    m_table->setRowCount(int(values.size()));
    for (int row = 0; row < int(values.size()); ++row) {
        const DecodedSignal& value = values[size_t(row)];
        const SignalDef& signal = message.signals[value.signal];
        const QString cells[kColumnCount] = { Text(signal.name), Text(PhysicalValueText(signal, value.physical)),
            Text(signal.unit), value.text ? Text(*value.text) : QString(), Text(RawValueText(signal, value.raw)) };
        for (int column = 0; column < kColumnCount; ++column) {
            // Items are reused from frame to frame, so colour and tooltip are set each time;
            // without the empty brush and string below, a cell would keep the red and the range of
            // an earlier out-of-range value.
            QTableWidgetItem* item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setText(cells[column]);
            item->setTextAlignment(column == kValue || column == kRaw ? Qt::AlignRight | Qt::AlignVCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter);
            item->setForeground(value.outOfRange && column == kValue ? QBrush(kOutOfRange) : QBrush());
            item->setToolTip(value.outOfRange && column == kValue
                    ? tr("超出范围 [%1, %2]")
                          .arg(Text(PhysicalValueText(signal, signal.minimum)),
                              Text(PhysicalValueText(signal, signal.maximum)))
                    : QString());
        }
    }
    // With no values only the caption stays, telling why.
    m_table->setVisible(!values.empty());
    show();
}
