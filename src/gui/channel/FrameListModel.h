#pragma once
// The frame list's model: a fixed 10000 rows over a connection's row store. Cells past the stored
// rows are empty. data() always reads the store, so the model is current at every moment; only the
// repaint notifications are batched, at most one per refresh tick, so a link receiving tens of
// thousands of frames per second does not repaint per frame.
#include <QAbstractTableModel>
#include <QTimer>
#include <cstdint>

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

Q_SIGNALS:
    // After a flush that added rows: the newest row, to be scrolled into view.
    void newestRowChanged(int row);

private:
    void OnRowsAppended();
    void OnRowsReset();

    const CConnection& m_connection;
    QTimer m_refresh;
    int m_shownCount = 0;          // stored rows when the view was last told
    uint32_t m_shownCounter = 0;   // the connection's row counter at that moment
    bool m_resetPending = false;
    TimeColumn m_timeMode = TimeColumn::SinceStart;
};
