/*
 * Holds the edited message as one send-list row, m_row, and derives the rest of the dialog from
 * it. Choosing a message fits the row's values to that message's signals, BuildFields() makes one
 * editor per signal, and each later edit writes back into m_row and ends in Update(), which
 * encodes the row again for the labels and buttons. m->signals[i], m_fields[i] and row i of the
 * form are the same signal, and the code relies on that shared index. m_filling is raised while
 * the code itself fills widgets, so that their change signals are not taken for edits.
 */
#include "signals/MessageEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "channel/CConnection.h"
#include "channel/SendListModel.h"
#include "sendlist/MessageRow.h"
#include "signals/EncodeProblemText.h"
#include "signals/SignalDatabases.h"
#include "signals/SignalEncoder.h"

namespace {

// Selects the entry of an enumerated signal's drop-down holding value; a value without a text is
// kept, shown as its number.
void ShowComboValue(QComboBox* combo, double value)
{
    // The entries carry physical values as data, so the search is for the value itself, not for
    // its text; -1 means that no entry has it.
    int at = combo->findData(value);
    if (at < 0) {
        combo->addItem(QString::number(value, 'g', 15), value);
        at = combo->count() - 1;
    }
    combo->setCurrentIndex(at);
}

// Decimals that show one step of the signal: 0.25 needs 2, 0.001 needs 3; at most 9.
int DecimalsOf(const SignalDef& s)
{
    if (s.valueType != ValueType::kInteger)
        return 6;
    // A falling signal has a negative factor, but its step is as wide as that of a rising one.
    const double step = std::fabs(s.factor);
    if (step == 0 || step >= 1)
        return std::fabs(s.offset - std::round(s.offset)) > 0 ? 2 : 0;
    // Tries 1 to 8 decimals until the step becomes a whole number: 0.25 gives 2.5 at one decimal
    // and 25 at two, so 2 is returned. The tolerance grows with the value, because products such
    // as 0.001 * 1000 need not be exact in binary. A step like 1/3 never gets there and ends with
    // 9.
    for (int d = 1; d < 9; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-9 * scaled)
            return d;
    }
    return 9;
}

// Each byte takes two upper-case digits, so the bytes 10 and 255 read "0A FF"; a frame of length 0
// gives an empty text.
QString HexBytes(const CanFrame& f)
{
    QStringList bytes;
    for (int i = 0; i < f.nLen; ++i)
        bytes << QStringLiteral("%1").arg(f.byData[i], 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(QLatin1Char(' '));
}

} // namespace

MessageEditor::MessageEditor(CConnection& connection, Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_c(connection)
    , m_mode(mode)
{
    setWindowTitle(mode == Mode::kRow ? tr("按信号值编辑发送列表行") : tr("按信号值发送"));
    m_messageCombo = new QComboBox(this);
    m_messageCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_fieldsBox = new QWidget(this);
    m_form = new QFormLayout(m_fieldsBox);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_fieldsBox);

    m_counter = new QComboBox(this);
    m_checksum = new QComboBox(this);
    m_checksumType = new QComboBox(this);
    // The data is the enum as an int: BuildFields() finds the row's type by it and
    // OnProtectionEdited() casts it back.
    m_checksumType->addItem(tr("CRC-8 (SAE J1850)"), int(ChecksumType::kCrc8SaeJ1850));
    m_checksumType->addItem(tr("异或"), int(ChecksumType::kXor));
    m_counter->setToolTip(tr("每发送一次加 1，超出其位数时回到 0"));
    m_checksum->setToolTip(tr("每次发送时按其余字节计算"));

    m_data = new QLabel(this);
    m_data->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview = new QLabel(this);
    m_problem = new QLabel(this);
    m_problem->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_problem->setWordWrap(true);
    m_send = new QPushButton(tr("手工发送"), this);
    // Push buttons in a dialog are auto-default, so Enter in a field could press this one and put
    // a frame on the link.
    m_send->setAutoDefault(false);
    m_buttons = new QDialogButtonBox(
        mode == Mode::kRow ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Close, this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("报文："), this));
    top->addWidget(m_messageCombo, 1);
    auto* protection = new QHBoxLayout;
    protection->addWidget(new QLabel(tr("计数信号："), this));
    protection->addWidget(m_counter);
    protection->addSpacing(12);
    protection->addWidget(new QLabel(tr("校验信号："), this));
    protection->addWidget(m_checksum);
    protection->addWidget(m_checksumType);
    protection->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_send);
    bottom->addStretch(1);
    bottom->addWidget(m_buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scroll, 1);
    layout->addLayout(protection);
    auto* dataRow = new QHBoxLayout;
    dataRow->addWidget(new QLabel(tr("数据："), this));
    dataRow->addWidget(m_data, 1);
    layout->addLayout(dataRow);
    layout->addWidget(m_preview);
    layout->addWidget(m_problem);
    layout->addLayout(bottom);
    resize(520, 480);

    // Connected only now: the first item added to m_checksumType already emits
    // currentIndexChanged, and the slot would reach Update() before the labels and buttons it uses
    // exist.
    connect(m_messageCombo, &QComboBox::currentIndexChanged, this, &MessageEditor::OnMessageChosen);
    for (QComboBox* c : { m_counter, m_checksum, m_checksumType })
        connect(c, &QComboBox::currentIndexChanged, this, &MessageEditor::OnProtectionEdited);
    connect(m_send, &QPushButton::clicked, this, &MessageEditor::SendOnce);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Update();
}

