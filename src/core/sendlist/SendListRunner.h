#pragma once
// Runs one window's send list on that window's link: one SendListSchedule on one DeadlineTimer,
// however many rows. Due rows go out together through CConnection::SendFrames, the path every
// frame sent from the window takes, so they are listed, counted and captured like the others.
// While the link is down nothing is sent and the list waits; when the link is up again (a
// reconnect) it goes on where it was. Stopping the link with "停止" stops the list too.
#include <QObject>
#include <cstdint>
#include <vector>

#include "channel/CanFrame.h"
#include "sendlist/DeadlineTimer.h"
#include "sendlist/MessageRow.h"
#include "sendlist/SendListRow.h"
#include "sendlist/SendListSchedule.h"

class CConnection;
struct ConnectionStatus;

class SendListRunner : public QObject {
    Q_OBJECT
public:
    static constexpr size_t kMaxSendsPerTick = 2000;  // rows per wake-up; the rest follow at once
    static constexpr int kProgressIntervalMs = 100;

    explicit SendListRunner(CConnection& connection, QObject* parent = nullptr);
    ~SendListRunner() override;

    // Starts the list as it is now (later edits apply at the next start). Sent counts start at 0.
    // Rows by value are encoded with the connection's databases as they are at the start.
    // False, and nothing runs, when no enabled row would ever be sent by the schedule.
    bool Start(const SendList& list);
    void Stop();
    bool IsRunning() const { return m_running; }
    bool IsWaitingForLink() const { return m_running && m_schedule.Paused(); }

    // Sends one row now (double-click, Space); counted in its sent column. False when the row's
    // cells are bad or the link is down.
    bool SendRowOnce(const SendList& list, size_t row);

    // Frames sent per row (by the schedule and by hand) since the last start; sized to the list.
    uint64_t SentOf(size_t row) const { return row < m_sent.size() ? m_sent[row] : 0; }
    // Frames the list put on the link since the last start (each send of a row is one frame).
    uint64_t FramesSent() const;
    void ResizeCounts(size_t rows);
    void ResetCounts();
    const SendListSchedule& Schedule() const { return m_schedule; }
    int RunningRow() const { return m_runningRow; }

Q_SIGNALS:
    void runningChanged(bool running);
    void runningRowChanged(int row);  // sequence mode; -1 when none
    // Sent counts changed; at most every kProgressIntervalMs while running, and at the end.
    void progress();

private:
    void OnTick();
    void Arm();
    void OnStatus(const ConnectionStatus& status);
    void SetRunningRow(int row);
    void NoteProgress(bool now);

    CConnection& m_c;
    DeadlineTimer m_timer;
    SendListSchedule m_schedule;
    std::vector<RowSends> m_rowSends;  // the frames of each row, as started
    // Sends by hand: per row, the row and databases they were made for, so a counter goes on
    // counting while both stay as they are.
    struct HandSends {
        SendListRow row;
        std::shared_ptr<const SignalDatabases> databases;
        RowSends sends;
    };
    std::vector<HandSends> m_handSends;
    std::vector<uint64_t> m_sent;
    std::vector<size_t> m_due;
    std::vector<CanFrame> m_batch;
    bool m_running = false;
    int m_runningRow = -1;
    int64_t m_lastProgressUs = 0;
    bool m_progressPending = false;
};
