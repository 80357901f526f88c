#pragma once
// Latencies in microseconds, counted in buckets of about 1 % width (64 per doubling), so
// percentiles are cheap at any moment of a running test and exact to about 1 %. Times below
// 64 µs have a bucket each; the largest bucket holds everything from about 70 minutes on.
#include <array>
#include <cstdint>
#include <vector>

class LatencyHistogram {
public:
    void Add(int64_t microseconds);
    void Clear();

    uint64_t Count() const { return m_count; }
    int64_t MaxUs() const { return m_maxUs; }
    int64_t MinUs() const { return m_count ? m_minUs : 0; }
    // The latency below which `fraction` (0 to 1) of the samples lie: the middle of its bucket,
    // never above the largest sample. 0 without samples.
    int64_t PercentileUs(double fraction) const;

    struct Bin {
        int64_t lowUs; // first microsecond of the bin
        int64_t highUs; // one past its last
        uint64_t count;
    };
    // The samples in at most `bins` bins of equal width on a log scale, from the smallest to the
    // largest sample (for a plot); empty without samples.
    std::vector<Bin> Bins(int bins) const;

    static constexpr int kSubBits = 6; // 64 buckets per doubling
    static constexpr int kBuckets = (32 - kSubBits + 1) << kSubBits;

private:
    static int BucketOf(int64_t us);
    static int64_t BucketLow(int bucket);

    std::array<uint64_t, kBuckets> m_buckets = {};
    uint64_t m_count = 0;
    int64_t m_maxUs = 0;
    int64_t m_minUs = 0;
};
