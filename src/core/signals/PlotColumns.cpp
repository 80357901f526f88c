#include "signals/PlotColumns.h"

namespace {

int ColumnOf(int64_t timeUs, int64_t t0Us, int64_t spanUs, int columns)
{
    if (timeUs <= t0Us)
        return 0;
    // Column c starts at t0 + floor(span·c / columns); the largest c whose start is at or before
    // the time. Spans of days times thousands of columns stay far below 2^63.
    const int64_t c = ((timeUs - t0Us + 1) * columns - 1) / spanUs;
    return c >= columns ? columns - 1 : int(c);
}

void AddPoint(QList<QPointF>& points, int64_t timeUs, double value, int64_t offsetUs)
{
    const QPointF p(double(timeUs + offsetUs) / 1e6, value);
    if (points.isEmpty() || points.constLast() != p)
        points.append(p);
}

} // namespace

std::vector<PlotColumn> DecimateSamples(std::span<const PlotSample> samples, int64_t t0Us, int64_t t1Us, int columns)
{
    std::vector<PlotColumn> out;
    if (columns <= 0 || t1Us <= t0Us)
        return out;
    const int64_t span = t1Us - t0Us;
    int current = -1;
    for (const PlotSample& s : samples) {
        if (s.timeUs < t0Us || s.timeUs >= t1Us)
            continue;
        const int c = ColumnOf(s.timeUs, t0Us, span, columns);
        if (c == current) {
            out.back().Add(s);
        } else {
            out.push_back(PlotColumn::Of(t0Us + span * c / columns, s));
            current = c;
        }
    }
    return out;
}

std::vector<PlotColumn> RebinColumns(std::span<const PlotColumn> source, int64_t t0Us, int64_t t1Us, int columns)
{
    std::vector<PlotColumn> out;
    if (columns <= 0 || t1Us <= t0Us)
        return out;
    const int64_t span = t1Us - t0Us;
    int current = -1;
    for (const PlotColumn& s : source) {
        if (s.lastUs < t0Us || s.startUs >= t1Us)
            continue;
        const int c = ColumnOf(s.startUs, t0Us, span, columns);
        if (c == current) {
            out.back().Merge(s);
        } else {
            PlotColumn column = s;
            column.startUs = t0Us + span * c / columns;
            out.push_back(column);
            current = c;
        }
    }
    return out;
}

QList<QPointF> PlotPoints(std::span<const PlotColumn> columns, bool steps, int64_t offsetUs)
{
    QList<QPointF> points;
    points.reserve(qsizetype(columns.size() * (steps ? 6 : 4)));
    const PlotColumn* previous = nullptr;
    for (const PlotColumn& c : columns) {
        const bool rising = c.last >= c.first;
        const double lowFirst = rising ? c.minimum : c.maximum;
        const double highFirst = rising ? c.maximum : c.minimum;
        if (steps) {
            if (previous)
                AddPoint(points, c.firstUs, previous->last, offsetUs);
            AddPoint(points, c.firstUs, c.first, offsetUs);
            if (c.count > 1) {
                AddPoint(points, c.lastUs, c.first, offsetUs);
                AddPoint(points, c.lastUs, lowFirst, offsetUs);
                AddPoint(points, c.lastUs, highFirst, offsetUs);
                AddPoint(points, c.lastUs, c.last, offsetUs);
            }
        } else {
            AddPoint(points, c.firstUs, c.first, offsetUs);
            if (c.count > 1) {
                // The extremes are drawn halfway: where in the column they came is not kept. An
                // extreme that is the first or the last value already is not drawn again, so a
                // column that only rises or falls costs two points, a flat one one.
                const int64_t mid = c.firstUs + (c.lastUs - c.firstUs) / 2;
                if (lowFirst != c.first)
                    AddPoint(points, mid, lowFirst, offsetUs);
                if (highFirst != c.last)
                    AddPoint(points, mid, highFirst, offsetUs);
                AddPoint(points, c.lastUs, c.last, offsetUs);
            }
        }
        previous = &c;
    }
    return points;
}
