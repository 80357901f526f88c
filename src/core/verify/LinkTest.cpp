#include "verify/LinkTest.h"

#include <algorithm>
#include <cmath>

#include "channel/CConnection.h"

namespace {

constexpr size_t kSlots = size_t(1) << 17; // send times kept: far more than frames in flight
constexpr size_t kMaxBatch = 4096; // frames handed to the link in one send
// Sending as fast as allowed: when nothing came back for this long, the frames in flight are
// given up as lost and the next window goes out, so a link that swallows frames cannot stall the
// test.
constexpr int64_t kWindowStallUs = 200000;

} // namespace

LinkTest::LinkTest(const LinkTestParams& params, CConnection* sender, CConnection* receiver, QObject* parent)
    : QObject(parent)
    , m_params(params)
    , m_sender(sender)
    , m_receiver(receiver ? receiver : sender)
    , m_layout { params.identifier, params.extended, false, params.dataLength, ShortLayout::Checked }
    , m_generator(m_layout)
    , m_tracker(std::max(SequenceBits(m_layout), 1))
{
    const int bits = SequenceBits(m_layout);
    m_mask = bits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << std::max(bits, 1)) - 1;
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    const double perFrameMs = params.rate > 0 ? 1000.0 / params.rate : 1;
    m_sendTimer.setInterval(std::clamp(static_cast<int>(perFrameMs), 1, 50));
    connect(&m_sendTimer, &QTimer::timeout, this, &LinkTest::OnSendTick);
    m_secondTimer.setTimerType(Qt::PreciseTimer);
    m_secondTimer.setInterval(1000);
    connect(&m_secondTimer, &QTimer::timeout, this, &LinkTest::OnSecond);
    m_drainTimer.setSingleShot(true);
    connect(&m_drainTimer, &QTimer::timeout, this, [this] { Finish(false, QString()); });
}

LinkTest::~LinkTest()
{
    if (IsRunning())
        Finish(true, QStringLiteral("stopped"));
}

QString LinkTest::ValidateParams(const LinkTestParams& p)
{
    if (p.dataLength < 1 || p.dataLength > 8)
        return QStringLiteral("data length must be 1 to 8");
    if (!std::isfinite(p.rate) || p.rate < 0 || p.rate > 10'000'000)
        return QStringLiteral("rate must be 0 (as fast as allowed) to 10000000 frames/s");
    if (p.count == 0 && p.durationMs <= 0)
        return QStringLiteral("a count or a duration is needed");
    if (p.durationMs < 0 || p.drainMs < 0)
        return QStringLiteral("times must not be negative");
    if (p.identifier > (p.extended ? 0x1FFFFFFFu : 0x7FFu))
        return QStringLiteral("identifier out of range for its type");
    if (p.window < 1)
        return QStringLiteral("window must be 1 or more");
    return QString();
}

bool LinkTest::LinksUp() const
{
    const bool receiverUp = m_receiver && m_receiver->LinkUp() != 0;
    if (m_params.mode == LinkTestMode::Receive)
        return receiverUp;
    return receiverUp && m_sender && m_sender->LinkUp() != 0;
}

