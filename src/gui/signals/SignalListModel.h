#pragma once
// The signal view's model: one row per signal a window's signal store has seen, in the order they
// were first seen, with its last value and what was seen of it. data() reads the store's entries
// as they are now; it never decodes. New rows and repaints come on a refresh tick, only while the
// view is shown and only when the store changed since the last tick, so a link at tens of
// thousands of frames per second costs the view a few repaints a second.
#include <QAbstractTableModel>
#include <QTimer>
#include <cstdint>

class CConnection;
class PlottedSignals;
struct SignalEntry;

class SignalListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kMessage = 0, kSignal, kValue, kUnit, kText, kMinimum, kMaximum, kCount, kLastTime, kColumnCount };
    // What the view sorts by: numbers for the numeric columns, texts for the others.
    static constexpr int SortRole = Qt::UserRole + 1;
    // "Message.Signal", what the name filter looks in.
    static constexpr int NameRole = Qt::UserRole + 2;
    static constexpr int kDefaultRefreshMs = 250;

    explicit SignalListModel(const CConnection& connection, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The check box of the "信号" column plots the signal.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The window's plotted signals, which the check boxes show and choose.
    void SetPlots(PlottedSignals* plots);

    static int ColumnWidth(int column); // pixels

    // Refreshing runs while on: the tick adds new rows and repaints.
    void SetRefreshing(bool on);
    bool IsRefreshing() const { return m_timer.isActive(); }
    // One refresh now (the tick calls it).
    void Refresh();
    // The store was cleared or given other databases: every row goes.
    void Reset();

    QString CellText(int row, int column) const;

Q_SIGNALS:
    // A check box was refused: as many signals as a plot takes are plotted already.
    void plotLimitReached();

private:
    const SignalEntry* EntryAt(int row) const;

    const CConnection& m_connection;
    PlottedSignals* m_plots = nullptr;
    QTimer m_timer;
    int m_rows = 0; // entries the view was told of
    uint64_t m_seenChanges = 0;
};
