/*
 * Turns five input fields into a frame filter and sends it out through filterChanged. A change in
 * a field runs Rebuild, which collects the texts, has BuildFilter parse them against the current
 * databases, marks the faulty fields and emits the result. Texts set by the program take the same
 * path, but as one step under the m_setting flag. A second signal, textsEdited, is sent only for
 * changes made by the user.
 */
#include "channel/FrameFilterBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QColor kErrorColor(0xC0, 0x00, 0x00);

// Calls tr through the class because a free function has none of its own; this keeps the text in
// the bar's translation context.
QString IdentifierHint()
{
    return FrameFilterBar::tr("只显示这些帧ID的帧：单个ID、范围“100-1FF”或“值/掩码”，用逗号或空格分开");
}

QString DataHint()
{
    return FrameFilterBar::tr("只显示数据中含这些字节（连续、按顺序）的帧");
}

QString MessageHint()
{
    return FrameFilterBar::tr("只显示这些报文的帧：报文名，或“报文.信号”加条件（<、<=、>、>=、==、!= 数值），用逗号或空格分开");
}
} // namespace

FrameFilterBar::FrameFilterBar(QWidget* parent)
    : QWidget(parent)
{
    m_direction = new QComboBox(this);
    // The order of these entries, and of the frame types below, is a contract: Texts and SetTexts
    // convert between index and enumerator by plain casts.
    m_direction->addItems({ tr("全部"), tr("发送"), tr("接收") });
    m_type = new QComboBox(this);
    m_type->addItems({ tr("全部"), tr("标准帧"), tr("扩展帧") });
    m_identifiers = new QLineEdit(this);
    m_identifiers->setPlaceholderText(tr("如 100-1FF, 18FF0000/FFFF0000"));
    m_data = new QLineEdit(this);
    m_data->setPlaceholderText(tr("如 11 22"));
    m_messages = new QLineEdit(this);
    m_messages->setPlaceholderText(tr("如 EngineData.Speed>3000"));
    m_messagesLabel = new QLabel(tr("报文："), this);
    // Remembered before an error can recolour a field, so that ShowError can restore it.
    m_textColor = m_identifiers->palette().color(QPalette::Text);
    m_error = new QLabel(this);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, kErrorColor);
    m_error->setPalette(red);
    m_error->setWordWrap(true);
    m_error->hide();

    // Widths are counted in digits of the current font, so they grow with it.
    const int digit = m_identifiers->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_identifiers->setMinimumWidth(digit * 20);
    m_data->setMinimumWidth(digit * 12);
    m_messages->setMinimumWidth(digit * 10);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("筛选  方向："), this));
    row->addWidget(m_direction);
    row->addSpacing(6);
    row->addWidget(new QLabel(tr("帧类型："), this));
    row->addWidget(m_type);
    row->addSpacing(6);
    row->addWidget(new QLabel(tr("帧ID："), this));
    row->addWidget(m_identifiers, 3);
    row->addSpacing(6);
    row->addWidget(new QLabel(tr("数据含："), this));
    row->addWidget(m_data, 2);
    // Names and conditions get a line of their own: they are long, and beside the other fields
    // the row would be wider than a window often is (in English most of all).
    auto* messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->addWidget(m_messagesLabel);
    messageRow->addWidget(m_messages, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(row);
    column->addLayout(messageRow);
    column->addWidget(m_error);

    m_identifiers->setToolTip(IdentifierHint());
    m_data->setToolTip(DataHint());
    m_messages->setToolTip(MessageHint());
    // Connected only now because filling a combo box already changes its index, and Rebuild needs
    // all the fields to exist. These signals also fire when the program changes a value.
    connect(m_direction, &QComboBox::currentIndexChanged, this, &FrameFilterBar::Rebuild);
    connect(m_type, &QComboBox::currentIndexChanged, this, &FrameFilterBar::Rebuild);
    connect(m_identifiers, &QLineEdit::textChanged, this, &FrameFilterBar::Rebuild);
    connect(m_data, &QLineEdit::textChanged, this, &FrameFilterBar::Rebuild);
    connect(m_messages, &QLineEdit::textChanged, this, &FrameFilterBar::Rebuild);
    // Unlike the signals above, activated and textEdited come only from the user, so restoring
    // texts through SetTexts does not count as an edit.
    connect(m_direction, &QComboBox::activated, this, &FrameFilterBar::textsEdited);
    connect(m_type, &QComboBox::activated, this, &FrameFilterBar::textsEdited);
    connect(m_identifiers, &QLineEdit::textEdited, this, &FrameFilterBar::textsEdited);
    connect(m_data, &QLineEdit::textEdited, this, &FrameFilterBar::textsEdited);
    connect(m_messages, &QLineEdit::textEdited, this, &FrameFilterBar::textsEdited);
    UpdateMessageField();
}