bool LinkTest::Start(QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_state != LinkTestState::Idle)
        return fail(QStringLiteral("the test has already run"));
    const QString invalid = ValidateParams(m_params);
    if (!invalid.isEmpty())
        return fail(invalid);
    if (!m_receiver || (m_params.mode != LinkTestMode::Receive && !m_sender))
        return fail(QStringLiteral("no connection to test"));
    if (m_params.mode == LinkTestMode::Pair && m_sender == m_receiver)
        return fail(QStringLiteral("pair mode needs two connections"));
    if (!LinksUp())
        return fail(QStringLiteral("link is not connected"));

    // Normal periodic traffic would mix with the numbered frames: it waits until the test ends.
    for (CConnection* c : { m_sender.data(), m_receiver.data() }) {
        if (c && c->AutoSendFlag() == CConnection::kOn
            && std::find(m_pausedAutoSend.begin(), m_pausedAutoSend.end(), c) == m_pausedAutoSend.end()) {
            c->StopAutoSend();
            m_pausedAutoSend.emplace_back(c);
        }
    }

    m_slots.assign(m_params.mode == LinkTestMode::Receive ? 0 : kSlots, SentSlot {});
    if (m_params.mode != LinkTestMode::Receive) {
        m_base = m_params.firstSequence & m_mask;
        m_haveBase = true;
        // Both clocks are monotonic and tick alike, so one reading of each, back to back, relates them.
        m_clockOffsetUs = m_sender->Clock().NowUs() - m_receiver->Clock().NowUs();
        m_links.push_back(connect(m_sender, &CConnection::framesTimed, this, &LinkTest::OnSentFrames));
    }
    m_links.push_back(connect(m_receiver, &CConnection::framesTimed, this, &LinkTest::OnReceivedFrames));

    m_state = LinkTestState::Running;
    m_run.start();
    if (m_params.mode != LinkTestMode::Receive)
        m_schedule = SendSchedule { m_sender->Clock().NowUs(), m_params.rate };
    m_secondTimer.start();
    if (m_params.mode != LinkTestMode::Receive) {
        m_sendTimer.start();
        OnSendTick();
    } else if (m_params.durationMs > 0) {
        m_drainTimer.start(m_params.durationMs);
    }
    return true;
}

void LinkTest::Stop(const QString& reason)
{
    if (IsRunning())
        Finish(true, reason);
}

bool LinkTest::IsRunning() const
{
    return m_state == LinkTestState::Running || m_state == LinkTestState::Draining;
}

bool LinkTest::SendingDone(int64_t elapsedUs) const
{
    if (m_params.count > 0 && m_queued >= m_params.count)
        return true;
    return m_params.durationMs > 0 && elapsedUs >= int64_t(m_params.durationMs) * 1000;
}

void LinkTest::OnSendTick()
{
    if (m_state != LinkTestState::Running)
        return;
    if (!LinksUp()) {
        Finish(true, QStringLiteral("link down"));
        return;
    }
    const int64_t elapsed = ElapsedUs();
    if (SendingDone(elapsed)) {
        // A tick that comes after the sending time still sends what was due within it (as much as
        // the link takes at once): a stall of this program shows as frames written late, not as
        // a link that could not carry the rate.
        const int64_t endUs = int64_t(m_params.durationMs) * 1000;
        if (m_params.rate > 0 && m_params.durationMs > 0 && elapsed >= endUs) {
            const double within = std::ceil(m_params.rate * double(endUs) / 1e6);
            uint64_t due = within >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(within);
            if (m_params.count > 0)
                due = std::min<uint64_t>(due, m_params.count);
            SendUpTo(due, elapsed);
        }
        BeginDrain();
        return;
    }
    // Frame k is due at k / rate seconds after the start.
    uint64_t due = UINT64_MAX;
    if (m_params.rate > 0) {
        const double frames = std::floor(m_params.rate * double(elapsed) / 1e6) + 1;
        due = frames >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(frames);
    }
    if (m_params.count > 0)
        due = std::min<uint64_t>(due, m_params.count);
    SendUpTo(due, elapsed);
}

void LinkTest::SendUpTo(uint64_t due, int64_t elapsed)
{
    if (due <= m_queued)
        return;
    uint64_t n = due - m_queued;
    if (m_params.rate <= 0) {
        // As fast as allowed: no more than a window of frames without an answer.
        const uint64_t answeredFloor = std::max<uint64_t>(m_tracker.Next(), m_windowFloor);
        if (m_sent > answeredFloor && elapsed - m_lastProgressUs > kWindowStallUs) {
            m_windowFloor = m_sent;
            m_lastProgressUs = elapsed;
        }
        const uint64_t floor = std::max<uint64_t>(m_tracker.Next(), m_windowFloor);
        const uint64_t inFlight = m_sent > floor ? m_sent - floor : 0;
        const auto window = static_cast<uint64_t>(m_params.window);
        n = inFlight >= window ? 0 : std::min(n, window - inFlight);
    }
    // A TCP link's send queue is bounded: what does not fit waits for the next tick.
    n = std::min<uint64_t>({ n, m_sender->SendRoomRecords(), kMaxBatch });
    if (n == 0)
        return;
    m_batch.clear();
    for (uint64_t i = 0; i < n; ++i)
        m_batch.push_back(m_generator.Frame(static_cast<uint32_t>(m_base + m_queued + i)));
    m_queued += n;
    m_sender->SendFrames(m_batch);
    // Frames the link did not take are sent again with the same numbers.
    m_queued = m_sent;
}

