/*
 * Looks for the highest rate a link carries by running link tests one after another, each at the
 * previous rate times a factor. Start begins the first step, and OnStepFinished judges each result
 * and either schedules the next step through the event loop or calls End. The search ends at the
 * first failed step, at the highest rate, at the step limit or on Stop. m_running guards the paths
 * between these calls, and an object completes one search only.
 */
#include "verify/RateSearch.h"

#include <QTimer>
#include <cmath>

#include "verify/LinkTest.h"

namespace {
// A step whose sender did not reach this share of its rate found the limit of the sending side.
constexpr double kMinSentShare = 0.95;
} // namespace

RateSearch::RateSearch(
    const RateSearchParams& params, CConnection* sender, CConnection* receiver, QObject* parent)
    : QObject(parent)
    , m_params(params)
    , m_sender(sender)
    , m_receiver(receiver)
{
}

RateSearch::~RateSearch() = default;

// The checks run in order and the first that fails gives the reason; on a pass the reason is left
// untouched.
bool RateSearch::StepPasses(const LinkTestSnapshot& s, double lossThresholdPercent, QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (s.stoppedEarly)
        return fail(s.endReason.isEmpty() ? QStringLiteral("stopped") : s.endReason);
    if (s.LossPercent() > lossThresholdPercent)
        return fail(
            QStringLiteral("loss %1 % above %2 %").arg(s.LossPercent(), 0, 'g', 4).arg(lossThresholdPercent));
    const QStringList over = JudgeLimits(s);
    if (!over.isEmpty())
        return fail(over.join(QStringLiteral("; ")));
    // At 10000 frames/s a step must have sent at least 9500, or a lossless result would credit the
    // link with a rate it was not given.
    if (s.params.rate > 0 && s.SentRate() < kMinSentShare * s.params.rate)
        return fail(QStringLiteral("sent only %1 frames/s").arg(s.SentRate(), 0, 'f', 0));
    return true;
}

bool RateSearch::Start(QString* error)
{
    if (m_running || m_result.finished) {
        if (error)
            *error = QStringLiteral("the search has already run");
        return false;
    }
    // The negated comparisons also reject NaN, which a plain "<= 0" would let through.
    if (!(m_params.startRate > 0) || !(m_params.factor > 1.0) || m_params.maxSteps < 1) {
        if (error)
            *error = QStringLiteral("start rate must be above 0 and the step factor above 1");
        return false;
    }
    if (m_params.startRate > m_params.maxRate) {
        if (error)
            *error = QStringLiteral("start rate %1 frames/s is above the highest rate %2 frames/s")
                         .arg(m_params.startRate)
                         .arg(m_params.maxRate);
        return false;
    }
    m_result = RateSearchResult {};
    // Set before the first step, because a slot on stepStarted may already call Stop, which does
    // nothing unless the search is running.
    m_running = true;
    if (!StartStep(m_params.startRate, error)) {
        m_running = false;
        return false;
    }
    return true;
}

// The third step has two results before it, so its numbers start 0x02000000 above the configured
// first one. The unsigned sum wraps, and bases repeat after 256 steps.
bool RateSearch::StartStep(double rate, QString* error)
{
    m_rate = rate;
    LinkTestParams p = m_params.step;
    p.rate = rate;
    // Each step numbers its frames from another base, so a late frame of the step before is
    // not taken for one of this step's.
    p.firstSequence = m_params.step.firstSequence + uint32_t(m_result.steps.size()) * 0x01000000u;
    m_test = std::make_unique<LinkTest>(p, m_sender, m_receiver);
    // Connected before Start so that no end of the test is missed.
    connect(m_test.get(), &LinkTest::finished, this, &RateSearch::OnStepFinished);
    if (!m_test->Start(error)) {
        m_test.reset();
        return false;
    }
    Q_EMIT stepStarted(rate);
    return true;
}

void RateSearch::OnStepFinished(const LinkTestSnapshot& s)
{
    RateSearchStep step;
    step.rate = m_rate;
    step.result = s;
    step.passed = StepPasses(s, m_params.lossThresholdPercent, &step.reason);
    m_result.steps.push_back(step);
    // The test object is released from the event loop, not inside its own signal.
    LinkTest* done = m_test.release();
    done->deleteLater();
    Q_EMIT stepFinished(step);
    // A slot on stepFinished may have called Stop. m_test is already empty then, so Stop ended the
    // search directly.
    if (!m_running)
        return;
    // The text must match the one Stop passes on. A test that ended early for another reason
    // counts as a failed step below.
    if (s.stoppedEarly && s.endReason == QLatin1String("stopped")) {
        End(true);
        return;
    }
    if (!step.passed) {
        End(false);
        return;
    }
    m_result.highestLosslessRate = m_rate;
    const double next = m_rate * m_params.factor;
    // The small tolerance keeps rounding in the repeated multiplication from skipping a step meant
    // to land exactly on the highest rate.
    if (next > m_params.maxRate * (1 + 1e-9) || int(m_result.steps.size()) >= m_params.maxSteps) {
        End(false);
        return;
    }
    // Leaves the finished test's signal before the next one starts. Stop can come in between,
    // hence the second check of m_running.
    QTimer::singleShot(0, this, [this, next] {
        if (!m_running)
            return;
        if (!StartStep(next, nullptr))
            End(true);
    });
}

void RateSearch::Stop()
{
    if (!m_running)
        return;
    if (m_test && m_test->IsRunning()) {
        m_test->Stop(QStringLiteral("stopped")); // ends the search through OnStepFinished
        return;
    }
    End(true);
}

// The guard lets finished be emitted once, and the result is complete before the signal goes out.
void RateSearch::End(bool early)
{
    if (!m_running)
        return;
    m_running = false;
    m_result.finished = true;
    m_result.stoppedEarly = early;
    Q_EMIT finished(m_result);
}
