#pragma once
// The values of one plotted signal, kept so a plot can be redrawn cheaply at any zoom:
//  - a ring of every value of the last 10 minutes (for zooming in and for export), at most
//    kMaxRingValues of them: a signal faster than 6,990 values a second keeps the newest ones;
//  - kLevels levels of columns (first, minimum, maximum, last; see PlotColumns.h), 1 ms wide at
//    the finest and four times wider at each next level (up to about 17 minutes), each level at
//    most kLevelColumns columns, the oldest dropped first. A redraw reads at most a few columns
//    per pixel from the level that fits the view, whatever the rate and however long the link ran.
// The ring is made of blocks of kRingBlockValues values (256 KiB): it grows a block at a time and
// gives back its oldest block once every value in it is gone, so no value is ever copied. (A ring
// that doubled copied every value it held at once; twelve curves at one rate did it in the same
// moment, 200 ms of the receiving thread at 13 s of 20,000 values a second.)
// Memory per curve is therefore bounded: the ring at most kMaxRingValues × 16 bytes (64 MiB, and
// only as much as the signal's rate needs) plus two blocks (the partly emptied oldest one and a
// spare kept for the next), plus the levels at most kLevels × kLevelColumns × 64 bytes (2.75 MiB).
// Times are the connection's link clock in µs, in the order the values came.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "signals/PlotColumns.h"

class SignalSeries {
public:
    static constexpr int64_t kRingSpanUs = 600'000'000; // 10 minutes
    static constexpr size_t kMaxRingValues = size_t(1) << 22;
    static constexpr size_t kRingBlockValues = size_t(1) << 14;
    static constexpr int kLevels = 11;
    static constexpr size_t kLevelColumns = 4096;
    static constexpr int64_t kFinestColumnUs = 1000;

    void Append(int64_t timeUs, double value);
    void Clear();

    // Values appended since the series started or was cleared.
    uint64_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int64_t FirstTimeUs() const { return m_firstUs; }
    int64_t LastTimeUs() const { return m_lastUs; }
    double LastValue() const { return m_lastValue; }

    // The columns of [t0Us, t1Us) cut into `columns` (see DecimateSamples), from the ring when it
    // holds the whole span and no more than a few dozen values per column, else from the finest
    // level that is no wider than a column and still reaches back to t0Us.
    std::vector<PlotColumn> Columns(int64_t t0Us, int64_t t1Us, int columns) const;
    // The ring's values in [t0Us, t1Us), in order (older values are no longer held one by one).
    std::vector<PlotSample> Samples(int64_t t0Us, int64_t t1Us) const;
    // The value shown at timeUs: the last one at or before it; false when none came by then.
    bool ValueAt(int64_t timeUs, double& value) const;
    // The last value before timeUs and the first at or after it, with their times; false when
    // there is none. A plot draws them beside its view so a curve runs on to the view's edges.
    // Older than the ring, they come from the finest level that still holds that time (a column's
    // last or first value, at its time).
    bool Before(int64_t timeUs, PlotSample& sample) const;
    bool AtOrAfter(int64_t timeUs, PlotSample& sample) const;

    // Values held in the ring now, and the earliest of them.
    size_t RingSize() const { return m_ringSize; }
    int64_t RingStartUs() const;
    // Bytes held now (ring and levels), at most the bound above.
    size_t MemoryBytes() const;

private:
    struct Level {
        std::vector<PlotColumn> columns; // a ring once kLevelColumns long
        size_t head = 0; // index of the oldest column
        int64_t widthUs = 0;
        int64_t lastIndex = INT64_MIN; // time / widthUs of the newest column
        bool dropped = false; // a column was dropped: the level no longer reaches the first value
        const PlotColumn& At(size_t i) const { return columns[(head + i) % columns.size()]; }
        PlotColumn& Newest() { return columns[(head + columns.size() - 1) % columns.size()]; }
    };

    using Block = std::unique_ptr<PlotSample[]>;

    const PlotSample& RingAt(size_t i) const
    {
        const size_t at = m_ringHead + i;
        return m_blocks[at / kRingBlockValues][at % kRingBlockValues];
    }
    void DropOldest();
    // First ring index whose time is >= timeUs.
    size_t RingLowerBound(int64_t timeUs) const;
    void PushRing(const PlotSample& s);
    static void AddToLevel(Level& level, const PlotSample& s);

    std::deque<Block> m_blocks;
    Block m_spare; // the last block given back, for the next one needed
    size_t m_ringHead = 0; // index of the oldest value in the first block
    size_t m_ringSize = 0;
    bool m_ringDropped = false; // the ring no longer holds the first value
    Level m_levels[kLevels];
    uint64_t m_count = 0;
    int64_t m_firstUs = 0;
    int64_t m_lastUs = 0;
    double m_lastValue = 0;
};
