#pragma once
// The chart of a plot pane and what the mouse does on it: dragging moves the time axis, the wheel
// zooms it around the pointer, a click without a drag places the cursor line. The pane turns
// these into times; the view only reports pixels, and where the pointer rests (for value texts).
#include <QChartView>

class PlotChartView : public QChartView {
    Q_OBJECT
public:
    explicit PlotChartView(QChart* chart, QWidget* parent = nullptr);

Q_SIGNALS:
    void dragged(double dxPixels);
    void zoomed(double factor, double xPixel); // factor < 1: closer in
    void clicked(double xPixel);
    void hovered(QPointF at); // the pointer moved, no button held

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointF m_pressAt;
    QPointF m_lastAt;
    bool m_pressed = false;
    bool m_dragging = false;
};
