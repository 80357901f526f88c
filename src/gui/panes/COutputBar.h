#pragma once
// The connection status pane "输出": one tab "运行" with a table of every open connection
// (number, name, local port, remote address and port, frames received and sent, receive rate, bus
// load, the last link test's verdict, state).
//
// UpdateConnection is called synchronously for every frame a window sends or receives, so it
// only stores the values; repaints are batched by a short timer (the data is current at every
// moment, only the painting lags by at most one tick).
#include <QDockWidget>

#include "channel/ConnectionStatus.h"

class LinkTestSummary;
class QTabWidget;
class QTableView;
class QTimer;
class StatusTableModel;

class COutputBar : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kRepaintIntervalMs = 30;
    static constexpr int kMinStateColumnWidth = 160;
    // Rows the pane has room for when it opens (a horizontal scroll bar included).
    static constexpr int kDefaultRows = 8;
    // The widest the last-test column grows to fit its summaries; longer ones are elided.
    static constexpr int kMaxTestColumnWidth = 420;

    explicit COutputBar(QWidget* parent = nullptr);

    // Adds or refreshes the row of status.pOwner; only cells whose text differs are written.
    // Returns the columns written as a bit mask (bit c for column c).
    unsigned UpdateConnection(const ConnectionStatus& status);
    // Deletes the row of owner; nothing happens when it has none.
    void RemoveConnectionRow(const void* owner);
    // Deletes every row; the next row added is numbered 0 again.
    void RemoveAllRows();
    // Writes 0 into the received and sent columns of every row.
    void ResetCounters();
    // The tooltip of owner's row: its recent link events.
    void SetConnectionToolTip(const void* owner, const QString& text);
    // The last link test of owner's window, shown in one line.
    void SetTestSummary(const void* owner, const LinkTestSummary& summary);

    StatusTableModel* Model() const { return m_model; }
    QTableView* List() const { return m_list; }
    QTabWidget* Tabs() const { return m_tabs; }

    // Width of the state column for a list whose visible width is listWidth: what the other
    // columns leave, but never less than a readable minimum (scaled for the screen).
    int StateColumnWidthFor(int listWidth) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every column but the state column as wide as its heading or the widest value it can hold,
    // whichever is wider, in the present font and language; then the state column.
    void FitColumns();
    void FitStateColumn();
    int Scaled(int px) const;

    QTabWidget* m_tabs = nullptr;
    QTableView* m_list = nullptr;
    StatusTableModel* m_model = nullptr;
    QTimer* m_repaintTimer = nullptr;
};
