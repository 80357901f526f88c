#pragma once
// The frame list's model over a connection's row store: one row per stored frame (at most the
// store's 10000), oldest first. Rows are immutable once stored, so the view is only told of rows
// arriving and leaving: at most once per refresh tick, in one removal of the oldest rows and one
// insertion of the newest, so a link receiving tens of thousands of frames per second neither
// repaints nor relays out per frame. Between two ticks the model keeps the rows the view was told
// of; a row that left the store meanwhile is still read from it (the store keeps its storage a
// while), so every row the view has is painted with its own frame. Each view row stands for a
// frame by its serial in the store, so a selection stays on its frames while others come and go.
//
// A filter hides rows from the view only: the list then shows the matching stored rows in order
// (row numbers keep their gaps), kept in an index that grows with every read by the new rows
// alone. A paused list shows a copy of the rows it showed when it was paused, while the store goes
// on behind it; when it goes on, the rows that left meanwhile leave the view and the new ones come.
#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <deque>

#include "channel/FrameRowStore.h"
#include "trace/FrameFilter.h"
#include "trace/TraceViewSettings.h"

class CConnection;

class FrameListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 10;
    // After the seven columns of every frame: its time and the time since the previous frame of
    // its direction and identifier, and the name of its message in the window's signal databases
    // (looked up when shown; the view places it beside the identifier).
    static constexpr int kTimeColumn = 7;
    static constexpr int kDeltaColumn = 8;
    static constexpr int kMessageColumn = 9;
    using TimeColumn = TraceViewSettings::TimeColumn;
    static constexpr int kDefaultRefreshMs = 30;

    explicit FrameListModel(const CConnection& connection, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static int ColumnWidth(int column);  // pixels

    // The time column shows seconds since the link started, or the wall-clock time of day.
    void SetTimeMode(TimeColumn mode);
    TimeColumn TimeMode() const { return m_timeMode; }

    // Delay between the first new row and the view being told of it.
    void SetRefreshInterval(int ms);
    // A list out of sight (another view, a window behind another tab) is told of its rows less
    // often: every kOutOfSightRefreshMs at least. It is brought up to date as it comes into sight.
    static constexpr int kOutOfSightRefreshMs = 250;
    void SetInSight(bool inSight);
    // Tells the view now of the rows that left and arrived (the refresh tick calls it).
    void Flush();

    // Shows only the rows the filter lets through (an inactive filter shows all). The rows shown
    // before keep their selection where they are still shown.
    void SetFilter(const FrameFilter& filter);
    const FrameFilter& Filter() const { return m_filter; }
    // A paused list keeps showing what it showed; frames go on being stored and counted.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }

    // The frame a row shows; false for a row out of range.
    bool FrameAtRow(int row, CanFrame& frame) const;
    // The next row after `from` (before it, when !forward) whose frame matches, going round the
    // end; from -1 starts at the first (or last) row. -1 when no row matches.
    int FindRow(const FrameFilter& query, int from, bool forward) const;
    // The window's databases changed: the message names are looked up again.
    void MessageNamesChanged();
    // The column titles and the cell texts of a row, as the view shows them (the message column
    // only while the window has a database).
    QStringList HeaderTexts() const;
    QStringList RowTexts(int row) const;

Q_SIGNALS:
    // After a flush that added rows: the newest row, to be scrolled into view.
    void newestRowChanged(int row);
    // The oldest `count` rows are about to leave, before the view's own bookkeeping (its
    // selection, its current row) hears of it.
    void oldestRowsLeaving(int count);

private:
    void OnRowsAppended();
    void OnRowsReset();
    // The rows shown: the live store, or the copy taken when the list was paused.
    const FrameRowStore& Source() const;
    uint64_t SerialOf(int row) const;
    int RowOfSerial(uint64_t serial) const;  // -1 when not shown
    // The store row of a view row (negative for a frame that left the store but is still
    // readable), or kUnreadable.
    static constexpr int kUnreadable = INT32_MIN;
    int StoreRowOf(int row) const;
    // Filtered: adds the source's rows not looked at yet that match to m_visible.
    void Scan();
    // The rows the view is told of, from nothing: the source's rows the filter lets through.
    void Rebuild();
    bool HasMessageNames() const;
    QString MessageText(const CanFrame& frame) const;

    const CConnection& m_connection;
    QTimer m_refresh;
    int m_refreshMs = kDefaultRefreshMs;
    bool m_inSight = true;
    FrameFilter m_filter;
    bool m_filtered = false;
    bool m_paused = false;
    FrameRowStore m_pausedRows;    // what the paused view shows
    int m_rows = 0;                // rows the view was told of
    uint64_t m_first = 0;          // unfiltered: the serial of row 0; the rows follow on
    // Filtered: the serials of the matching rows, oldest first; the first m_rows are the view's,
    // the rest arrived since it was last told.
    std::deque<uint64_t> m_visible;
    uint64_t m_scanned = 0;        // filtered: the serial after the last row looked at
    TimeColumn m_timeMode = TimeColumn::SinceStart;
};