void FrameFilterBar::SetDatabases(std::shared_ptr<const SignalDatabases> databases)
{
    // The new databases must be in place before the two calls below, which both read them.
    // Rebuilding is needed although no text changed, because a message name may now be known or no
    // longer known.
    m_databases = std::move(databases);
    UpdateMessageField();
    Rebuild();
}

// Runs at construction and from SetDatabases and SetTexts, but not on each edit, so the field does
// not vanish while the user is emptying it.
void FrameFilterBar::UpdateMessageField()
{
    // Without a database the field is only shown to keep a text typed before in sight (red).
    const bool shown = (m_databases && !m_databases->Empty()) || !m_messages->text().isEmpty();
    m_messagesLabel->setVisible(shown);
    m_messages->setVisible(shown);
}

FilterTexts FrameFilterBar::Texts() const
{
    FilterTexts t;
    // A combo box without a selection reports -1, which is taken as entry 0, "全部".
    t.direction = DirectionChoice(std::max(0, m_direction->currentIndex()));
    t.type = FrameTypeChoice(std::max(0, m_type->currentIndex()));
    t.identifiers = m_identifiers->text();
    t.data = m_data->text();
    t.messages = m_messages->text();
    return t;
}

void FrameFilterBar::SetTexts(const FilterTexts& texts)
{
    // Each setter below may trigger Rebuild. The flag holds those calls back, so listeners do not
    // receive filters made of a mix of old and new texts.
    m_setting = true;
    m_direction->setCurrentIndex(int(texts.direction));
    m_type->setCurrentIndex(int(texts.type));
    m_identifiers->setText(texts.identifiers);
    m_data->setText(texts.data);
    m_messages->setText(texts.messages);
    // Must be cleared before Rebuild, which would otherwise return without doing anything.
    m_setting = false;
    UpdateMessageField();
    Rebuild();
}

// An empty reason means that the field is fine: colour and hint go back to normal. Otherwise the
// reason takes the place of the hint as the tooltip.
void FrameFilterBar::ShowError(QLineEdit* edit, const QString& reason, const QString& hint)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, reason.isEmpty() ? m_textColor : kErrorColor);
    edit->setPalette(p);
    edit->setToolTip(reason.isEmpty() ? hint : reason);
}

void FrameFilterBar::Rebuild()
{
    if (m_setting)
        return;
    // The databases pointer may be null here, before SetDatabases has supplied any.
    m_build = BuildFilter(Texts(), m_databases);
    ShowError(m_identifiers, m_build.identifierError, IdentifierHint());
    ShowError(m_data, m_build.dataError, DataHint());
    ShowError(m_messages, m_build.messageError, MessageHint());
    // The line under the fields gathers the errors of all three text fields, each with its field's
    // name in front, and is hidden when there are none.
    QStringList reasons;
    if (!m_build.identifierError.isEmpty())
        reasons << tr("帧ID：") + m_build.identifierError;
    if (!m_build.dataError.isEmpty())
        reasons << tr("数据：") + m_build.dataError;
    if (!m_build.messageError.isEmpty())
        reasons << tr("报文：") + m_build.messageError;
    const QString text = reasons.join(QStringLiteral("；"));
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    // Emitted on every rebuild, even when a field has an error or the filter comes out the same.
    // It comes last, so a listener finds the bar's error display already up to date.
    Q_EMIT filterChanged(m_build.filter);
}

void FrameFilterBar::keyPressEvent(QKeyEvent* event)
{
    // Enter in the bar's controls never reaches the window, where it would send a frame.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An accepted key event is not passed on to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
