/*
 * Draws stored point lists as polylines, scaled from the axis ranges at the time of painting.
 * Curves are numbered by the order of Add since the last Clear, and SetPoints needs such a number.
 * The item keeps bare pointers to series and axes, so Clear has to run before those are deleted.
 */
#include "plot/CurvesItem.h"

#include <QChart>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

CurvesItem::CurvesItem(QChart* chart)
    : QGraphicsItem(chart)
    , m_chart(chart)
    , m_area(chart->plotArea())
{
    setZValue(50); // over the chart's own series and grid, under the cursor line
}

void CurvesItem::Clear()
{
    m_curves.clear();
    update();
}

void CurvesItem::Add(const QLineSeries* line, const QValueAxis* timeAxis, const QValueAxis* valueAxis)
{
    m_curves.push_back({ line, timeAxis, valueAxis, {} });
}

void CurvesItem::SetPoints(size_t index, QList<QPointF> points)
{
    m_curves[index].points = std::move(points);
    update();
}

void CurvesItem::PlotAreaChanged()
{
    // Has to come before m_area changes, while boundingRect still gives the old rectangle the
    // scene knows.
    prepareGeometryChange();
    m_area = m_chart->plotArea();
}

QRectF CurvesItem::boundingRect() const
{
    return m_area;
}

void CurvesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF area = m_chart->plotArea();
    if (area.isEmpty())
        return;
    painter->save();
    painter->setClipRect(area);
    for (const Curve& c : m_curves) {
        if (!c.line->isVisible() || c.points.isEmpty())
            continue;
        const double xSpan = c.timeAxis->max() - c.timeAxis->min();
        const double ySpan = c.valueAxis->max() - c.valueAxis->min();
        // Written as a negation so that a NaN span is skipped along with an empty one.
        if (!(xSpan > 0) || !(ySpan > 0))
            continue;
        const double xScale = area.width() / xSpan;
        const double yScale = area.height() / ySpan;
        const double x0 = c.timeAxis->min();
        const double y0 = c.valueAxis->min();
        m_pixels.resize(c.points.size());
        QPointF* out = m_pixels.data();
        // Pixel rows grow downwards, so values are subtracted from the bottom: on an axis from 0
        // to 10 over 200 pixels, 3 lies 60 above it.
        for (const QPointF& p : c.points)
            *out++ = QPointF(area.left() + (p.x() - x0) * xScale, area.bottom() - (p.y() - y0) * yScale);
        painter->setPen(c.line->pen());
        if (m_pixels.size() == 1)
            painter->drawPoint(m_pixels.front());
        else
            painter->drawPolyline(m_pixels);
    }
    painter->restore();
}
