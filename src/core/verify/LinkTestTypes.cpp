/*
 * Derives loss and send rate from a snapshot's raw counts, judges them against the limits, and
 * converts modes to and from their fixed names. JudgeLimits uses the same LossPercent as the
 * reports, so the judged and the reported loss agree.
 */
#include "verify/LinkTestTypes.h"

double LinkTestSnapshot::LossPercent() const
{
    // In receive mode nothing is known of what was sent: the frames seen plus those missing.
    const uint64_t base = params.mode == LinkTestMode::Receive ? counts.received + counts.lost : counts.sent;
    // With 995 received and 5 lost in receive mode the base is 1000 and the loss 0.5 %. An empty
    // base gives 0 instead of a division by zero.
    return base == 0 ? 0.0 : 100.0 * double(counts.lost) / double(base);
}

double LinkTestSnapshot::SentRate() const
{
    // Divides by the sending time, not the elapsed time, so waiting for late frames does not lower
    // the rate: 5000 frames in 2500000 µs are 2000 per second.
    return sendingUs <= 0 ? 0.0 : double(counts.sent) * 1e6 / double(sendingUs);
}

QStringList JudgeLimits(const LinkTestSnapshot& s)
{
    QStringList failures;
    const LinkTestLimits& limits = s.params.limits;
    // A value equal to the limit passes, so a limit of 0 allows no loss at all.
    if (limits.maxLossPercent >= 0 && s.LossPercent() > limits.maxLossPercent) {
        failures << QStringLiteral("max_loss_percent: loss %1 % (%2 of %3 frames) is above %4 %")
                        .arg(s.LossPercent(), 0, 'g', 4)
                        .arg(s.counts.lost)
                        .arg(s.params.mode == LinkTestMode::Receive ? s.counts.received + s.counts.lost
                                                                    : s.counts.sent)
                        .arg(limits.maxLossPercent);
    }
    if (limits.maxLatencyP99Ms >= 0) {
        const double p99Ms = double(s.latencyP99Us) / 1000.0;
        // With a limit set, no samples is a failure; otherwise the p99 of 0 would pass unmeasured.
        if (s.latencySamples == 0)
            failures << QStringLiteral("max_latency_p99_ms: no latency was measured");
        else if (p99Ms > limits.maxLatencyP99Ms)
            failures << QStringLiteral("max_latency_p99_ms: latency p99 %1 ms is above %2 ms")
                            .arg(p99Ms, 0, 'f', 3)
                            .arg(limits.maxLatencyP99Ms);
    }
    return failures;
}

const char* ModeName(LinkTestMode mode)
{
    switch (mode) {
    case LinkTestMode::Echo:
        return "echo";
    case LinkTestMode::Pair:
        return "pair";
    case LinkTestMode::Receive:
        return "receive";
    }
    return "echo";
}

// The match is exact, including case, and mode is left untouched when false is returned. A new
// mode must be added to this list as well as to ModeName.
bool ModeFromName(const QString& name, LinkTestMode& mode)
{
    for (LinkTestMode m : { LinkTestMode::Echo, LinkTestMode::Pair, LinkTestMode::Receive }) {
        if (name == QLatin1String(ModeName(m))) {
            mode = m;
            return true;
        }
    }
    return false;
}
