#pragma once
// The rows behind a connection's frame list: at most 10000, stored compactly (the frame, the
// hexadecimal mode in force when it arrived, its time and the time since the previous frame of its
// identifier, 32 bytes a row); the seven cell texts are formatted on request.
//
// A row's time is microseconds of the link clock that was running when it was added. The clock
// restarts with every start of the link, so each row also names its time base, whose wall-clock
// start the store keeps: rows from before a restart keep their own times and wall-clock times.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "channel/CanFrame.h"

class FrameRowStore {
public:
    static constexpr int kCapacity = 10000;
    static constexpr int kColumns = 7;

    static constexpr int64_t kNoDelta = std::numeric_limits<int64_t>::min();

    // Appends a row seen at timeUs (microseconds of the link clock), deltaUs after the previous
    // frame of its direction and identifier (kNoDelta for the first). Returns true when the store
    // was full and restarted with this row alone.
    bool Append(const CanFrame& frame, bool hexMode, int64_t timeUs = 0, int64_t deltaUs = kNoDelta);
    void Clear();  // storage stays reserved
    // The link clock restarted at wall-clock time wallStartUs (microseconds since the epoch):
    // rows appended from now on are of this time base.
    void BeginTimeBase(int64_t wallStartUs);
    int Count() const { return int(m_rows.size()); }
    // Cell text of a stored row; empty for a row or column out of range.
    QString CellText(int row, int column) const;
    // The stored frame of a row (nIndex, direction, flags, identifier, length, data) and the
    // hexadecimal mode it is shown with. row must be in range.
    CanFrame FrameAt(int row) const;
    bool HexModeAt(int row) const;
    // Time of a row on its link clock, the time since the previous frame of its direction and
    // identifier (kNoDelta for none), and its wall-clock time. row must be in range.
    int64_t TimeUsAt(int row) const;
    int64_t DeltaUsAt(int row) const;
    int64_t WallUsAt(int row) const;
    // Cell text of any frame, as the list shows it (columns: index, direction, frame type,
    // frame format, identifier, length, data).
    static QString FormatCell(const CanFrame& frame, bool hexMode, int column);
    // Heap bytes held by the rows.
    size_t MemoryBytes() const { return m_rows.capacity() * sizeof(Row) + m_wallStarts.capacity() * sizeof(int64_t); }

private:
    enum : uint8_t { kSend = 1, kExtended = 2, kRemote = 4, kHex = 8 };
    struct Row {
        int32_t index;
        uint8_t flags;
        uint8_t len;
        uint8_t id[4];
        uint8_t data[8];
        uint8_t time[6];   // signed 48-bit microseconds: about 4.4 years either way
        uint8_t delta[6];  // the same, or the smallest 48-bit value for none
        uint16_t base;     // index into m_wallStarts
    };
    static_assert(sizeof(Row) == 32);
    void KeepOnlyCurrentBase();

    std::vector<Row> m_rows;
    std::vector<int64_t> m_wallStarts {0};  // wall-clock start of each time base in use
};
