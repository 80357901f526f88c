/*
 * Counts latencies in buckets that widen with each power of two, and answers percentile and plot
 * queries from those counts. Add() finds the bucket with BucketOf(), and the queries turn an index
 * back into a time with BucketLow(), so the two must keep matching. The exact smallest and largest
 * samples are kept as well and bound the results.
 */
#include "verify/LatencyHistogram.h"

#include <algorithm>
#include <bit>
#include <cmath>

int LatencyHistogram::BucketOf(int64_t us)
{
    const uint64_t v = static_cast<uint64_t>(std::max<int64_t>(us, 0));
    constexpr uint64_t sub = uint64_t(1) << kSubBits;
    if (v < sub)
        return static_cast<int>(v);
    // Octave o holds [sub << (o-1), sub << o) in `sub` steps.
    const int magnitude = std::bit_width(v) - kSubBits; // 1 for [sub, 2 sub)
    // For 200 µs, bit_width is 8 and magnitude 2, so the bucket is 128 + (100 - 64) = 164.
    const int bucket = (magnitude << kSubBits) + static_cast<int>((v >> (magnitude - 1)) - sub);
    return std::min(bucket, kBuckets - 1);
}

int64_t LatencyHistogram::BucketLow(int bucket)
{
    constexpr int64_t sub = int64_t(1) << kSubBits;
    if (bucket < sub)
        return bucket;
    // Bucket 164 gives magnitude 2 and offset 36, so it starts at (64 + 36) << 1 = 200 and holds
    // 200 and 201.
    const int magnitude = bucket >> kSubBits;
    const int64_t offset = bucket & (sub - 1);
    return (sub + offset) << (magnitude - 1);
}

void LatencyHistogram::Add(int64_t microseconds)
{
    microseconds = std::max<int64_t>(microseconds, 0);
    ++m_buckets[static_cast<size_t>(BucketOf(microseconds))];
    // The first sample sets the minimum outright, since no sample could go below the initial 0.
    if (m_count == 0 || microseconds < m_minUs)
        m_minUs = microseconds;
    m_maxUs = std::max(m_maxUs, microseconds);
    ++m_count;
}

void LatencyHistogram::Clear()
{
    m_buckets.fill(0);
    m_count = 0;
    m_maxUs = 0;
    m_minUs = 0;
}

int64_t LatencyHistogram::PercentileUs(double fraction) const
{
    if (m_count == 0)
        return 0;
    // The rank counts from 1: a fraction of 0.5 over 5 samples gives 3, the third smallest. Rank 0
    // is raised to 1 below, so that an empty first bucket is not taken as the answer.
    const auto rank = static_cast<uint64_t>(std::ceil(std::clamp(fraction, 0.0, 1.0) * double(m_count)));
    uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += m_buckets[static_cast<size_t>(b)];
        if (seen >= std::max<uint64_t>(rank, 1)) {
            const int64_t low = BucketLow(b);
            const int64_t high = b + 1 < kBuckets ? BucketLow(b + 1) : low + 1;
            return std::clamp((low + high - 1) / 2, m_minUs, m_maxUs);
        }
    }
    return m_maxUs;
}

std::vector<LatencyHistogram::Bin> LatencyHistogram::Bins(int bins) const
{
    std::vector<Bin> out;
    if (m_count == 0 || bins <= 0)
        return out;
    // The logarithm needs at least 1; samples of 0 µs still fit, because the first bin starts at
    // m_minUs itself.
    const double low = std::log(double(std::max<int64_t>(m_minUs, 1)));
    const double high = std::log(double(std::max<int64_t>(m_maxUs, 1)) + 1);
    const double step = std::max(high - low, 1e-9) / bins;
    int64_t previous = std::max<int64_t>(m_minUs, 0);
    for (int i = 0; i < bins; ++i) {
        const int64_t edge
            = i + 1 == bins ? m_maxUs + 1 : static_cast<int64_t>(std::ceil(std::exp(low + step * (i + 1))));
        // At small times several edges round up to the same microsecond. Such empty bins are left
        // out, so fewer than `bins` may come back.
        if (edge <= previous)
            continue;
        out.push_back(Bin { previous, edge, 0 });
        previous = edge;
    }
    // Each bucket's samples go to the bin that holds its lower edge.
    for (int b = 0; b < kBuckets; ++b) {
        const uint64_t n = m_buckets[static_cast<size_t>(b)];
        if (n == 0)
            continue;
        // A bucket can start below the smallest sample: with a minimum of 201, its bucket starts
        // at 200 and is moved up to 201.
        const int64_t at = std::clamp(BucketLow(b), m_minUs, m_maxUs);
        auto it = std::upper_bound(
            out.begin(), out.end(), at, [](int64_t v, const Bin& bin) { return v < bin.highUs; });
        if (it == out.end())
            --it;
        it->count += n;
    }
    return out;
}