MessageEditor::~MessageEditor() = default;

// Looked up by name on each call instead of being kept as a pointer, because the definitions
// belong to m_databases, which SetDatabases() can replace.
const MessageDef* MessageEditor::Message() const
{
    return FindMessageByName(m_databases.get(), m_row.message);
}

void MessageEditor::SetDatabases(std::shared_ptr<const SignalDatabases> databases)
{
    m_databases = std::move(databases);
    FillMessages();
}

// Refills the drop-down and selects the row's message again. Clearing and adding items moves the
// current index, and without m_filling each move would run OnMessageChosen() and could overwrite
// m_row with another message's start values. The slot is called once by hand at the end, which
// also covers an index that did not change.
void MessageEditor::FillMessages()
{
    m_filling = true;
    m_messageCombo->clear();
    std::vector<std::string> seen;
    if (m_databases) {
        for (const DatabaseFile& f : m_databases->Files()) {
            if (!f.database)
                continue;
            for (const MessageDef& m : f.database->Messages()) {
                // A name in two databases is the first one's, as rows by value find it.
                if (std::find(seen.begin(), seen.end(), m.name) != seen.end())
                    continue;
                seen.push_back(m.name);
                // The id is shown in hexadecimal, 291 as "(123)", but the data is the bare name,
                // which is what findData() is given here and in SelectMessage().
                m_messageCombo->addItem(QStringLiteral("%1 (%2)").arg(QString::fromStdString(m.name),
                                            QString::number(m.id, 16).toUpper()),
                    QString::fromStdString(m.name));
            }
        }
    }
    // When the row's message is not in the list, the first one is taken, and OnMessageChosen()
    // then starts it afresh. With an empty list the index stays -1.
    int at = m_messageCombo->findData(m_row.message);
    if (at < 0 && m_messageCombo->count() > 0)
        at = 0;
    m_messageCombo->setCurrentIndex(at);
    m_filling = false;
    OnMessageChosen();
}

void MessageEditor::SetRow(const SendListRow& row)
{
    m_row = row;
    FillMessages();
}

// Choosing the message that is already current changes no index, so no signal follows and the
// typed values stay.
bool MessageEditor::SelectMessage(const QString& name)
{
    const int at = m_messageCombo->findData(name);
    if (at < 0)
        return false;
    m_messageCombo->setCurrentIndex(at);
    return true;
}

// Brings m_row in line with the chosen message, then rebuilds the editors. When no definition is
// found, m_row is left as it is and the form ends up empty.
void MessageEditor::OnMessageChosen()
{
    if (m_filling)
        return;
    const QString name = m_messageCombo->currentData().toString();
    const MessageDef* m = FindMessageByName(m_databases.get(), name);
    if (m && name != m_row.message) {
        // Another message: its start values and its cycle time, the row's own settings kept.
        const SendListRow fresh = MakeMessageRow(*m);
        const SendListRow old = m_row;
        m_row = fresh;
        // A row with neither message nor name is a blank one; it has no settings worth keeping and
        // takes those of the fresh row.
        if (!old.message.isEmpty() || !old.name.isEmpty()) {
            m_row.enabled = old.enabled;
            m_row.countText = old.countText;
        }
    } else if (m) {
        // The same message: values it has no more are dropped, new signals take start values.
        const std::vector<double> values = RowValues(m_row, *m);
        m_row.signalValues.clear();
        for (size_t i = 0; i < m->signals.size(); ++i)
            m_row.signalValues.insert(QString::fromStdString(m->signals[i].name), values[i]);
    }
    BuildFields();
    Update();
}

