#pragma once
// One row of a window's send list, and the list itself. A row is one CAN frame, written the way a
// CAN tool's transmit list writes it: the identifier is a hexadecimal number ("123" is 0x123, as
// the filter bar reads it), a data frame carries 0 to 8 whole bytes, a remote frame has a length
// instead of data. The cells are kept as typed, so a bad one can be shown red with its reason;
// CheckSendListRow reads them.
#include <QMap>
#include <QString>
#include <cstdint>
#include <vector>

#include "channel/CanFrame.h"
#include "signals/FrameChecksum.h"

class SignalDatabases;

struct SendListRow {
    static constexpr int kPeriodMax = 100000;  // the window's period limit, in ms
    static constexpr int kLengthMax = 8;

    bool enabled = true;
    QString name;
    bool extended = false;  // 帧类型: 标准帧 / 扩展帧
    bool remote = false;    // 帧格式: 数据帧 / 远程帧
    QString idText;         // hexadecimal number, an optional 0x before it
    QString dataText;       // data frame: whole bytes in hexadecimal, "01 02" or "0102"; empty: length 0
    int length = 0;         // remote frame: its length, 0 to 8
    QString periodText = QStringLiteral("0");  // whole ms; 0: sent only by hand
    QString countText = QStringLiteral("0");   // sends per run; 0: no limit

    // A row by value: a message of the window's databases, its signals set by physical value.
    // While the message is found its frame is encoded from these (identifier and frame type
    // from the database); idText, extended and dataText keep the frame last encoded, which the
    // row sends when the message cannot be found (its database missing).
    QString message;                    // empty: a row of data bytes
    QMap<QString, double> signalValues; // by signal name; a signal left out takes its start value
    QString counterSignal;              // counts up by one each send; empty: none
    QString checksumSignal;             // computed over the other bytes each send; empty: none
    ChecksumType checksumType = ChecksumType::kNone;

    bool ByValue() const { return !message.isEmpty(); }
    bool operator==(const SendListRow&) const = default;
};

// The row read: why a cell cannot be sent (an empty text means the cell is fine) and, when every
// cell is fine, what the row sends.
struct SendListRowCheck {
    QString id;
    QString data;
    QString length;
    QString period;
    QString count;
    // Not a fault: a row by value whose message is in none of the window's databases, and which
    // sends its last data instead.
    QString note;
    CanFrame frame;    // bSend 1, nIndex 0
    int periodMs = 0;
    int sendCount = 0; // sends per run, 0: no limit

    bool Ok() const
    {
        return id.isEmpty() && data.isEmpty() && length.isEmpty() && period.isEmpty() && count.isEmpty();
    }
    // All reasons in one line, for a message.
    QString Summary() const;
};

// databases: the window's, for rows by value (nullptr: none loaded).
SendListRowCheck CheckSendListRow(const SendListRow& row, const SignalDatabases* databases = nullptr);

struct SendList {
    std::vector<SendListRow> rows;
    bool sequence = false;  // top to bottom, each row `count` times, instead of every row on its own cycle
    int loops = 1;          // passes of a sequence; 0: over and over

    bool operator==(const SendList&) const = default;
};
