#pragma once
// Everything around the connection window's frame list: the filter bar with the pause, follow and
// find controls above it, the find bar, and below it a pane of tabs, the selected frame's details
// (with its decoded signals beside them when the window has a database) and the link's events (the window adds its framing diagnostics beside them). Ctrl+C on the list copies the selected rows as tab-separated
// text with a header line.
//
// The list follows the newest row unless "跟随最新" is off or the view is paused; a row found by
// the find bar turns following off, so the row stays in sight. Otherwise the frames in sight stay
// in sight while older ones leave the list, until they leave themselves; the selection stays on
// its frames, and when the current frame leaves the details pane says so.
#include <QColor>
#include <QWidget>

class CConnection;
class FrameFilterBar;
class FrameFindBar;
class FrameListModel;
class FrameSignalsView;
class LinkEventListModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;

class FrameListPanel : public QWidget {
    Q_OBJECT
public:
    // The list view is the window's, already showing the model; the panel takes it in.
    FrameListPanel(
        const CConnection& connection, FrameListModel* model, QTableView* list, QWidget* parent = nullptr);

    void OpenFind();
    // The selected rows that hold a frame, as the clipboard gets them; empty when none.
    QString SelectedRowsText() const;
    void CopySelectedRows() const;

    FrameFilterBar* FilterBar() const { return m_filterBar; }
    QPushButton* PauseButton() const { return m_pause; }
    QCheckBox* FollowCheck() const { return m_follow; }
    QPushButton* FindButton() const { return m_findButton; }
    FrameFindBar* FindBar(); // made on first use
    QTabWidget* BottomTabs() const { return m_tabs; }
    QLabel* DetailsView() const { return m_details; }
    // The selected frame's details as shown; empty while no frame is selected.
    QString DetailsText() const;
    // The selected frame's signals, beside its details.
    FrameSignalsView* FrameSignals() const { return m_frameSignals; }
    // Shows the current frame's details again (the window's databases changed).
    void RefreshDetails();
    // What the details pane says when the current frame left the list.
    static QString FrameLeftText();
    QTableView* EventList(); // made on first use, or when its tab is first shown
    LinkEventListModel* EventModel() const { return m_eventModel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnNewestRow();
    void OnPauseToggled(bool paused);
    void ShowDetailsOf(int row);
    void ShowDetailsNote(const QString& text);
    void OnOldestRowsLeaving(int count);
    void OnOldestRowsLeft(int count);
    void OnLayoutChanged();
    void FitIndexColumn();

    const CConnection& m_connection;
    FrameListModel* m_model;
    QTableView* m_list;
    FrameFilterBar* m_filterBar = nullptr;
    QPushButton* m_pause = nullptr;
    QCheckBox* m_follow = nullptr;
    QPushButton* m_findButton = nullptr;
    FrameFindBar* m_findBar = nullptr;
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_details = nullptr;
    FrameSignalsView* m_frameSignals = nullptr;
    QColor m_placeholderColor;
    QWidget* m_eventsPage = nullptr;
    QTableView* m_events = nullptr;
    LinkEventListModel* m_eventModel = nullptr;
    int m_indexDigits = 0; // digits the number column is wide enough for
    bool m_showingFrame = false; // the details pane shows a frame
    bool m_currentLeaving = false; // the current row is among the rows leaving
};