// Makes the editors anew from m_row and the message definition. Values are set before the editors
// are connected, so building them edits nothing.
void MessageEditor::BuildFields()
{
    // removeRow() deletes the label and editor too, which leaves the pointers in m_fields dangling
    // until they are cleared just below.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    m_fields.clear();
    m_filling = true;
    // The two blocked combos are emptied and refilled here; m_checksumType is not blocked and
    // depends on m_filling when its index is set at the end.
    const QSignalBlocker b1(m_counter), b2(m_checksum);
    m_counter->clear();
    m_checksum->clear();
    m_counter->addItem(tr("无"), QString());
    m_checksum->addItem(tr("无"), QString());
    const MessageDef* m = Message();
    if (m) {
        for (const SignalDef& s : m->signals) {
            const QString name = QString::fromStdString(s.name);
            Field f;
            f.name = name;
            f.label = new QLabel(name, m_fieldsBox);
            QWidget* editor = nullptr;
            const double value = m_row.signalValues.value(name);
            if (!s.valueTexts.empty() && s.valueType == ValueType::kInteger) {
                f.combo = new QComboBox(m_fieldsBox);
                // Each text is stored with the physical value of its raw number, as m_row holds
                // physical values and ShowComboValue() compares with those.
                for (const ValueText& t : s.valueTexts)
                    f.combo->addItem(QStringLiteral("%1 (%2)").arg(QString::fromStdString(t.text)).arg(t.raw),
                        RawToPhysical(s, uint64_t(t.raw)));
                ShowComboValue(f.combo, value);
                editor = f.combo;
            } else {
                f.spin = new QDoubleSpinBox(m_fieldsBox);
                // With a negative factor the lowest raw number gives the highest value: raw 0 to
                // 255 with factor -0.5 and offset 10 gives 10 and -117.5, so the ends are sorted
                // before use.
                const double a = LowestRawNumber(s) * s.factor + s.offset;
                const double b = HighestRawNumber(s) * s.factor + s.offset;
                // Decimals come before range and value, because the spin box rounds both to them;
                // at its default of 2, a value of 0.001 would become 0.
                f.spin->setDecimals(DecimalsOf(s));
                f.spin->setRange(std::min(a, b), std::max(a, b));
                f.spin->setSingleStep(s.valueType == ValueType::kInteger && s.factor != 0 ? std::fabs(s.factor) : 1.0);
                if (!s.unit.empty())
                    f.spin->setSuffix(QLatin1Char(' ') + QString::fromStdString(s.unit));
                f.spin->setValue(value);
                editor = f.spin;
            }
            // The database's range goes into the tooltip and does not limit the spin box, whose
            // ends come from the raw numbers. Equal limits, such as 0 and 0, count as no range.
            if (s.minimum < s.maximum)
                editor->setToolTip(tr("范围 %1 至 %2").arg(s.minimum).arg(s.maximum));
            m_form->addRow(f.label, editor);
            m_fields.push_back(f);
            m_counter->addItem(name, name);
            m_checksum->addItem(name, name);
        }
    }
    const size_t count = m_fields.size();
    // The lambdas keep the index, not a reference into m_fields, which is rebuilt with each
    // message. The connections go away with the deleted editors.
    for (size_t i = 0; i < count; ++i) {
        if (m_fields[i].spin)
            connect(m_fields[i].spin, &QDoubleSpinBox::valueChanged, this, [this, i] { OnValueEdited(i); });
        else
            connect(m_fields[i].combo, &QComboBox::currentIndexChanged, this, [this, i] { OnValueEdited(i); });
    }
    // An empty or unknown name is brought to index 0, the "无" entry.
    m_counter->setCurrentIndex(std::max(0, m_counter->findData(m_row.counterSignal)));
    m_checksum->setCurrentIndex(std::max(0, m_checksum->findData(m_row.checksumSignal)));
    // ChecksumType::kNone has no entry, so the first type is shown for it while m_row keeps kNone
    // until a protection combo is edited.
    const int type = m_checksumType->findData(int(m_row.checksumType));
    m_checksumType->setCurrentIndex(std::max(0, type));
    m_filling = false;
}

void MessageEditor::OnValueEdited(size_t field)
{
    if (m_filling || field >= m_fields.size())
        return;
    const Field& f = m_fields[field];
    m_row.signalValues[f.name] = f.spin ? f.spin->value() : f.combo->currentData().toDouble();
    Update();
}

