#pragma once
// The send list's table: one row per list row, one CAN frame each, cells edited in place. A bad
// cell is painted red with its reason as tooltip; the cells of a good row tell in their tooltip
// the frame it sends. A remote row has a length and no data, a data row's length is that of its
// data. A row by value shows its message's name, and its identifier, type and data follow the
// message and its signal values (edited in the message editor), not the cells. The row a sequence is sending is highlighted; the sent column follows the runner,
// repainted at most every 100 ms.
#include <QAbstractTableModel>
#include <memory>

#include "sendlist/SendListRow.h"

class SendListRunner;
class SignalDatabases;

class SendListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kEnabled, kName, kFrameType, kFrameFormat, kId, kLength, kData, kPeriod, kCount, kSent, kColumnCount };

    SendListModel(SendListRunner& runner, QObject* parent = nullptr);

    const SendList& List() const { return m_list; }
    void SetList(const SendList& list);
    void SetSequence(bool on);
    void SetLoops(int loops);
    // The window's databases, for rows by value: their frames, and the last data they keep, are
    // renewed from them.
    void SetDatabases(std::shared_ptr<const SignalDatabases> databases);
    const std::shared_ptr<const SignalDatabases>& Databases() const { return m_databases; }

    // Row operations; each says the list was edited.
    int AddRow(const SendListRow& row, int at);  // inserted before `at` (or at the end); returns its index
    void RemoveRow(int row);
    void ReplaceRow(int row, const SendListRow& with);
    bool MoveRow(int row, int delta);  // up (-1) or down (+1); false at an end

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString FrameTypeText(bool extended);
    static QString FrameFormatText(bool remote);
    // What a good row sends, for its tooltip: "→ ID 00000123 · 标准帧 · 数据帧 · 长度 2：01 02".
    static QString SentFrameText(const CanFrame& frame);

Q_SIGNALS:
    void listEdited();

private:
    void OnProgress();
    void OnRunningRow(int row);

    SendListRunner& m_runner;
    SendList m_list;
    std::shared_ptr<const SignalDatabases> m_databases;
    int m_runningRow = -1;
};
