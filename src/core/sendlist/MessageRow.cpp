/*
 * Turns send-list rows set by signal values into frames. The row's values, with start values
 * filling the gaps, are encoded into a first frame, together with the indexes of its counter and
 * checksum signals or a text saying why it cannot be sent. That result supplies the identifier and
 * data text stored in the row, and its indexes let MakeRowSends build a RowSends, which holds the
 * frame and changes it from send to send.
 */
#include "sendlist/MessageRow.h"

#include <QCoreApplication>
#include <algorithm>

#include "signals/EncodeProblemText.h"
#include "signals/SignalDatabases.h"
#include "signals/SignalDecoder.h"
#include "signals/SignalEncoder.h"

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("SendList", text);
}

// Gives -1 both for an empty name and for one the message lacks; EncodeMessageRow tells the two
// apart by looking at the name again.
int SignalIndex(const MessageDef& m, const QString& name)
{
    if (name.isEmpty())
        return -1;
    const std::string n = name.toStdString();
    for (size_t i = 0; i < m.signals.size(); ++i) {
        if (m.signals[i].name == n)
            return int(i);
    }
    return -1;
}

// The raw value a frame holds in a signal, as the decoder reads it.
uint64_t RawIn(const CanFrame& frame, const MessageDef& m, int signal)
{
    std::vector<DecodedSignal> out(m.signals.size());
    // Only the first n entries are filled, so the signal is looked up by the index stored in each
    // entry, not by position. One that was not decoded counts as 0.
    const size_t n = DecodeSignals(m, frame.byData, frame.nLen, out);
    for (size_t k = 0; k < n; ++k) {
        if (out[k].signal == uint32_t(signal))
            return out[k].raw;
    }
    return 0;
}

