#include "channel/FrameRowStore.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "channel/FrameText.h"

namespace {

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
    return int64_t(v << 16) >> 16;  // sign-extended
}

} // namespace

bool FrameRowStore::Append(const CanFrame& frame, bool hexMode, int64_t timeUs, int64_t deltaUs)
{
    // A full list starts again with the newest row; the row numbers go on counting.
    const bool restarted = m_rows.size() >= size_t(kCapacity);
    if (restarted) {
        m_rows.clear();
        KeepOnlyCurrentBase();
    }
    else if (m_rows.size() == m_rows.capacity())
        m_rows.reserve(std::min<size_t>(std::max<size_t>(m_rows.capacity() * 2, 256), kCapacity));

    Row row;
    row.index = frame.nIndex;
    row.flags = uint8_t((frame.bSend ? kSend : 0) | (frame.bExtended ? kExtended : 0) |
                        (frame.bRemote ? kRemote : 0) | (hexMode ? kHex : 0));
    row.len = std::min<uint8_t>(frame.nLen, 8);
    std::memcpy(row.id, frame.byId, 4);
    std::memcpy(row.data, frame.byData, 8);
    Put48(row.time, timeUs);
    Put48(row.delta, deltaUs == kNoDelta ? kMin48 : deltaUs);
    row.base = uint16_t(m_wallStarts.size() - 1);
    m_rows.push_back(row);
    return restarted;
}

void FrameRowStore::Clear()
{
    m_rows.clear();
    KeepOnlyCurrentBase();
}

void FrameRowStore::KeepOnlyCurrentBase()
{
    if (m_wallStarts.size() > 1)
        m_wallStarts.erase(m_wallStarts.begin(), m_wallStarts.end() - 1);
}

void FrameRowStore::BeginTimeBase(int64_t wallStartUs)
{
    if (m_rows.empty())
        m_wallStarts.assign(1, wallStartUs);
    else if (m_wallStarts.size() <= size_t(UINT16_MAX))
        m_wallStarts.push_back(wallStartUs);
    else
        m_wallStarts.back() = wallStartUs;  // 65536 restarts within one list: the newest base is reused
}

int64_t FrameRowStore::TimeUsAt(int row) const
{
    return Get48(m_rows[size_t(row)].time);
}

int64_t FrameRowStore::DeltaUsAt(int row) const
{
    const int64_t delta = Get48(m_rows[size_t(row)].delta);
    return delta == kMin48 ? kNoDelta : delta;
}

int64_t FrameRowStore::WallUsAt(int row) const
{
    const Row& r = m_rows[size_t(row)];
    return m_wallStarts[r.base] + Get48(r.time);
}

CanFrame FrameRowStore::FrameAt(int row) const
{
    const Row& r = m_rows[size_t(row)];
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
    return (m_rows[size_t(row)].flags & kHex) != 0;
}

QString FrameRowStore::CellText(int row, int column) const
{
    if (row < 0 || row >= Count() || column < 0 || column >= kColumns)
        return QString();
    return FormatCell(FrameAt(row), HexModeAt(row), column);
}

QString FrameRowStore::FormatCell(const CanFrame& frame, bool hexMode, int column)
{
    char text[kCellTextMax];
    const int n = FormatCellUtf8(frame, hexMode, column, text);
    return QString::fromUtf8(text, n);
}
