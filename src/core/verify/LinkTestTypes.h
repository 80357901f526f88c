#pragma once
// Parameters and results of a link test: plain values, so the window, the runner and the reports
// share them without knowing the engine.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "verify/LatencyHistogram.h"

enum class LinkTestMode {
    Echo, // send on a connection, check what comes back on it (peer or converter in loopback)
    Pair, // send on one connection, check what arrives on another
    Receive, // only check numbered frames an outside generator sends
};

// Limits a finished test is judged by; a negative value means no limit.
struct LinkTestLimits {
    double maxLossPercent = -1;
    double maxLatencyP99Ms = -1;
};

struct LinkTestParams {
    LinkTestMode mode = LinkTestMode::Echo;
    double rate = 1000; // frames per second; 0: as fast as the link takes them
    uint64_t count = 0; // frames to send (receive mode: to receive); 0: run for durationMs
    int durationMs = 0; // sending time (receive mode: checking time); 0 with a count: no limit
    uint32_t identifier = 0x100;
    bool extended = false;
    int dataLength = 8; // 1 to 8
    uint32_t firstSequence = 0; // number of the first frame sent
    int drainMs = 2000; // after the last frame, how long missing ones are waited for
    // Sending as fast as allowed keeps at most this many frames unanswered (echo and pair mode),
    // so the test measures what the link carries rather than how deep its queues are.
    int window = 2048;
    LinkTestLimits limits;
};

struct LinkTestCounts {
    uint64_t sent = 0;
    uint64_t received = 0; // frames with the test's identifier and type, damaged ones included
    uint64_t lost = 0;
    uint64_t duplicated = 0;
    uint64_t outOfOrder = 0;
    uint64_t corrupted = 0;
    uint64_t foreign = 0; // frames of another identifier or type, not judged
};

struct LinkTestRatePoint {
    int second = 0; // the test's second this point covers, from 0
    uint64_t sent = 0;
    uint64_t received = 0;
};

enum class LinkTestState { Idle, Running, Draining, Finished };

struct LinkTestSnapshot {
    LinkTestState state = LinkTestState::Idle;
    LinkTestParams params;
    int64_t elapsedUs = 0;
    int64_t sendingUs = 0; // time spent sending (the rest of elapsedUs waited for late frames)
    LinkTestCounts counts;
    uint64_t latencySamples = 0;
    int64_t latencyP50Us = 0;
    int64_t latencyP99Us = 0;
    int64_t latencyMaxUs = 0;
    std::vector<LatencyHistogram::Bin> histogram;
    // How late frames were written against their schedule (none without a rate).
    uint64_t sendLatenessSamples = 0;
    int64_t sendLatenessP50Us = 0;
    int64_t sendLatenessP99Us = 0;
    int64_t sendLatenessMaxUs = 0;
    std::vector<LinkTestRatePoint> rates; // one point per whole second
    // Set once finished: the limits that were passed over (empty: passed), each naming its limit.
    bool finished = false;
    bool stoppedEarly = false; // the user stopped it or the link went down
    QString endReason; // why it ended early; empty otherwise
    QStringList failures;

    // A test that ended early did not show what it was set to show, so it never passes.
    bool Passed() const { return finished && !stoppedEarly && failures.isEmpty(); }
    double LossPercent() const;
    double SentRate() const; // frames per second over the sending time
};

// The judged values of a snapshot against its limits: one line per limit passed over, each
// starting with the limit's key (max_loss_percent, max_latency_p99_ms).
QStringList JudgeLimits(const LinkTestSnapshot& snapshot);

const char* ModeName(LinkTestMode mode);
bool ModeFromName(const QString& name, LinkTestMode& mode);
