#pragma once
// The connection events pane's model: one row per event a connection keeps (time, event, detail),
// oldest first. Events are rare (state changes), so every one is announced as it comes; when the
// connection's bounded list drops its oldest event, the first row goes too.
#include <QAbstractTableModel>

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

    const CConnection& m_connection;
    int m_rows = 0;  // the rows the views know of
};
