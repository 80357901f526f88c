#pragma once
// The highest lossless rate of a link: link tests at rising rates (start rate, then times the step
// factor) until one fails. A step fails when it loses more than the threshold, passes over one of
// the step's own limits (step.limits: max loss in %, max latency p99 in ms, as a single test is
// judged) or cannot send at its rate. The result is the highest rate that passed, so the true
// limit lies below that rate times the factor.
#include <QObject>
#include <algorithm>
#include <memory>
#include <vector>

#include "verify/LinkTestTypes.h"

class CConnection;
class LinkTest;

struct RateSearchParams {
    // Mode, frame, duration or count and the limits every step is judged by (rate is set per step).
    LinkTestParams step;
    double startRate = 1000; // frames/s
    double factor = 2; // above 1
    double lossThresholdPercent = 0; // a step passes with at most this much loss
    double maxRate = 1'000'000; // no step runs above it; at most startRate
    int maxSteps = 40;

    // A step passes with at most this much loss: the threshold, or the step's loss limit if lower.
    double AllowedLossPercent() const
    {
        return step.limits.maxLossPercent >= 0 ? std::min(lossThresholdPercent, step.limits.maxLossPercent)
                                               : lossThresholdPercent;
    }
};

struct RateSearchStep {
    double rate = 0;
    bool passed = false;
    QString reason; // why it did not pass
    LinkTestSnapshot result;
};

struct RateSearchResult {
    bool finished = false;
    bool stoppedEarly = false;
    double highestLosslessRate = 0; // 0: not even the start rate passed
    std::vector<RateSearchStep> steps;
};

class RateSearch : public QObject {
    Q_OBJECT
public:
    RateSearch(const RateSearchParams& params, CConnection* sender, CConnection* receiver,
        QObject* parent = nullptr);
    ~RateSearch() override;

    bool Start(QString* error = nullptr);
    void Stop();
    bool IsRunning() const { return m_running; }
    const RateSearchResult& Result() const { return m_result; }
    // The step under way, for live figures (null between steps and after the end).
    const LinkTest* CurrentTest() const { return m_test.get(); }

    // Whether one step's result passes, and why not: stopped early, loss above the threshold, a
    // limit of s.params.limits passed over (the reason is JudgeLimits' line, naming the limit), or
    // sent below its rate.
    static bool StepPasses(const LinkTestSnapshot& s, double lossThresholdPercent, QString* reason);

Q_SIGNALS:
    void stepStarted(double rate);
    void stepFinished(const RateSearchStep& step);
    void finished(const RateSearchResult& result);

private:
    bool StartStep(double rate, QString* error);
    void OnStepFinished(const LinkTestSnapshot& s);
    void End(bool early);

    RateSearchParams m_params;
    CConnection* m_sender;
    CConnection* m_receiver;
    std::unique_ptr<LinkTest> m_test;
    double m_rate = 0;
    bool m_running = false;
    RateSearchResult m_result;
};