void LinkTest::OnSentFrames(const QList<TimedFrame>& frames)
{
    if (m_state != LinkTestState::Running)
        return;
    for (const TimedFrame& tf : frames) {
        if (tf.frame.bSend == 0 || FrameIdentifier(tf.frame) != m_params.identifier
            || (tf.frame.bExtended != 0) != m_params.extended)
            continue;
        SentSlot& slot = m_slots[m_sent % kSlots];
        slot.number = m_sent;
        slot.timeUs = tf.timeUs;
        slot.answered = false;
        // Frames are written in number order (those the link did not take go again with the same
        // numbers), so the m_sent-th frame written is frame m_sent of the schedule.
        if (m_schedule.HasSchedule())
            m_sendLateness.Add(m_schedule.LatenessUs(m_sent, tf.timeUs));
        ++m_sent;
        ++m_secondSent;
    }
}

void LinkTest::OnReceivedFrames(const QList<TimedFrame>& frames)
{
    if (!IsRunning())
        return;
    // A receive test with a count judges exactly that many frames, though one read may carry more.
    const bool counted = m_params.mode == LinkTestMode::Receive && m_params.count > 0;
    for (const TimedFrame& tf : frames) {
        if (counted && m_received >= m_params.count)
            break;
        if (tf.frame.bSend == 0)
            OnReceived(tf.frame, tf.timeUs);
    }
    CheckDone();
}

void LinkTest::OnReceived(const CanFrame& frame, int64_t timeUs)
{
    if (FrameIdentifier(frame) != m_params.identifier || (frame.bExtended != 0) != m_params.extended) {
        ++m_foreign;
        return;
    }
    ++m_received;
    ++m_secondReceived;
    m_lastProgressUs = ElapsedUs();
    if (frame.bRemote != 0 || frame.nLen != m_params.dataLength) {
        ++m_corrupted;
        ++m_unplaced;
        return;
    }
    const FrameCheck check = CheckGeneratedFrame(frame, m_layout);
    if (!check.fillerIntact)
        ++m_corrupted;
    if (!check.hasSequence) {
        ++m_unplaced;
        return;
    }
    if (!m_haveBase) {
        // Receive mode: the outside generator's stream is followed from the first frame seen.
        m_base = check.sequence & m_mask;
        m_haveBase = true;
    }
    const uint32_t relative = (check.sequence - m_base) & m_mask;
    const std::optional<uint64_t> number = m_tracker.Add(relative);
    if (!number || m_slots.empty())
        return;
    SentSlot& slot = m_slots[*number % kSlots];
    if (slot.number != *number || slot.answered)
        return;
    slot.answered = true;
    m_latency.Add(timeUs + m_clockOffsetUs - slot.timeUs);
}

void LinkTest::BeginDrain()
{
    if (m_state != LinkTestState::Running)
        return;
    m_sendTimer.stop();
    // A test of a set time sent for that time, also when its last tick came late.
    m_sendEndUs = m_params.durationMs > 0 ? std::min(ElapsedUs(), int64_t(m_params.durationMs) * 1000) : ElapsedUs();
    m_state = LinkTestState::Draining;
    m_drainTimer.start(m_params.drainMs);
    CheckDone();
}

void LinkTest::CheckDone()
{
    if (m_state == LinkTestState::Running && m_params.mode == LinkTestMode::Receive) {
        if (m_params.count > 0 && m_received >= m_params.count)
            Finish(false, QString());
        return;
    }
    if (m_state != LinkTestState::Draining)
        return;
    // Every frame sent was answered. A frame too damaged to number may stand for a missing one,
    // or be a stray the peer sent besides (the test's identifier with another length, the remote
    // flag): it cannot tell, so with missing frames the drain runs its time, and frames still on
    // their way are counted rather than cut off.
    const uint64_t distinct = m_tracker.Received() - m_tracker.Duplicated();
    if (distinct >= m_sent)
        Finish(false, QString());
}

