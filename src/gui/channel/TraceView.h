#pragma once
// The lower part of a connection window: a bar with the choice of view ("列表": every frame,
// "按ID": one row per identifier, "信号": one row per decoded signal), the window's signal
// databases ("数据库…" and a line saying what is loaded, reloaded or missing) and the CAN bit rate
// the bus load is measured against, above the frame list, the per-identifier table or the signal
// view. The frame list's header menu switches its time column between seconds since the link
// started and the time of day, and shows or hides the "报文" column.
#include <QWidget>

#include "trace/TraceViewSettings.h"

class CConnection;
class FrameListModel;
class IdStatisticsModel;
class PlottedSignals;
class QComboBox;
class QLabel;
class QStackedWidget;
class SignalView;
class QTableView;
class QToolButton;

class TraceView : public QWidget {
    Q_OBJECT
public:
    // Takes the list page (the frame list, or a widget holding it with its tools) into its stack.
    TraceView(CConnection& connection, QTableView* frameList, FrameListModel* frameModel,
        QWidget* listPage = nullptr, QWidget* parent = nullptr);

    TraceViewSettings Settings() const;
    // Shows the settings; settingsEdited is not emitted for them.
    void ApplySettings(const TraceViewSettings& settings);

    QToolButton* ListButton() const { return m_listButton; }
    QToolButton* ByIdButton() const { return m_byIdButton; }
    QToolButton* SignalsButton() const { return m_signalsButton; }
    QToolButton* DatabasesButton() const { return m_databasesButton; }
    QLabel* DatabaseLine() const { return m_databaseLine; }
    // What the databases line says; a problem (a file missing or unreadable) is shown red.
    void ShowDatabaseState(const QString& text, const QString& toolTip, bool problem);
    QComboBox* BitRateCombo() const { return m_bitRate; }
    // The per-identifier table, made the first time it is shown or asked for (a window opens
    // with 200 others, most never switch to it).
    QTableView* IdList();
    IdStatisticsModel* IdModel() const { return m_idModel; }
    // The signal view, made the first time it is shown or asked for.
    SignalView* Signals();
    // The window's plotted signals: the signal view's check boxes choose them.
    void SetPlots(PlottedSignals* plots);
    // The window's databases changed: the views that name messages show the new names.
    void DatabasesChanged(bool loaded);
    // The time column's menu as the header's context menu offers it.
    void SetTimeColumn(TraceViewSettings::TimeColumn mode);

Q_SIGNALS:
    void settingsEdited(); // the user changed a setting
    void databasesRequested(); // "数据库…"

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowView(TraceViewSettings::View view);
    void UpdateRefreshing();
    void OnBitRateChosen(int index);
    void ShowTimeMenu(const QPoint& pos);

    CConnection& m_connection;
    QTableView* m_frameList;
    QWidget* m_listPage; // what "列表" shows: the frame list or the widget holding it
    FrameListModel* m_frameModel;
    QToolButton* m_listButton = nullptr;
    QToolButton* m_byIdButton = nullptr;
    QToolButton* m_signalsButton = nullptr;
    QToolButton* m_databasesButton = nullptr;
    QLabel* m_databaseLine = nullptr;
    QComboBox* m_bitRate = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTableView* m_idList = nullptr;
    IdStatisticsModel* m_idModel = nullptr;
    SignalView* m_signals = nullptr;
    PlottedSignals* m_plots = nullptr;
    bool m_databasesLoaded = false;
};
