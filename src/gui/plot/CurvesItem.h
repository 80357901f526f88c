#pragma once
// The curves of a plot pane, drawn over the chart's plot area as plain polylines. The chart keeps
// a QLineSeries per curve, without points, for its legend, its axes and whether it is shown; this
// item draws the points with that series' pen, mapped through the time axis and the curve's value
// axis when it paints (so a resize or a new range never shows stale pixels).
//
// Why not the series themselves: a QLineSeries lays out every point again and builds a stroked
// outline of the whole line (for mouse hits) each time its points or any axis range change, which
// at thousands of points per curve and ten redraws a second was most of a redraw's time.
#include <QGraphicsItem>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <vector>

class QChart;
class QLineSeries;
class QValueAxis;

class CurvesItem : public QGraphicsItem {
public:
    explicit CurvesItem(QChart* chart);

    // Forgets every curve.
    void Clear();
    // A curve drawn with line's pen while line is visible, x on timeAxis, y on valueAxis.
    void Add(const QLineSeries* line, const QValueAxis* timeAxis, const QValueAxis* valueAxis);
    // The points of curve `index` (in the order Add was called), x and y in axis units.
    void SetPoints(size_t index, QList<QPointF> points);
    const QList<QPointF>& Points(size_t index) const { return m_curves[index].points; }
    // The chart's plot area moved or was resized.
    void PlotAreaChanged();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    struct Curve {
        const QLineSeries* line = nullptr;
        const QValueAxis* timeAxis = nullptr;
        const QValueAxis* valueAxis = nullptr;
        QList<QPointF> points;
    };
    QChart* m_chart;
    QRectF m_area;
    std::vector<Curve> m_curves;
    QPolygonF m_pixels; // reused by every paint
};
