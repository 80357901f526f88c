#include "channel/FrameRowStore.h"

#include <algorithm>
#include <cstring>

#include "channel/FrameText.h"

bool FrameRowStore::Append(const CanFrame& frame, bool hexMode)
{
    // A full list starts again with the newest row; the row numbers go on counting.
    const bool restarted = m_rows.size() >= size_t(kCapacity);
    if (restarted)
        m_rows.clear();
    else if (m_rows.size() == m_rows.capacity())
        m_rows.reserve(std::min<size_t>(std::max<size_t>(m_rows.capacity() * 2, 256), kCapacity));

    Row row;
    row.index = frame.nIndex;
    row.flags = uint8_t((frame.bSend ? kSend : 0) | (frame.bExtended ? kExtended : 0) |
                        (frame.bRemote ? kRemote : 0) | (hexMode ? kHex : 0));
    row.len = std::min<uint8_t>(frame.nLen, 8);
    std::memcpy(row.id, frame.byId, 4);
    std::memcpy(row.data, frame.byData, 8);
    m_rows.push_back(row);
    return restarted;
}

void FrameRowStore::Clear()
{
    m_rows.clear();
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
