#pragma once
// The "信号" view of a connection window: every signal seen, with a name filter above it (part of
// "Message.Signal", any case) and a line saying how many signals are shown. Any column sorts.
#include <QWidget>

class CConnection;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class SignalListModel;

class SignalView : public QWidget {
    Q_OBJECT
public:
    explicit SignalView(const CConnection& connection, QWidget* parent = nullptr);

    SignalListModel* Model() const { return m_model; }
    QSortFilterProxyModel* Proxy() const { return m_proxy; }
    QTableView* Table() const { return m_table; }
    QLineEdit* NameFilter() const { return m_filter; }
    QLabel* CountLine() const { return m_count; }

    // Refreshes while shown.
    void SetRefreshing(bool on);
    // Tells the view whether any database is loaded (the line then says so).
    void SetHasDatabases(bool has);

private:
    void UpdateCount();

    const CConnection& m_connection;
    SignalListModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QTableView* m_table = nullptr;
    QLineEdit* m_filter = nullptr;
    QLabel* m_count = nullptr;
    bool m_hasDatabases = false;
};
