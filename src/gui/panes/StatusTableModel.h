#pragma once
// The rows of the connection status pane: one row per reporting connection, keyed by the
// report's owner. Rows keep the order in which they were added and are never renumbered.
//
// Reports can arrive at several hundred thousand a second across all windows, so a report only
// updates the stored values; the views hear about changed cells at most once per flush (the
// owner of the model calls Flush once per event-loop turn or timer tick). Row insertions and
// removals are announced at once, as the item model contract requires.
#include <QAbstractTableModel>
#include <QColor>
#include <string>
#include <vector>

#include "channel/ConnectionStatus.h"
#include "linktest/LinkTestSummary.h"

class StatusTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        kNumber = 0,
        kName,
        kLocalPort,
        kRemoteIp,
        kRemotePort,
        kRecvCount,
        kSendCount,
        kRecvRate,  // frames received per second, over the last second
        kBusLoad,   // percent of the window's CAN bit rate, over the last second
        kTest,      // the verdict of the window's last link test, empty before one ran
        kState,
        kColumnCount
    };

    explicit StatusTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Adds the row of status.pOwner or refreshes the cells of its existing row whose text
    // differs. Returns the columns rewritten, as a bit mask (bit c for column c); a new row
    // returns a bit for every column.
    unsigned Update(const ConnectionStatus& status);
    bool RemoveRow(const void* owner);
    void RemoveAll();
    void ResetCounters();
    // The tooltip of every cell of owner's row (its recent link events); false when it has no row.
    bool SetToolTip(const void* owner, const QString& text);
    // Owner's last link test (verdict and key figures), worded in the language of the moment it
    // is shown; false when owner has no row.
    bool SetTestSummary(const void* owner, const LinkTestSummary& summary);

    // Announces every cell changed since the last flush (one dataChanged per changed row).
    // Returns true when there was something to announce.
    bool Flush();
    bool HasPendingChanges() const { return m_pendingFirst <= m_pendingLast; }

    // The text a cell shows; also what tests compare.
    QString CellText(int row, int column) const;
    // Bus load above these (percent) shows amber, red above the second.
    static constexpr int kBusLoadWarnPermille = 700;
    static constexpr int kBusLoadAlarmPermille = 900;
    static QColor BusLoadColor(int32_t permille);  // invalid below the warning
    const void* OwnerAt(int row) const;
    int RowOf(const void* owner) const;

Q_SIGNALS:
    // Emitted when a change is waiting to be flushed and none was waiting before.
    void changesPending();

private:
    struct Row {
        const void* owner = nullptr;
        int number = 0;
        std::string name;
        int32_t localPort = 0;
        std::string remoteIp;
        int32_t remotePort = 0;
        int64_t recvCount = 0;
        int64_t sendCount = 0;
        int32_t recvRate = 0;
        int32_t busLoadPermille = 0;
        std::string state;
        LinkTestSummary testSummary;  // not part of the reports: set when a link test ends
        QString toolTip;
        unsigned dirtyColumns = 0;
    };

    void MarkDirty(int row, unsigned columns);

    std::vector<Row> m_rows;
    int m_lastHit = -1;  // the row found by the previous report: reports come in bursts per owner
    int m_pendingFirst = 1;
    int m_pendingLast = 0;
};
