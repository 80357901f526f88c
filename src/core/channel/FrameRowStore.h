#pragma once
// The rows behind a connection's frame list: at most 10000, stored compactly (the frame and the
// hexadecimal mode in force when it arrived); the seven cell texts are formatted on request.
#include <QString>
#include <vector>

#include "channel/CanFrame.h"

class FrameRowStore {
public:
    static constexpr int kCapacity = 10000;
    static constexpr int kColumns = 7;

    // Appends a row. Returns true when the store was full and restarted with this row alone.
    bool Append(const CanFrame& frame, bool hexMode);
    void Clear();  // storage stays reserved
    int Count() const;
    // Cell text of a stored row; empty for a row or column out of range.
    QString CellText(int row, int column) const;
    // Cell text of any frame, as the list shows it (columns: index, direction, frame type,
    // frame format, identifier, length, data).
    static QString FormatCell(const CanFrame& frame, bool hexMode, int column);

private:
    struct Row {
        CanFrame frame;
        bool hexMode;
    };
    std::vector<Row> m_rows;  // the implementer may store rows more compactly
};