void LinkTest::OnSecond()
{
    if (!IsRunning())
        return;
    m_rates.push_back(LinkTestRatePoint { int(m_rates.size()), m_secondSent, m_secondReceived });
    m_secondSent = m_secondReceived = 0;
    if (m_state == LinkTestState::Running && m_params.mode != LinkTestMode::Receive && !LinksUp()) {
        Finish(true, QStringLiteral("link down"));
        return;
    }
    Q_EMIT progress(Snapshot());
}

LinkTestCounts LinkTest::Counts(bool final) const
{
    LinkTestCounts c;
    c.sent = m_sent;
    c.received = m_received;
    c.duplicated = m_tracker.Duplicated();
    c.outOfOrder = m_tracker.Reordered();
    c.corrupted = m_corrupted;
    c.foreign = m_foreign;
    // Frames whose number could not be read most likely fill gaps: they arrived, so they are
    // counted damaged, not lost as well.
    uint64_t lost = m_tracker.Lost();
    if (final && m_params.mode != LinkTestMode::Receive) {
        // At the end, every frame sent and never seen is lost, also those after the last one seen.
        const uint64_t distinct = m_tracker.Received() - m_tracker.Duplicated();
        lost = m_sent > distinct ? m_sent - distinct : 0;
    }
    c.lost = lost > m_unplaced ? lost - m_unplaced : 0;
    return c;
}

LinkTestSnapshot LinkTest::Snapshot() const
{
    LinkTestSnapshot s;
    s.state = m_state;
    s.params = m_params;
    s.elapsedUs = m_state == LinkTestState::Finished ? m_endUs : ElapsedUs();
    s.counts = Counts(m_state == LinkTestState::Finished);
    s.latencySamples = m_latency.Count();
    s.latencyP50Us = m_latency.PercentileUs(0.50);
    s.latencyP99Us = m_latency.PercentileUs(0.99);
    s.latencyMaxUs = m_latency.MaxUs();
    s.histogram = m_latency.Bins(kHistogramBins);
    s.sendLatenessSamples = m_sendLateness.Count();
    s.sendLatenessP50Us = m_sendLateness.PercentileUs(0.50);
    s.sendLatenessP99Us = m_sendLateness.PercentileUs(0.99);
    s.sendLatenessMaxUs = m_sendLateness.MaxUs();
    s.rates = m_rates;
    s.finished = m_state == LinkTestState::Finished;
    s.stoppedEarly = m_stoppedEarly;
    s.endReason = m_endReason;
    s.failures = m_failures;
    s.sendingUs = m_sendEndUs >= 0 ? m_sendEndUs : s.elapsedUs;
    return s;
}

void LinkTest::Finish(bool early, const QString& reason)
{
    if (!IsRunning())
        return;
    m_sendTimer.stop();
    m_secondTimer.stop();
    m_drainTimer.stop();
    if (m_sendEndUs < 0)
        m_sendEndUs = ElapsedUs();
    m_endUs = ElapsedUs();
    // The part second at the end still counts in the rate plot.
    if (m_secondSent > 0 || m_secondReceived > 0)
        m_rates.push_back(LinkTestRatePoint { int(m_rates.size()), m_secondSent, m_secondReceived });
    m_secondSent = m_secondReceived = 0;
    for (const QMetaObject::Connection& link : m_links)
        disconnect(link);
    m_links.clear();
    m_state = LinkTestState::Finished;
    m_stoppedEarly = early;
    m_endReason = reason;
    for (const QPointer<CConnection>& c : m_pausedAutoSend) {
        if (c)
            c->StartAutoSend();
    }
    m_pausedAutoSend.clear();
    LinkTestSnapshot s = Snapshot();
    m_failures = JudgeLimits(s);
    s.failures = m_failures;
    Q_EMIT finished(s);
}