// Bytes 0x0A and 0xFF give "0A FF".
QString HexData(const uint8_t* data, size_t length)
{
    QString text;
    for (size_t i = 0; i < length; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

} // namespace

const MessageDef* FindMessageByName(const SignalDatabases* databases, const QString& name)
{
    if (!databases || name.isEmpty())
        return nullptr;
    const std::string n = name.toStdString();
    for (const DatabaseFile& f : databases->Files()) {
        if (!f.database)
            continue;
        if (const MessageDef* m = f.database->FindByName(n))
            return m;
    }
    return nullptr;
}

// Raw 100 with factor 0.5 and offset -40 is 10; with a range of 20 to 80 that becomes 20. A range
// whose minimum is not below its maximum, such as 0 to 0, sets no limit.
double StartPhysical(const SignalDef& s)
{
    // GenSigStartValue is a raw value.
    const double value = s.startValue.value_or(0.0) * s.factor + s.offset;
    // As canmatrix takes an initial value outside the range.
    if (s.minimum < s.maximum && (value < s.minimum || value > s.maximum))
        return s.minimum;
    return value;
}

std::vector<double> RowValues(const SendListRow& row, const MessageDef& message)
{
    std::vector<double> values(message.signals.size());
    for (size_t i = 0; i < message.signals.size(); ++i) {
        const SignalDef& s = message.signals[i];
        const auto it = row.signalValues.constFind(QString::fromStdString(s.name));
        values[i] = it != row.signalValues.constEnd() ? it.value() : StartPhysical(s);
    }
    return values;
}

MessageRowFrame EncodeMessageRow(const SendListRow& row, const MessageDef& message)
{
    MessageRowFrame out;
    CanFrame& f = out.frame;
    f.bSend = 1;
    f.bExtended = message.extended ? 1 : 0;
    // Highest byte first: identifier 0x123 is stored as 00 00 01 23.
    f.byId[0] = uint8_t(message.id >> 24);
    f.byId[1] = uint8_t(message.id >> 16);
    f.byId[2] = uint8_t(message.id >> 8);
    f.byId[3] = uint8_t(message.id);
    if (message.dlc > SendListRow::kLengthMax) {
        out.problem = Tr(QT_TRANSLATE_NOOP("SendList", "报文“%1”有 %2 字节，只能发送 8 字节以内的帧"))
                          .arg(QString::fromStdString(message.name))
                          .arg(message.dlc);
        return out;
    }
    const std::vector<double> values = RowValues(row, message);
    uint8_t data[64];
    // Encoded into a local buffer and copied once accepted, so a refused value puts no data bytes
    // in the frame.
    const MessageEncoding e = EncodeMessage(message, values, data);
    if (!e.Ok()) {
        const SignalDef& s = message.signals[e.signal];
        out.problem = Tr(QT_TRANSLATE_NOOP("SendList", "信号“%1”：%2"))
                          .arg(QString::fromStdString(s.name), EncodeProblemText(e.problem, s));
        return out;
    }
    f.nLen = uint8_t(e.length);
    std::copy(data, data + e.length, f.byData);
    out.counter = SignalIndex(message, row.counterSignal);
    out.checksum = row.checksumType == ChecksumType::kNone ? -1 : SignalIndex(message, row.checksumSignal);
    // A counter is wanted when its signal is named, a checksum when its type is set: a type
    // without a signal name is a problem, while a name left over with type kNone is ignored. The
    // checksum is written last, over the encoded data.
    if (!row.counterSignal.isEmpty() && out.counter < 0)
        out.problem = Tr(QT_TRANSLATE_NOOP("SendList", "计数信号“%1”不在报文中")).arg(row.counterSignal);
    else if (row.checksumType != ChecksumType::kNone && out.checksum < 0)
        out.problem = Tr(QT_TRANSLATE_NOOP("SendList", "校验信号“%1”不在报文中")).arg(row.checksumSignal);
    else if (out.checksum >= 0)
        WriteChecksum(message.signals[size_t(out.checksum)], row.checksumType, f.byData, f.nLen);
    return out;
}

SendListRow MakeMessageRow(const MessageDef& message)
{
    SendListRow row;
    row.name = QString::fromStdString(message.name);
    row.message = row.name;
    // A negative cycle time becomes 0, one above kPeriodMax becomes kPeriodMax.
    row.periodText = QString::number(std::clamp(message.cycleTimeMs, 0, SendListRow::kPeriodMax));
    for (const SignalDef& s : message.signals)
        row.signalValues.insert(QString::fromStdString(s.name), StartPhysical(s));
    row.extended = message.extended;
    row.idText = QString::number(message.id, 16).toUpper();
    const MessageRowFrame e = EncodeMessageRow(row, message);
    if (e.Ok())
        row.dataText = HexData(e.frame.byData, e.frame.nLen);
    return row;
}

bool RefreshMessageRow(SendListRow& row, const SignalDatabases* databases)
{
    const MessageDef* m = FindMessageByName(databases, row.message);
    if (!m)
        return false;
    // Both checks come before the first assignment, so a failure leaves no half-updated row.
    const MessageRowFrame e = EncodeMessageRow(row, *m);
    if (!e.Ok())
        return false;
    row.extended = m->extended;
    row.remote = false;
    row.idText = QString::number(m->id, 16).toUpper();
    row.dataText = HexData(e.frame.byData, e.frame.nLen);
    return true;
}

// The signal pointers refer into message, hence `keep`. The counter starts from the raw value read
// back out of the frame, so the frame must already hold the row's encoded values.
RowSends::RowSends(const CanFrame& frame, std::shared_ptr<const void> keep, const MessageDef& message,
    int counter, int checksum, ChecksumType type)
    : m_frame(frame)
    , m_keep(std::move(keep))
    , m_counter(counter >= 0 ? &message.signals[size_t(counter)] : nullptr)
    , m_checksum(checksum >= 0 && type != ChecksumType::kNone ? &message.signals[size_t(checksum)] : nullptr)
    , m_type(type)
    , m_counterRaw(counter >= 0 ? RawIn(frame, message, counter) : 0)
{
}

CanFrame RowSends::Next()
{
    // The counter is written before it is advanced, so the first frame carries the row's own
    // value: a 4-bit counter at 14 sends 14, 15, then 0. The checksum follows because it has to
    // cover the new counter.
    if (m_counter) {
        WriteRaw(*m_counter, m_counterRaw, m_frame.byData, m_frame.nLen);
        m_counterRaw = NextCounterRaw(*m_counter, m_counterRaw);
    }
    if (m_checksum)
        WriteChecksum(*m_checksum, m_type, m_frame.byData, m_frame.nLen);
    return m_frame;
}

RowSends MakeRowSends(const SendListRow& row, const SendListRowCheck& check,
    const std::shared_ptr<const SignalDatabases>& databases)
{
    const MessageDef* m = row.ByValue() ? FindMessageByName(databases.get(), row.message) : nullptr;
    if (!m || !check.Ok())
        return RowSends(check.frame);
    // Encoded again only for the two indexes; the bytes sent start from check.frame. Passing
    // databases as `keep` holds the message's signals in memory for as long as the RowSends or a
    // copy of it exists.
    const MessageRowFrame e = EncodeMessageRow(row, *m);
    if (e.counter < 0 && e.checksum < 0)
        return RowSends(check.frame);
    return RowSends(check.frame, databases, *m, e.counter, e.checksum, row.checksumType);
}
