#pragma once
// The link test engine: sends numbered frames on one connection at a set rate (or as fast as the
// link takes them) and checks what comes back on the same connection (echo), arrives on another
// (pair), or only checks what an outside generator sends (receive). It counts loss, duplicates,
// reordering and damage, and measures each frame's latency from its write to its receipt by the
// kernel on the connections' clocks, and how late each frame was written against its schedule.
//
// The window and the runner drive it the same way: Start, then watch progress() once a second (or
// poll Snapshot()), and finished() once with the verdict. The connections' periodic sending is
// paused while the test runs and resumed afterwards.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "trace/LinkClock.h"
#include "verify/FramePattern.h"
#include "verify/LatencyHistogram.h"
#include "verify/LinkTestTypes.h"
#include "verify/SendSchedule.h"
#include "verify/SequenceTracker.h"

class CConnection;

class LinkTest : public QObject {
    Q_OBJECT
public:
    // sender: where frames are sent (not used in receive mode, may be null); receiver: where they
    // are checked (in echo mode the sender itself; null means the sender).
    LinkTest(
        const LinkTestParams& params, CConnection* sender, CConnection* receiver, QObject* parent = nullptr);
    ~LinkTest() override;

    // Begins the test. False, with the reason, for parameters out of range or a link that is down.
    bool Start(QString* error = nullptr);
    // Ends the test now; it finishes as stopped early, with what was counted so far.
    void Stop(const QString& reason = QStringLiteral("stopped"));

    bool IsRunning() const;
    LinkTestSnapshot Snapshot() const;

    // Why parameters cannot be run (empty when they can).
    static QString ValidateParams(const LinkTestParams& params);

    static constexpr int kHistogramBins = 40;

Q_SIGNALS:
    void progress(const LinkTestSnapshot& snapshot); // about once a second while running
    void finished(const LinkTestSnapshot& snapshot);

private:
    struct SentSlot {
        uint64_t number = UINT64_MAX; // relative number of the frame in this slot
        int64_t timeUs = 0; // send time on the sender's clock
        bool answered = false;
    };

    void OnSentFrames(const QList<TimedFrame>& frames);
    void OnReceivedFrames(const QList<TimedFrame>& frames);
    void OnReceived(const CanFrame& frame, int64_t timeUs);
    void OnSendTick();
    // Hands the link the frames up to number `due` (from 0) that are not yet sent, as much as it takes.
    void SendUpTo(uint64_t due, int64_t elapsed);
    void OnSecond();
    void BeginDrain();
    void CheckDone();
    void Finish(bool early, const QString& reason);
    bool SendingDone(int64_t elapsedUs) const;
    bool LinksUp() const;
    int64_t ElapsedUs() const { return m_run.isValid() ? m_run.nsecsElapsed() / 1000 : 0; }
    LinkTestCounts Counts(bool final) const;

    LinkTestParams m_params;
    QPointer<CConnection> m_sender;
    QPointer<CConnection> m_receiver;
    NumberedFrameLayout m_layout;
    FrameGenerator m_generator;
    SequenceTracker m_tracker;
    uint32_t m_mask = 0xFFFFFFFFu; // of the sequence numbers the frames carry
    LatencyHistogram m_latency;
    SendSchedule m_schedule;
    LatencyHistogram m_sendLateness;
    std::vector<SentSlot> m_slots; // send times by number, a ring
    LinkTestState m_state = LinkTestState::Idle;
    bool m_stoppedEarly = false;
    QString m_endReason;
    QStringList m_failures;
    std::vector<QMetaObject::Connection> m_links;
    std::vector<QPointer<CConnection>> m_pausedAutoSend;

    QElapsedTimer m_run;
    int64_t m_sendEndUs = -1; // when sending ended (elapsed), -1 while it goes on
    int64_t m_endUs = 0;
    int64_t m_clockOffsetUs = 0; // sender clock minus receiver clock
    QTimer m_sendTimer;
    QTimer m_secondTimer;
    QTimer m_drainTimer;

    uint64_t m_queued = 0; // frames handed to the sender
    uint64_t m_sent = 0; // frames the sender reported sent
    uint64_t m_received = 0;
    uint64_t m_corrupted = 0;
    uint64_t m_unplaced = 0; // received, but no number could be read from them
    uint64_t m_foreign = 0;
    bool m_haveBase = false;
    uint32_t m_base = 0;
    uint64_t m_windowFloor = 0; // frames below this count as answered or lost for the window
    int64_t m_lastProgressUs = 0;
    uint64_t m_secondSent = 0;
    uint64_t m_secondReceived = 0;
    std::vector<LinkTestRatePoint> m_rates;
    std::vector<CanFrame> m_batch;
};
