#pragma once
// Decimation for plots: a curve of tens of thousands of values a second is drawn from one column
// per pixel, each keeping the first, smallest, largest and last value that fell into it. Every
// value falls into exactly one column, so a spike of a single frame still reaches the screen and
// no value is drawn twice; a pixel column costs at most four points whatever the rate.
#include <QList>
#include <QPointF>
#include <cstdint>
#include <span>
#include <vector>

// One value of a curve at a time of its connection's link clock (µs).
struct PlotSample {
    int64_t timeUs = 0;
    double value = 0;
};

// What fell into one column: its start on the time axis, the times of its first and last value,
// and the four values.
struct PlotColumn {
    int64_t startUs = 0;
    int64_t firstUs = 0;
    int64_t lastUs = 0;
    double first = 0;
    double minimum = 0;
    double maximum = 0;
    double last = 0;
    uint64_t count = 0;

    static PlotColumn Of(int64_t startUs, const PlotSample& s)
    {
        return { startUs, s.timeUs, s.timeUs, s.value, s.value, s.value, s.value, 1 };
    }
    // Adds a value that came after every value already in the column.
    void Add(const PlotSample& s)
    {
        lastUs = s.timeUs;
        last = s.value;
        if (s.value < minimum)
            minimum = s.value;
        if (s.value > maximum)
            maximum = s.value;
        ++count;
    }
    // Adds a column whose values all came after this one's.
    void Merge(const PlotColumn& later)
    {
        lastUs = later.lastUs;
        last = later.last;
        if (later.minimum < minimum)
            minimum = later.minimum;
        if (later.maximum > maximum)
            maximum = later.maximum;
        count += later.count;
    }
};

// The columns of [t0Us, t1Us) cut into `columns` equal parts, from samples in time order; only
// columns that received a value are returned, in order. A sample at or after t1Us, or before
// t0Us, is left out.
std::vector<PlotColumn> DecimateSamples(std::span<const PlotSample> samples, int64_t t0Us, int64_t t1Us, int columns);

// The same from coarser columns already made (a column goes whole into the pixel column its start
// lies in, the first pixel column for one that began before t0Us): used when a curve holds more
// values than are worth reading for one redraw.
std::vector<PlotColumn> RebinColumns(std::span<const PlotColumn> source, int64_t t0Us, int64_t t1Us, int columns);

// The points that draw the columns, x in seconds: (time + offsetUs) / 1e6.
//  - a line: a column of one value is that point; otherwise its first value, its extremes in the
//    order that reaches the last value without crossing back (smallest first when the column
//    ends higher than it started; an extreme equal to the first or last value is that point)
//    and its last value;
//  - steps (enumerated signals): a value holds until the next one, so each column starts with a
//    horizontal line at the previous column's last value, rises or falls to its first value,
//    holds it and, at its last value's time, passes its extremes and ends at its last value.
// Points that repeat the one before are left out.
QList<QPointF> PlotPoints(std::span<const PlotColumn> columns, bool steps, int64_t offsetUs);