// Reads the three combos together. Without a checksum signal the type is kNone whatever its combo
// shows; once a signal is picked, the type on display applies without being touched.
void MessageEditor::OnProtectionEdited()
{
    if (m_filling)
        return;
    m_row.counterSignal = m_counter->currentData().toString();
    m_row.checksumSignal = m_checksum->currentData().toString();
    m_row.checksumType
        = m_row.checksumSignal.isEmpty() ? ChecksumType::kNone : ChecksumType(m_checksumType->currentData().toInt());
    Update();
}

// Runs after each change to m_row and encodes it from scratch, so the data, the preview, the
// problem text and the buttons describe the same state.
void MessageEditor::Update()
{
    m_checksumType->setEnabled(!m_row.checksumSignal.isEmpty());
    const MessageDef* m = Message();
    if (!m) {
        m_data->clear();
        m_preview->clear();
        m_problem->setText(m_messageCombo->count() == 0 ? tr("窗口没有加载信号数据库（右键菜单“数据库…”）") : QString());
        m_send->setEnabled(false);
        // In kSend mode the box has only a Close button, and button() returns null.
        if (QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok))
            ok->setEnabled(false);
        return;
    }
    // The multiplexers decide which signals are in the frame, from the values as typed.
    const std::vector<double> values = RowValues(m_row, *m);
    std::vector<uint64_t> raw(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        raw[i] = PhysicalToRaw(m->signals[i], values[i]).raw;
    for (size_t i = 0; i < m_fields.size() && i < m->signals.size(); ++i) {
        // Hiding a row keeps its editor and its value in m_row, so selecting it again through the
        // multiplexer brings back what was typed.
        const bool shown = SignalPresent(*m, uint32_t(i), raw);
        m_form->setRowVisible(int(i), shown);
    }
    const MessageRowFrame e = EncodeMessageRow(m_row, *m);
    m_problem->setText(e.problem);
    if (e.Ok()) {
        m_data->setText(HexBytes(e.frame));
        m_preview->setText(SendListModel::SentFrameText(e.frame));
    } else {
        m_data->setText(QStringLiteral("—"));
        m_preview->clear();
    }
    m_send->setEnabled(e.Ok());
    if (QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok))
        ok->setEnabled(e.Ok());
}

QWidget* MessageEditor::EditorOf(const QString& signal) const
{
    for (const Field& f : m_fields) {
        if (f.name == signal)
            return f.spin ? static_cast<QWidget*>(f.spin) : static_cast<QWidget*>(f.combo);
    }
    return nullptr;
}

bool MessageEditor::SignalShown(const QString& signal) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == signal)
            return m_form->isRowVisible(int(i));
    }
    return false;
}

// The data is renewed in a copy; m_row itself stays as edited.
SendListRow MessageEditor::Row() const
{
    SendListRow row = m_row;
    RefreshMessageRow(row, m_databases.get());
    return row;
}

// Encodes m_row anew, sends it, and moves the counter on only after the send was accepted.
bool MessageEditor::SendOnce()
{
    const MessageDef* m = Message();
    if (!m)
        return false;
    const MessageRowFrame e = EncodeMessageRow(m_row, *m);
    if (!e.Ok())
        return false;
    // A refused send returns before the counter changes, so the next try carries the same count.
    // Update() is not called here, as it would overwrite the reason.
    if (m_c.LinkUp() == 0 || !m_c.SendFrames({ e.frame })) {
        m_problem->setText(tr("未发送：连接未建立"));
        return false;
    }
    // The next send counts on, as a send-list row does.
    if (e.counter >= 0) {
        // e.counter is an index into m->signals, and so into m_fields; a negative one means that
        // the row has no counter.
        const SignalDef& s = m->signals[size_t(e.counter)];
        const RawEncoding now = PhysicalToRaw(s, RowValues(m_row, *m)[size_t(e.counter)]);
        // Counting is done on the raw number and then turned back: with factor 0.5 and offset 0,
        // raw 6 shows as 3, and the next, raw 7, as 3.5.
        m_row.signalValues[QString::fromStdString(s.name)] = RawToPhysical(s, NextCounterRaw(s, now.raw));
        const double next = m_row.signalValues[QString::fromStdString(s.name)];
        const Field& field = m_fields[size_t(e.counter)];
        // Blocked so that showing the new count does not run OnValueEdited(); Update() follows
        // once below. QSignalBlocker accepts the null one of the two pointers.
        const QSignalBlocker blockSpin(field.spin), blockCombo(field.combo);
        if (field.spin)
            field.spin->setValue(next);
        else if (field.combo)
            ShowComboValue(field.combo, next);
        Update();
    }
    return true;
}
