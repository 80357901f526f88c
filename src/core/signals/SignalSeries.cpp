#include "signals/SignalSeries.h"

#include <algorithm>

namespace {

// A redraw reads the ring while it holds no more than this many values per pixel column.
constexpr size_t kRingValuesPerColumn = 32;

int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

void SignalSeries::Clear()
{
    *this = SignalSeries();
}

void SignalSeries::Append(int64_t timeUs, double value)
{
    // A value older than the newest (a clock that stepped back) is held at the newest time, so
    // the ring and the levels stay in time order.
    if (m_count > 0 && timeUs < m_lastUs)
        timeUs = m_lastUs;
    if (m_count == 0)
        m_firstUs = timeUs;
    ++m_count;
    m_lastUs = timeUs;
    m_lastValue = value;
    const PlotSample s { timeUs, value };
    PushRing(s);
    for (int k = 0; k < kLevels; ++k) {
        Level& level = m_levels[k];
        if (level.widthUs == 0)
            level.widthUs = kFinestColumnUs << (2 * k);
        AddToLevel(level, s);
    }
}

void SignalSeries::DropOldest()
{
    --m_ringSize;
    m_ringDropped = true;
    if (++m_ringHead == kRingBlockValues) {
        m_spare = std::move(m_blocks.front());
        m_blocks.pop_front();
        m_ringHead = 0;
    }
}

void SignalSeries::PushRing(const PlotSample& s)
{
    // Values older than the ring's span go first.
    while (m_ringSize > 0 && RingAt(0).timeUs < s.timeUs - kRingSpanUs)
        DropOldest();
    if (m_ringSize == kMaxRingValues)
        DropOldest();
    const size_t at = m_ringHead + m_ringSize;
    if (at / kRingBlockValues == m_blocks.size())
        m_blocks.push_back(m_spare ? std::move(m_spare) : Block(new PlotSample[kRingBlockValues]));
    m_blocks[at / kRingBlockValues][at % kRingBlockValues] = s;
    ++m_ringSize;
}

void SignalSeries::AddToLevel(Level& level, const PlotSample& s)
{
    const int64_t index = FloorDiv(s.timeUs, level.widthUs);
    if (!level.columns.empty() && index == level.lastIndex) {
        level.Newest().Add(s);
        return;
    }
    level.lastIndex = index;
    const PlotColumn column = PlotColumn::Of(index * level.widthUs, s);
    if (level.columns.size() < kLevelColumns) {
        level.columns.push_back(column);
    } else {
        level.columns[level.head] = column;
        level.head = (level.head + 1) % level.columns.size();
        level.dropped = true;
    }
}

int64_t SignalSeries::RingStartUs() const
{
    return m_ringSize > 0 ? RingAt(0).timeUs : 0;
}

size_t SignalSeries::RingLowerBound(int64_t timeUs) const
{
    size_t lo = 0;
    size_t hi = m_ringSize;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (RingAt(mid).timeUs < timeUs)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::vector<PlotSample> SignalSeries::Samples(int64_t t0Us, int64_t t1Us) const
{
    std::vector<PlotSample> out;
    const size_t begin = RingLowerBound(t0Us);
    const size_t end = RingLowerBound(t1Us);
    if (end <= begin)
        return out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        out.push_back(RingAt(i));
    return out;
}

std::vector<PlotColumn> SignalSeries::Columns(int64_t t0Us, int64_t t1Us, int columns) const
{
    if (m_count == 0 || columns <= 0 || t1Us <= t0Us)
        return {};
    const bool ringReaches = !m_ringDropped || RingAt(0).timeUs <= t0Us;
    if (ringReaches) {
        const size_t begin = RingLowerBound(t0Us);
        const size_t end = RingLowerBound(t1Us);
        if (end - begin <= size_t(columns) * kRingValuesPerColumn)
            return DecimateSamples(Samples(t0Us, t1Us), t0Us, t1Us, columns);
    }
    const int64_t columnUs = std::max<int64_t>(1, (t1Us - t0Us) / columns);
    // The coarsest level no wider than a pixel column reads the fewest columns; if it no longer
    // reaches back to t0Us, a coarser one that does.
    int chosen = 0;
    for (int k = 0; k < kLevels && m_levels[k].widthUs <= columnUs; ++k)
        chosen = k;
    auto reaches = [&](const Level& level) {
        return !level.dropped || (!level.columns.empty() && level.At(0).startUs <= t0Us);
    };
    while (chosen + 1 < kLevels && !reaches(m_levels[chosen]))
        ++chosen;
    const Level& level = m_levels[chosen];
    // The level's columns from the first one that ends after t0Us (a binary search over the ring).
    size_t lo = 0;
    size_t hi = level.columns.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (level.At(mid).lastUs < t0Us)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::vector<PlotColumn> source;
    for (size_t i = lo; i < level.columns.size() && level.At(i).startUs < t1Us; ++i)
        source.push_back(level.At(i));
    return RebinColumns(source, t0Us, t1Us, columns);
}

bool SignalSeries::ValueAt(int64_t timeUs, double& value) const
{
    // The last value at or before timeUs is the last one before the next microsecond.
    PlotSample sample;
    if (!Before(timeUs < INT64_MAX ? timeUs + 1 : timeUs, sample))
        return false;
    value = sample.value;
    return true;
}

bool SignalSeries::Before(int64_t timeUs, PlotSample& sample) const
{
    if (m_count == 0 || timeUs <= m_firstUs)
        return false;
    if (m_ringSize > 0 && RingAt(0).timeUs < timeUs) {
        sample = RingAt(RingLowerBound(timeUs) - 1);
        return true;
    }
    for (const Level& level : m_levels) {
        if (level.columns.empty() || level.At(0).firstUs >= timeUs)
            continue;
        // The newest column whose last value came before timeUs, or else the one timeUs falls in.
        const PlotColumn* found = nullptr;
        for (size_t i = 0; i < level.columns.size() && level.At(i).firstUs < timeUs; ++i)
            found = &level.At(i);
        sample = found->lastUs < timeUs ? PlotSample { found->lastUs, found->last } : PlotSample { found->firstUs, found->first };
        return true;
    }
    return false;
}

bool SignalSeries::AtOrAfter(int64_t timeUs, PlotSample& sample) const
{
    if (m_count == 0 || timeUs > m_lastUs)
        return false;
    if (m_ringSize > 0 && RingAt(0).timeUs <= timeUs) {
        sample = RingAt(RingLowerBound(timeUs));
        return true;
    }
    for (const Level& level : m_levels) {
        if (level.columns.empty() || level.At(0).firstUs > timeUs)
            continue;
        for (size_t i = 0; i < level.columns.size(); ++i) {
            const PlotColumn& c = level.At(i);
            if (c.firstUs >= timeUs) {
                sample = { c.firstUs, c.first };
                return true;
            }
            if (c.lastUs >= timeUs) {
                sample = { c.lastUs, c.last };
                return true;
            }
        }
    }
    // Only the ring holds values this new.
    if (m_ringSize > 0) {
        sample = RingAt(RingLowerBound(timeUs));
        return true;
    }
    return false;
}

size_t SignalSeries::MemoryBytes() const
{
    size_t bytes = (m_blocks.size() + (m_spare ? 1 : 0)) * kRingBlockValues * sizeof(PlotSample);
    for (const Level& level : m_levels)
        bytes += level.columns.capacity() * sizeof(PlotColumn);
    return bytes;
}
