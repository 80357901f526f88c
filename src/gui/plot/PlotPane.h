#pragma once
// A plot of decoded signals over time: one chart with one value axis per unit, a curve per plotted
// signal of one or more windows (colour from its name, a step line with its value texts on hover
// for an enumerated signal), a legend whose entries hide and show their curve. Above it the time
// span (last 10 s / 60 s / 10 min / everything since the link started), "暂停", "最新" and
// "导出…" (PNG, or CSV of the values in view); below it the values of every curve at the cursor
// line. Times are the links' wall-clock times, counted in seconds from the earliest link start
// among the windows, so several windows share one axis.
//
// The view follows the newest value until paused, dragged or zoomed (wheel); "最新" or choosing a
// span follows again. A redraw pass (at most ten a second while shown, fewer while a pass takes
// more than 20 ms) takes per curve one column per pixel from its series (see SignalSeries), turns
// them into points (drawn by a CurvesItem over the chart) and repaints.
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

class CurvesItem;
class PlotChartView;
class PlottedSignals;
class QChart;
class QComboBox;
class QGraphicsLineItem;
class QLabel;
class QLineSeries;
class QToolButton;
class QValueAxis;
class SignalSeries;
struct SignalDef;

class PlotPane : public QWidget {
    Q_OBJECT
public:
    enum Span { kLast10s = 0, kLast60s, kLast10min, kSinceStart, kSpanCount };
    static constexpr int kRedrawMs = 100;

    explicit PlotPane(QWidget* parent = nullptr);

    // The windows whose plotted signals are drawn; a label names each window's curves when there
    // is more than one (the label is left out with a single window).
    void AddSource(PlottedSignals* source, const QString& label = QString());

    int CurveCount() const { return int(m_curves.size()); }
    // The chart's series of a curve (legend, axes, shown or hidden), by its name as the legend
    // shows it; nullptr when not drawn. Its points are drawn by the pane: see Points.
    QLineSeries* Line(const QString& name) const;
    // The points drawn for a curve, x in seconds on the time axis; empty when not drawn.
    QList<QPointF> Points(const QString& name) const;
    // What hovering at a point of the chart shows: an enumerated curve within a few pixels of it,
    // with its value's text there ("Gear = 2 (DRIVE)"); empty for none.
    QString HoverText(QPointF at) const;
    QChart* Chart() const { return m_chart; }
    PlotChartView* View() const { return m_view; }
    QComboBox* SpanCombo() const { return m_span; }
    QToolButton* PauseButton() const { return m_pause; }
    QToolButton* FollowButton() const { return m_follow; }
    QToolButton* ExportButton() const { return m_export; }
    QLabel* CursorLine() const { return m_cursorText; }

    void SetSpan(Span span);
    bool Following() const { return m_following && !m_paused; }
    // The time axis now, wall-clock µs since 1970.
    int64_t ViewStartUs() const { return m_t0; }
    int64_t ViewEndUs() const { return m_t1; }
    // Places the cursor line (wall-clock µs).
    void SetCursorTime(int64_t wallUs);

    // One redraw pass now (the timer calls it).
    void Redraw();
    // How long each pass took (ns), since last asked.
    std::vector<int64_t> TakePassTimes();

    bool ExportPng(const QString& path);
    bool ExportCsv(const QString& path) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Curve {
        PlottedSignals* source = nullptr;
        QString key; // the source's name for it: "Message.Signal"
        QString name; // as the legend shows it
        const SignalDef* signal = nullptr;
        const SignalSeries* series = nullptr;
        QLineSeries* line = nullptr;
        QValueAxis* axis = nullptr;
        bool steps = false;
    };
    struct Source {
        PlottedSignals* plots = nullptr;
        QString label;
    };

    void Rebuild();
    void ShowTexts();
    void UpdateTimer();
    void ChooseView();
    int64_t OriginUs() const;
    double PixelToTime(double xPixel) const;
    void OnDragged(double dxPixels);
    void OnZoomed(double factor, double xPixel);
    void OnClicked(double xPixel);
    void StopFollowing();
    void PlaceCursor();
    void AskExport();
    QString ValueText(const Curve& curve, double value) const;

    std::vector<Source> m_sources;
    std::vector<Curve> m_curves;
    QSet<QString> m_hidden; // curves hidden with the legend, by name
    QChart* m_chart = nullptr;
    PlotChartView* m_view = nullptr;
    QValueAxis* m_timeAxis = nullptr;
    std::vector<QValueAxis*> m_valueAxes;
    CurvesItem* m_curvesItem = nullptr;
    QGraphicsLineItem* m_cursorLine = nullptr;
    QComboBox* m_span = nullptr;
    QToolButton* m_pause = nullptr;
    QToolButton* m_follow = nullptr;
    QToolButton* m_export = nullptr;
    QLabel* m_cursorText = nullptr;
    QTimer m_timer;
    bool m_following = true;
    bool m_paused = false;
    int64_t m_t0 = 0;
    int64_t m_t1 = 0;
    int64_t m_cursorUs = -1;
    std::vector<int64_t> m_passNs;
};
