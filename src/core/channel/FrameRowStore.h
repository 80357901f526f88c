#pragma once
// The rows behind a connection's frame list: at most 10000, stored compactly (the frame and the
// hexadecimal mode in force when it arrived, 20 bytes a row); the seven cell texts are formatted
// on request.
#include <QString>
#include <cstddef>
#include <vector>

#include "channel/CanFrame.h"

class FrameRowStore {
public:
    static constexpr int kCapacity = 10000;
    static constexpr int kColumns = 7;

    // Appends a row. Returns true when the store was full and restarted with this row alone.
    bool Append(const CanFrame& frame, bool hexMode);
    void Clear();  // storage stays reserved
    int Count() const { return int(m_rows.size()); }
    // Cell text of a stored row; empty for a row or column out of range.
    QString CellText(int row, int column) const;
    // The stored frame of a row (nIndex, direction, flags, identifier, length, data) and the
    // hexadecimal mode it is shown with. row must be in range.
    CanFrame FrameAt(int row) const;
    bool HexModeAt(int row) const;
    // Cell text of any frame, as the list shows it (columns: index, direction, frame type,
    // frame format, identifier, length, data).
    static QString FormatCell(const CanFrame& frame, bool hexMode, int column);
    // Heap bytes held by the rows.
    size_t MemoryBytes() const { return m_rows.capacity() * sizeof(Row); }

private:
    enum : uint8_t { kSend = 1, kExtended = 2, kRemote = 4, kHex = 8 };
    struct Row {
        int32_t index;
        uint8_t flags;
        uint8_t len;
        uint8_t id[4];
        uint8_t data[8];
    };
    static_assert(sizeof(Row) <= 20);
    std::vector<Row> m_rows;
};
