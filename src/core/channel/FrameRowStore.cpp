/*
 * Packs each frame into a fixed-size row and unpacks it again on request. Append adds to a growing
 * vector until that holds kSlots rows, then overwrites the oldest slot, while m_count separately
 * limits which rows count as kept. Readers reach a row through At, which maps its number to a
 * slot, so m_oldest, m_count and the vector's size must change together. Wall-clock times come
 * from a side table of time bases, trimmed as the rows that name them are overwritten.
 */
#include "channel/FrameRowStore.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "channel/FrameText.h"

namespace {

// kNoDelta itself cannot be stored: its low six bytes are all zero and would read back as a delta
// of 0.
constexpr int64_t kMin48 = -(int64_t(1) << 47);  // stands for "no previous frame"
static_assert(std::endian::native == std::endian::little, "a row keeps the low six bytes of a time");

// Times are stored in their low 48 bits: about 4.4 years either side of the clock's start.
void Put48(uint8_t* out, int64_t value)
{
    std::memcpy(out, &value, 6);
}

int64_t Get48(const uint8_t* in)
{
    uint64_t v = 0;
    std::memcpy(&v, in, 6);
    // The left shift puts bit 47 into the sign position, and the signed right shift copies it down
    // again.
    return int64_t(v << 16) >> 16;  // sign-extended
}

} // namespace

bool FrameRowStore::Append(const CanFrame& frame, bool hexMode, int64_t timeUs, int64_t deltaUs)
{
    Row row;
    row.index = frame.nIndex;
    row.flags = uint8_t((frame.bSend ? kSend : 0) | (frame.bExtended ? kExtended : 0) |
                        (frame.bRemote ? kRemote : 0) | (hexMode ? kHex : 0));
    row.len = std::min<uint8_t>(frame.nLen, 8);
    std::memcpy(row.id, frame.byId, 4);
    std::memcpy(row.data, frame.byData, 8);
    Put48(row.time, timeUs);
    Put48(row.delta, deltaUs == kNoDelta ? kMin48 : deltaUs);
    row.base = CurrentBase();

    if (m_rows.size() < size_t(kSlots)) {
        // Still growing: the ring has not wrapped yet, so the newest row is the last.
        if (m_rows.size() == m_rows.capacity())
            m_rows.reserve(std::min<size_t>(std::max<size_t>(m_rows.capacity() * 2, 256), kSlots));
        m_rows.push_back(row);
    } else {
        // The oldest row that left gives its storage to the newest.
        m_rows[m_oldest] = row;
        m_oldest = m_oldest + 1 == m_rows.size() ? 0 : m_oldest + 1;
        // The overwritten row may have been the last one of its time base.
        DropUnusedBases();
    }
    ++m_endSerial;
    // Once full, the count stays put while the newest row is added, so the former row 0 becomes
    // row -1.
    const bool full = m_count == kCapacity;
    if (!full)
        ++m_count;
    return full;
}

void FrameRowStore::Clear()
{
    m_rows.clear();
    m_oldest = 0;
    m_count = 0;
    // Read before the erase, since it is computed from the table's size. The running clock's base
    // survives, so rows appended next still find their start.
    const uint16_t current = CurrentBase();
    m_wallStarts.erase(m_wallStarts.begin(), m_wallStarts.end() - 1);
    m_firstBase = current;
}

void FrameRowStore::DropUnusedBases()
{
    const uint16_t oldest = m_rows[m_oldest].base;
    size_t unused = 0;
    // Compared in 16 bits because base numbers wrap: from 65535 to 1 is two unused bases. The loop
    // ends because the base of a stored row is still in the table.
    while (uint16_t(m_firstBase + unused) != oldest)
        ++unused;
    if (unused > 0) {
        m_wallStarts.erase(m_wallStarts.begin(), m_wallStarts.begin() + ptrdiff_t(unused));
        m_firstBase = oldest;
    }
}

void FrameRowStore::BeginTimeBase(int64_t wallStartUs)
{
    // Replacing a base that has no rows keeps repeated restarts from growing the table.
    if (m_rows.empty())
        m_wallStarts.back() = wallStartUs;
    else if (At(m_count - 1).base != CurrentBase())
        m_wallStarts.back() = wallStartUs;  // no row was added in the current base: it is replaced
    else
        m_wallStarts.push_back(wallStartUs);
}

const FrameRowStore::Row& FrameRowStore::At(int row) const
{
    // The oldest stored row is number -Left(), hence the shift. With 16384 rows, 10000 of them
    // kept and m_oldest 12000, row 0 is 12000 + 6384 = 18384, which wraps to slot 2000. Both terms
    // are below the size, so one subtraction is enough.
    size_t slot = m_oldest + size_t(Left() + row);
    if (slot >= m_rows.size())
        slot -= m_rows.size();
    return m_rows[slot];
}

int64_t FrameRowStore::TimeUsAt(int row) const
{
    return Get48(At(row).time);
}

int64_t FrameRowStore::DeltaUsAt(int row) const
{
    const int64_t delta = Get48(At(row).delta);
    return delta == kMin48 ? kNoDelta : delta;
}

int64_t FrameRowStore::WallUsAt(int row) const
{
    const Row& r = At(row);
    return m_wallStarts[uint16_t(r.base - m_firstBase)] + Get48(r.time);
}

FrameRowStore FrameRowStore::KeptRows() const
{
    FrameRowStore kept;
    // Copied in order from slot 0, so m_oldest stays 0 and the copy has no rows that left.
    kept.m_rows.reserve(size_t(m_count));
    for (int row = 0; row < m_count; ++row)
        kept.m_rows.push_back(At(row));
    kept.m_count = m_count;
    kept.m_endSerial = m_endSerial;
    kept.m_wallStarts = m_wallStarts;
    kept.m_firstBase = m_firstBase;
    // DropUnusedBases reads the oldest row, so there must be one.
    if (m_count > 0)
        kept.DropUnusedBases();
    return kept;
}

CanFrame FrameRowStore::FrameAt(int row) const
{
    const Row& r = At(row);
    CanFrame frame;
    frame.nIndex = r.index;
    frame.bSend = (r.flags & kSend) ? 1 : 0;
    frame.bExtended = (r.flags & kExtended) ? 1 : 0;
    frame.bRemote = (r.flags & kRemote) ? 1 : 0;
    std::memcpy(frame.byId, r.id, 4);
    frame.nLen = r.len;
    std::memcpy(frame.byData, r.data, 8);
    return frame;
}

bool FrameRowStore::HexModeAt(int row) const
{
    return (At(row).flags & kHex) != 0;
}

QString FrameRowStore::CellText(int row, int column) const
{
    if (!Holds(row) || column < 0 || column >= kColumns)
        return QString();
    return FormatCell(FrameAt(row), HexModeAt(row), column);
}

QString FrameRowStore::FormatCell(const CanFrame& frame, bool hexMode, int column)
{
    char text[kCellTextMax];
    const int n = FormatCellUtf8(frame, hexMode, column, text);
    return QString::fromUtf8(text, n);
}
