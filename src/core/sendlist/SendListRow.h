#pragma once
// One row of a window's send list, and the list itself: what a row sends is exactly what the
// window's own send controls send for the same texts (hexadecimal data, no identifier
// auto-increment), so a row of 16 data bytes goes out as two records like a manual send would.
#include <QString>
#include <cstdint>
#include <vector>

#include "channel/CanFrame.h"

struct SendListRow {
    static constexpr int kPeriodMax = 100000;  // the window's period limit, in ms
    static constexpr int kIdTextMax = 8;       // the identifier edit's limit
    static constexpr int kDataTextMax = 1000;  // the data edit's limit

    bool enabled = true;
    QString name;
    bool extended = false;  // 帧类型: 标准帧 / 扩展帧
    bool remote = false;    // 帧格式: 数据帧 / 远程帧
    QString idText;
    QString dataText;     // hexadecimal
    int periodMs = 0;     // 0: sent only by hand
    int count = 0;        // sends per run; 0: no limit

    bool operator==(const SendListRow&) const = default;
};

// Why a row's cells cannot be sent; an empty text means the cell is fine.
struct SendListRowCheck {
    QString id;
    QString data;
    QString period;
    QString count;
    bool Ok() const { return id.isEmpty() && data.isEmpty() && period.isEmpty() && count.isEmpty(); }
    // All reasons in one line, for a message.
    QString Summary() const;
};

SendListRowCheck CheckSendListRow(const SendListRow& row);

// The frames one send of the row puts on the link (bSend 1, nIndex 0), in order; empty for a row
// whose cells are not all fine.
std::vector<CanFrame> SendListRowFrames(const SendListRow& row);

struct SendList {
    std::vector<SendListRow> rows;
    bool sequence = false;  // top to bottom, each row `count` times, instead of every row on its own cycle
    int loops = 1;          // passes of a sequence; 0: over and over

    bool operator==(const SendList&) const = default;
};
