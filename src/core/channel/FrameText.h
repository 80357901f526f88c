#pragma once
// The texts a frame is shown and logged with, formatted straight into a caller's buffer as UTF-8
// (no allocation: the receive path formats a log line for every frame).
#include <string_view>

#include "channel/CanFrame.h"

constexpr int kCellTextMax = 32;     // longest cell text in bytes
constexpr int kLogLineTextMax = 80;  // longest log line in bytes

// Columns of the frame list.
enum FrameColumn : int {
    kColIndex = 0,   // "%d" of nIndex + 1
    kColDirection,   // "发送" / "接收"
    kColFrameType,   // "标准帧" / "扩展帧"
    kColFrameFormat, // "数据帧" / "远程帧"
    kColIdentifier,  // "%02x%02x%02x%02x"
    kColLength,      // "%d" of nLen
    kColData,        // hex "11 22 33", characters up to the first zero byte, or 18 hyphens for remote
    kColumnCount
};

// Writes the cell text of `column` into out (room for kCellTextMax bytes) and returns its length;
// 0 for a column out of range. hexMode: data shown as hexadecimal, else as characters (each byte
// the character of that code, U+0000 to U+00FF).
int FormatCellUtf8(const CanFrame& frame, bool hexMode, int column, char* out);

// The log line of a received frame: identifier, frame type, frame format and data, separated by
// single blanks. out has room for kLogLineTextMax bytes; returns the length.
int FormatLogLineUtf8(const CanFrame& frame, bool hexMode, char* out);
