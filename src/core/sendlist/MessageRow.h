#pragma once
// Send-list rows by value: a message of the window's databases whose signals are set by physical
// value. Its frame is encoded from those values whenever the list starts or the row is sent by
// hand; an alive counter and a checksum, when the row has them, are renewed for every frame sent.
#include <QString>
#include <memory>
#include <vector>

#include "channel/CanFrame.h"
#include "sendlist/SendListRow.h"
#include "signals/Database.h"
#include "signals/FrameChecksum.h"

class SignalDatabases;

// The message of that name in the first of the databases that has it; nullptr when none has.
const MessageDef* FindMessageByName(const SignalDatabases* databases, const QString& name);

// A signal's value where a row gives none: its start value (GenSigStartValue, else raw 0), or
// its minimum when that lies outside its range.
double StartPhysical(const SignalDef& signal);
// The row's value of each signal of the message (indexes as in MessageDef::signals).
std::vector<double> RowValues(const SendListRow& row, const MessageDef& message);

struct MessageRowFrame {
    CanFrame frame; // the first frame: counter at the row's value, checksum worked out
    QString problem; // not empty: why the row cannot be sent (a value refused, a frame too long)
    int counter = -1; // index of the counter signal in the message, -1: none
    int checksum = -1; // of the checksum signal
    bool Ok() const { return problem.isEmpty(); }
};
MessageRowFrame EncodeMessageRow(const SendListRow& row, const MessageDef& message);

// A new row for a message: named after it, with its identifier and frame type, its period
// GenMsgCycleTime, every signal at its start value, and the data those encode to.
SendListRow MakeMessageRow(const MessageDef& message);

// Renews a row by value's last data (identifier, frame type, data text) from its values; false,
// and the row as it was, when its message is not found or a value is refused.
bool RefreshMessageRow(SendListRow& row, const SignalDatabases* databases);

// The frames one row sends, one per send: the same frame every time, or, for a row by value with
// a counter or a checksum, its counter one further each time (wrapping at its length) and the
// checksum worked out again over the other bytes.
class RowSends {
public:
    RowSends() = default;
    explicit RowSends(const CanFrame& frame) : m_frame(frame) {}
    // message must live as long as this: `keep` holds what it belongs to.
    RowSends(const CanFrame& frame, std::shared_ptr<const void> keep, const MessageDef& message, int counter,
        int checksum, ChecksumType type);

    CanFrame Next();

private:
    CanFrame m_frame;
    std::shared_ptr<const void> m_keep;
    const SignalDef* m_counter = nullptr;
    const SignalDef* m_checksum = nullptr;
    ChecksumType m_type = ChecksumType::kNone;
    uint64_t m_counterRaw = 0;
};

// The sends of a row: as RowSends above when its message is found in the databases, a fixed
// frame otherwise. check is CheckSendListRow's of the same row.
RowSends MakeRowSends(const SendListRow& row, const SendListRowCheck& check,
    const std::shared_ptr<const SignalDatabases>& databases);
