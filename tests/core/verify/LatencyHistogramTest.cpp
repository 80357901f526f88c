// Latency percentiles from the bucketed histogram are within its 1 % resolution, and the plot's
// bins hold every sample.
#include <gtest/gtest.h>

#include <cmath>

#include "verify/LatencyHistogram.h"
#include "verify/LinkTestTypes.h"

namespace {

// Fills histograms with samples whose percentiles are known by counting, then checks percentiles,
// extremes and plot bins. The last test does not use the histogram: it sets the loss counts and
// latency of a finished snapshot by hand and checks which limits JudgeLimits reports, and in what
// order.
TEST(LatencyHistogram, PercentilesOfAKnownSpread)
{
    LatencyHistogram h;
    for (int64_t us = 1; us <= 100000; ++us)
        h.Add(us);
    EXPECT_EQ(h.Count(), 100000u);
    EXPECT_EQ(h.MaxUs(), 100000);
    EXPECT_EQ(h.MinUs(), 1);
    // The allowed error is 1 % of the expected value: 500 for 50000 and 990 for 99000.
    EXPECT_NEAR(double(h.PercentileUs(0.50)), 50000.0, 500.0);
    EXPECT_NEAR(double(h.PercentileUs(0.99)), 99000.0, 990.0);
    EXPECT_LE(h.PercentileUs(1.0), h.MaxUs());

    uint64_t total = 0;
    int64_t previousHigh = 0;
    for (const LatencyHistogram::Bin& bin : h.Bins(40)) {
        // Bins must rise without overlap, though gaps between them are allowed. With the total
        // below, this shows that no sample is lost or counted twice.
        EXPECT_GE(bin.lowUs, previousHigh);
        EXPECT_LT(bin.lowUs, bin.highUs);
        previousHigh = bin.highUs;
        total += bin.count;
    }
    EXPECT_EQ(total, h.Count());
}

TEST(LatencyHistogram, SmallAndHugeValues)
{
    LatencyHistogram h;
    h.Add(-5); // clocks that disagree by a little: counted as 0
    h.Add(3);
    h.Add(int64_t(1) << 40);
    EXPECT_EQ(h.MinUs(), 0);
    EXPECT_EQ(h.MaxUs(), int64_t(1) << 40);
    // The samples are 0, 3 and 2^40, so the middle one is the median, and the huge one does not
    // distort it.
    EXPECT_EQ(h.PercentileUs(0.5), 3);
    EXPECT_TRUE(LatencyHistogram().Bins(10).empty());
}

TEST(JudgeLimits, EachFailureNamesItsLimit)
{
    LinkTestSnapshot s;
    s.finished = true;
    // 20 lost of 1000 is 2 %, above the limit of 1, and 12000 us is 12 ms, above the limit of 10,
    // so both are reported.
    s.counts.sent = 1000;
    s.counts.lost = 20;
    s.latencySamples = 980;
    s.latencyP99Us = 12000;
    s.params.limits.maxLossPercent = 1.0;
    s.params.limits.maxLatencyP99Ms = 10.0;
    const QStringList both = JudgeLimits(s);
    ASSERT_EQ(both.size(), 2);
    EXPECT_TRUE(both[0].startsWith(QStringLiteral("max_loss_percent:"))) << both[0].toStdString();
    EXPECT_TRUE(both[1].startsWith(QStringLiteral("max_latency_p99_ms:"))) << both[1].toStdString();

    s.params.limits.maxLossPercent = 2.0; // exactly at the limit passes
    s.params.limits.maxLatencyP99Ms = 12.0;
    EXPECT_TRUE(JudgeLimits(s).isEmpty());
    s.params.limits = LinkTestLimits {}; // no limits: nothing to fail
    s.counts.lost = 1000;
    EXPECT_TRUE(JudgeLimits(s).isEmpty());
}

} // namespace
