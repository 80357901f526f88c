/*
 * Turns the left button and the wheel into signals measured in pixels. A press only records its
 * place; moves make it a drag once they go far enough, and the release reports a click if they
 * never did.
 */
#include "plot/PlotChartView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

PlotChartView::PlotChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent)
{
    setRenderHint(QPainter::Antialiasing, false); // thousands of points, redrawn ten times a second
    setMouseTracking(true); // hovering shows the value texts of steps
}

void PlotChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragging = false;
        m_pressAt = m_lastAt = event->position();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void PlotChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed) {
        // Only sideways movement counts, so a purely vertical one still ends as a click.
        if (!m_dragging && std::abs(event->position().x() - m_pressAt.x()) >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            // The first report covers the whole way since the press: with a threshold of 10, a
            // press at 100 and moves to 112 and 115 report 12 and 3.
            Q_EMIT dragged(event->position().x() - m_lastAt.x());
            m_lastAt = event->position();
        }
        event->accept();
        return;
    }
    Q_EMIT hovered(event->position());
    QChartView::mouseMoveEvent(event);
}

void PlotChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (!m_dragging)
            Q_EMIT clicked(event->position().x());
        m_dragging = false;
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void PlotChartView::wheelEvent(QWheelEvent* event)
{
    // A notch is 120 units; smaller turns give 0 steps.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    // Two notches forward give 0.64, one back gives 1.25.
    Q_EMIT zoomed(std::pow(0.8, steps), event->position().x());
    event->accept();
}
