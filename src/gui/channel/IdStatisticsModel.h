#pragma once
// The per-identifier view's model: one row per direction, frame type, frame format and identifier
// of a connection's statistics, plus one row "其他" once identifiers past the bound were seen.
//
// data() reads the live statistics, so every value is current at every moment. New rows, the
// order of a sorted view and the repaints are renewed on a refresh tick, and only while
// refreshing is on (the view is shown), so a link at tens of thousands of frames per second does
// not repaint or sort per frame.
#include <QAbstractTableModel>
#include <QTimer>
#include <cstdint>
#include <vector>

class CConnection;

class IdStatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        kDirection = 0,
        kFrameType,
        kFrameFormat,
        kIdentifier,
        kMessage, // the name in the window's signal databases (looked up when shown)
        kCount,
        kRate,
        kMinPeriod,
        kMeanPeriod,
        kMaxPeriod,
        kLength,
        kData,
        kLastTime,
        kColumnCount
    };
    // Data bytes that changed within about the last second (bit i for byte i), on the data column.
    static constexpr int ChangedBytesRole = Qt::UserRole + 1;
    static constexpr int kDefaultRefreshMs = 250;

    explicit IdStatisticsModel(const CConnection& connection, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static int ColumnWidth(int column); // pixels

    // Refreshing runs while on: the tick adds new rows, sorts again and repaints.
    void SetRefreshing(bool on);
    bool IsRefreshing() const { return m_timer.isActive(); }
    void SetRefreshInterval(int ms) { m_timer.setInterval(ms); }
    // One refresh now (the tick calls it).
    void Refresh();

    // Text of a cell, as shown.
    QString CellText(int row, int column) const;
    // The window's databases changed: the message names are looked up again.
    void MessageNamesChanged();

private:
    static constexpr int kOthers = -1; // the row of identifiers past the bound
    void SortRows();
    bool Less(int a, int b) const;
    QString MessageText(int entry) const;

    const CConnection& m_connection;
    QTimer m_timer;
    std::vector<int> m_rows; // statistics entry of each row, or kOthers
    int m_shownEntries = 0;
    bool m_othersShown = false;
    uint64_t m_seenChanges = 0;
    int64_t m_lastChangeUs = 0;
    static constexpr int64_t kHighlightEndUs = 1200000; // past the longest highlight
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
