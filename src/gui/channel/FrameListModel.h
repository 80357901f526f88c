#pragma once
// The frame list's model: a fixed 10000 rows over a connection's row store. Cells past the stored
// rows are empty. data() always reads the store, so the model is current at every moment; only the
// repaint notifications are batched, at most one per refresh tick, so a link receiving tens of
// thousands of frames per second does not repaint per frame.
//
// A filter hides rows from the view only: the list then shows the matching stored rows in order
// (row numbers keep their gaps), kept in an index that grows with every read by the new rows
// alone, and is rebuilt only when the filter changes or the store restarts. A paused list shows
// a copy of the rows it showed when it was paused, while the store goes on growing behind it.
#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>
#include <climits>
#include <cstdint>
#include <vector>

#include "channel/FrameRowStore.h"
#include "trace/FrameFilter.h"
#include "trace/TraceViewSettings.h"

class CConnection;

class FrameListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRowCount = 10000;  // the list's item count, never changed
    static constexpr int kColumnCount = 9;
    // After the seven columns of every frame: its time and the time since the previous frame of
    // its direction and identifier.
    static constexpr int kTimeColumn = 7;
    static constexpr int kDeltaColumn = 8;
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

    // Delay between the first new row and the repaint notification it leads to.
    void SetRefreshInterval(int ms) { m_refresh.setInterval(ms); }
    // Sends the pending notification now (the refresh tick calls it).
    void Flush();

    // Shows only the rows the filter lets through (an inactive filter shows all).
    void SetFilter(const FrameFilter& filter);
    const FrameFilter& Filter() const { return m_filter; }
    // A paused list keeps showing what it showed; frames go on being stored and counted.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }

    // Rows of the view that hold a frame (the first ones; the rest of the 10000 are empty).
    int ShownRowCount() const { return m_viewCount; }
    // The frame a view row shows, and whether it holds one.
    bool FrameAtRow(int row, CanFrame& frame) const;
    // The next view row after `from` (before it, when !forward) whose frame matches, going round
    // the end; from -1 starts at the first (or last) row. -1 when no row matches.
    int FindRow(const FrameFilter& query, int from, bool forward) const;
    // The column titles and the cell texts of a row, as the view shows them.
    QStringList HeaderTexts() const;
    QStringList RowTexts(int row) const;

Q_SIGNALS:
    // After a flush that added rows: the newest row, to be scrolled into view.
    void newestRowChanged(int row);

private:
    void OnRowsAppended();
    void OnRowsReset();
    // Brings the view rows up to date with the store: the new rows alone when the store grew in
    // place since the last call, else all of them.
    void Sync(bool rebuild);
    // The rows shown: the live store, or the copy taken when the list was paused.
    const FrameRowStore& Source() const;
    int StoreRowOf(int viewRow) const;
    void ScheduleRefresh();

    const CConnection& m_connection;
    QTimer m_refresh;
    FrameFilter m_filter;
    bool m_filtered = false;        // the filter is active: m_visible maps view rows to store rows
    std::vector<uint16_t> m_visible;
    bool m_paused = false;
    FrameRowStore m_pausedRows;     // what the paused view shows
    int m_syncedCount = 0;          // stored rows when the view rows were last brought up to date
    uint32_t m_syncedCounter = 0;   // the connection's row counter at that moment
    int m_viewCount = 0;            // view rows holding a frame
    int m_shownViewCount = 0;       // ... when the view was last told
    int m_changedFrom = INT_MAX;    // first view row changed since the view was last told
    bool m_rowsAdded = false;       // a new row appeared in the view since it was last told
    TimeColumn m_timeMode = TimeColumn::SinceStart;
};
