#pragma once
// The rows behind a connection's frame list: the newest 10000 frames, the oldest leaving first
// when another arrives, stored compactly (the frame, the hexadecimal mode in force when it
// arrived, its time and the time since the previous frame of its identifier, 32 bytes a row); the
// seven cell texts are formatted on request.
//
// Every row taken is numbered in order of arrival (its serial; clearing does not start the
// numbering over), so a view can follow a row while older ones leave. A row that left the store
// stays readable, at a negative row, until its storage is reused some 6000 rows later: a view
// that shows it still can paint it until it is told the row is gone.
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
    static constexpr int kCapacity = 10000;  // rows kept
    static constexpr int kSlots = 16384;     // rows stored: those kept and the latest that left
    static constexpr int kColumns = 7;

    static constexpr int64_t kNoDelta = std::numeric_limits<int64_t>::min();

    // Appends a row seen at timeUs (microseconds of the link clock), deltaUs after the previous
    // frame of its direction and identifier (kNoDelta for the first). Returns true when the store
    // was full and its oldest row left it.
    bool Append(const CanFrame& frame, bool hexMode, int64_t timeUs = 0, int64_t deltaUs = kNoDelta);
    void Clear();  // storage stays reserved; rows that left are no longer readable either
    // The link clock restarted at wall-clock time wallStartUs (microseconds since the epoch):
    // rows appended from now on are of this time base.
    void BeginTimeBase(int64_t wallStartUs);
    // Rows kept: rows 0 (the oldest) to Count() - 1.
    int Count() const { return m_count; }
    // Rows that left but are still readable: rows -Left() to -1.
    int Left() const { return int(m_rows.size()) - m_count; }
    bool Holds(int row) const { return row >= -Left() && row < m_count; }
    // Serial of row 0, and of the next row to arrive.
    uint64_t FirstSerial() const { return m_endSerial - uint64_t(m_count); }
    uint64_t EndSerial() const { return m_endSerial; }
    // Cell text of a readable row; empty for a row or column out of range.
    QString CellText(int row, int column) const;
    // The stored frame of a row (nIndex, direction, flags, identifier, length, data) and the
    // hexadecimal mode it is shown with. Holds(row) must be true, as for the times below.
    CanFrame FrameAt(int row) const;
    bool HexModeAt(int row) const;
    // Time of a row on its link clock, the time since the previous frame of its direction and
    // identifier (kNoDelta for none), and its wall-clock time.
    int64_t TimeUsAt(int row) const;
    int64_t DeltaUsAt(int row) const;
    int64_t WallUsAt(int row) const;
    // A store of the rows kept, with their serials, in no more storage than they need.
    FrameRowStore KeptRows() const;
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
        uint16_t base;     // time base: m_wallStarts[base - m_firstBase]
    };
    static_assert(sizeof(Row) == 32);
    // The rows in use never hold more than kSlots + 1 time bases, so 16 bits name them apart.
    static_assert(kSlots < 65535);

    const Row& At(int row) const;
    uint16_t CurrentBase() const { return uint16_t(m_firstBase + m_wallStarts.size() - 1); }
    void DropUnusedBases();

    // A ring: m_rows.size() rows, the oldest at m_oldest; it grows until it holds kSlots.
    std::vector<Row> m_rows;
    size_t m_oldest = 0;
    int m_count = 0;               // the newest m_count rows are kept
    uint64_t m_endSerial = 0;
    std::vector<int64_t> m_wallStarts {0};  // wall-clock start of each time base in use
    uint16_t m_firstBase = 0;               // the base of m_wallStarts[0]
};
