#pragma once
// The connection events pane's model: one row per event a connection keeps (time, event, detail),
// oldest first. Events are rare (state changes), so every one is announced as it comes; when the
// connection's bounded list drops its oldest event, the first row goes too.
#include <QAbstractTableModel>
#include <cstdint>

class CConnection;
struct LinkEvent;

class LinkEventListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kTime = 0, kEvent, kDetail, kColumnCount };

    explicit LinkEventListModel(const CConnection& connection, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void OnEventAdded();
    // The event a row stands for, or nullptr when the list no longer holds it.
    const LinkEvent* EventAt(int row) const;

    const CConnection& m_connection;
    // The views know of m_rows rows, the first being the m_first-th event ever added. Rows follow
    // events, not list positions, so a row keeps its event while the list drops older ones.
    uint64_t m_first = 0;
    int m_rows = 0;
};
