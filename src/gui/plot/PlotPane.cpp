/*
 * Plots the signals of one or more sources over a shared time axis, with one value axis per unit,
 * a cursor and exports. Rebuild recreates curves and axes when a source changes; Redraw, run by a
 * timer and by the controls, picks the time window, fetches each curve's points and sets the axis
 * ranges. m_curves and the curves in m_curvesItem are filled in step and share their indexes.
 * m_t0, m_t1 and m_cursorUs are absolute microseconds, while the time axis shows seconds since
 * OriginUs.
 */
#include "plot/PlotPane.h"

#include <QChart>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSaveFile>
#include <QToolButton>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/InterfaceLanguage.h"
#include "app/MessageBox.h"
#include "channel/CConnection.h"
#include "plot/CurveColors.h"
#include "plot/CurvesItem.h"
#include "plot/PlotChartView.h"
#include "signals/PlotCsv.h"
#include "signals/PlottedSignals.h"
#include "signals/SignalSeries.h"
#include "signals/SignalText.h"

namespace {

// Only marked for translation here; ShowTexts calls tr on them, so they follow a change of
// language.
const char* const kSpanTexts[PlotPane::kSpanCount] = {
    QT_TRANSLATE_NOOP("PlotPane", "最近 10 秒"),
    QT_TRANSLATE_NOOP("PlotPane", "最近 60 秒"),
    QT_TRANSLATE_NOOP("PlotPane", "最近 10 分钟"),
    QT_TRANSLATE_NOOP("PlotPane", "链路启动以来"),
};
// In the order of kSpanTexts, because the combo box index picks from both. 0 stands for everything
// since the origin.
constexpr int64_t kSpanUs[PlotPane::kSpanCount] = { 10'000'000, 60'000'000, 600'000'000, 0 };
// Limits m_passNs while nobody calls TakePassTimes; once it is full, new times are dropped.
constexpr size_t kMaxPassTimes = 100'000;

// The round step (1, 2 or 5 × a power of ten) nearest above `raw`.
double RoundStep(double raw)
{
    // Zero, negative, infinite and NaN input gives 1, so the result can be divided by.
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    // For 7.5 the power is 1 and the ratio 7.5, which gives 10; for 0.3 the power is 0.1 and the
    // ratio 3, which gives 0.5.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    return raw / power <= 1 ? power : raw / power <= 2 ? 2 * power : raw / power <= 5 ? 5 * power : 10 * power;
}

QString Text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

PlotPane::PlotPane(QWidget* parent)
    : QWidget(parent)
{
    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_timeAxis = new QValueAxis(m_chart);
    // Dynamic ticks are counted from the anchor in steps of the interval, so they stay on the same
    // times while the window moves.
    m_timeAxis->setTickType(QValueAxis::TicksDynamic);
    m_timeAxis->setTickAnchor(0);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_view = new PlotChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("PlotChart"));
    m_view->setMinimumHeight(160);
    m_curvesItem = new CurvesItem(m_chart);
    // The plot area can change without a resize of the pane, for instance when axis labels need
    // more room, so the item follows the chart's own signal.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { m_curvesItem->PlotAreaChanged(); });
    m_cursorLine = new QGraphicsLineItem(m_chart);
    m_cursorLine->setPen(QPen(QColor(0x60, 0x60, 0x60), 1, Qt::DashLine));
    m_cursorLine->setZValue(100);
    m_cursorLine->hide();

    m_span = new QComboBox(this);
    // The entries start empty to fix their number; ShowTexts fills in the words.
    for (int s = 0; s < kSpanCount; ++s)
        m_span->addItem(QString());
    m_pause = new QToolButton(this);
    m_pause->setCheckable(true);
    m_follow = new QToolButton(this);
    m_export = new QToolButton(this);
    m_cursorText = new QLabel(this);
    m_cursorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_cursorText->setWordWrap(true);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 6, 0);
    bar->addWidget(m_span);
    bar->addWidget(m_pause);
    bar->addWidget(m_follow);
    bar->addStretch(1);
    bar->addWidget(m_export);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_cursorText);

    m_timer.setInterval(kRedrawMs);
    connect(&m_timer, &QTimer::timeout, this, &PlotPane::Redraw);
    // activated is emitted for a user's choice only, so setCurrentIndex in SetSpan does not lead
    // back here.
    connect(m_span, &QComboBox::activated, this, [this](int index) { SetSpan(Span(index)); });
    // Runs for setChecked as well as for clicks. Ending a pause returns to the newest values even
    // if the view was dragged meanwhile.
    connect(m_pause, &QToolButton::toggled, this, [this](bool on) {
        m_paused = on;
        if (!on)
            m_following = true;
        m_follow->setEnabled(!Following());
    });
    // When the pause was not on, setChecked(false) emits nothing, so the flag and the button state
    // are set here too.
    connect(m_follow, &QToolButton::clicked, this, [this] {
        m_following = true;
        m_pause->setChecked(false);
        m_follow->setEnabled(false);
        Redraw();
    });
    connect(m_export, &QToolButton::clicked, this, &PlotPane::AskExport);
    connect(m_view, &PlotChartView::dragged, this, &PlotPane::OnDragged);
    connect(m_view, &PlotChartView::zoomed, this, &PlotPane::OnZoomed);
    connect(m_view, &PlotChartView::clicked, this, &PlotPane::OnClicked);
    connect(m_view, &PlotChartView::hovered, this, [this](QPointF at) {
        const QString text = HoverText(at);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(m_view->mapToGlobal(at.toPoint()), text, m_view);
    });
    connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, this, &PlotPane::ShowTexts);
    m_follow->setEnabled(false);
    ShowTexts();
}

void PlotPane::ShowTexts()
{
    for (int s = 0; s < kSpanCount; ++s)
        m_span->setItemText(s, tr(kSpanTexts[s]));
    m_pause->setText(tr("暂停"));
    m_pause->setToolTip(tr("停在当前时间段；数值照常记录"));
    m_follow->setText(tr("最新"));
    m_follow->setToolTip(tr("拖动或缩放后回到最新的值"));
    m_export->setText(tr("导出…"));
    m_export->setToolTip(tr("把曲线存为 PNG 图片，或把所示时间段的数值存为 CSV"));
    m_view->setToolTip(tr("拖动：移动时间轴；滚轮：缩放；单击：放置光标；单击图例：隐藏或显示曲线"));
    // With several sources the zero of the axis is the earliest start among them, so the title
    // names that clock time. Rebuild calls this method because the number of sources may have
    // changed.
    if (m_sources.size() > 1) {
        m_timeAxis->setTitleText(tr("时间 (s，自 %1 起)")
                .arg(QDateTime::fromMSecsSinceEpoch(OriginUs() / 1000).toString(QStringLiteral("HH:mm:ss"))));
    } else {
        m_timeAxis->setTitleText(tr("链路启动以来的时间 (s)"));
    }
    // Other axes already carry their unit as title, which needs no translation.
    for (QValueAxis* axis : m_valueAxes)
        if (axis->property("unit").toString().isEmpty())
            axis->setTitleText(tr("无单位"));
    PlaceCursor();
}

void PlotPane::AddSource(PlottedSignals* source, const QString& label)
{
    m_sources.push_back({ source, label });
    connect(source, &PlottedSignals::changed, this, &PlotPane::Rebuild);
    // When destroyed is emitted the source is no longer a PlottedSignals, so its pointer is only
    // compared. The entry goes before Rebuild, which calls into the remaining sources.
    connect(source, &QObject::destroyed, this, [this, source] {
        std::erase_if(m_sources, [source](const Source& s) { return s.plots == source; });
        Rebuild();
    });
    Rebuild();
}

QLineSeries* PlotPane::Line(const QString& name) const
{
    for (const Curve& c : m_curves)
        if (c.name == name)
            return c.line;
    return nullptr;
}

// Takes the displayed name, which starts with the source's label when there are several sources.
QList<QPointF> PlotPane::Points(const QString& name) const
{
    for (size_t i = 0; i < m_curves.size(); ++i)
        if (m_curves[i].name == name)
            return m_curvesItem->Points(i);
    return {};
}

void PlotPane::Rebuild()
{
    // The item points to the series and axes deleted next, so it has to forget them first.
    m_curvesItem->Clear();
    m_chart->removeAllSeries();
    for (QValueAxis* axis : m_valueAxes) {
        // removeAxis hands ownership back, hence the delete; removeAllSeries deletes its series
        // itself.
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_valueAxes.clear();
    m_curves.clear();
    const bool labelled = m_sources.size() > 1;
    QList<QColor> colours;
    for (const Source& source : m_sources) {
        for (const PlottedSignals::Curve& c : source.plots->Curves()) {
            if (!c.series)
                continue; // no loaded database knows it
            Curve curve;
            curve.source = source.plots;
            curve.key = c.name;
            curve.name = labelled && !source.label.isEmpty() ? source.label + QStringLiteral(": ") + c.name : c.name;
            curve.signal = c.signal;
            curve.series = c.series;
            // A signal whose values have names is drawn in steps, and HoverText answers for such
            // curves only.
            curve.steps = !c.signal->valueTexts.empty();
            const QString unit = Text(c.signal->unit);
            // Curves of the same unit share an axis, across sources too. The unit is kept as a
            // property because the title of the axis without one is a translated word.
            auto axis = std::find_if(m_valueAxes.begin(), m_valueAxes.end(),
                [&](QValueAxis* a) { return a->property("unit").toString() == unit; });
            if (axis == m_valueAxes.end()) {
                auto* fresh = new QValueAxis;
                fresh->setProperty("unit", unit);
                fresh->setTitleText(unit);
                fresh->setLabelFormat(QStringLiteral("%g"));
                fresh->setTickType(QValueAxis::TicksDynamic);
                fresh->setTickAnchor(0);
                // Axes alternate sides: the first goes left, the second right, the third left
                // again.
                m_chart->addAxis(fresh, m_valueAxes.size() % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
                m_valueAxes.push_back(fresh);
                axis = m_valueAxes.end() - 1;
            }
            curve.axis = *axis;
            curve.line = new QLineSeries;
            curve.line->setName(curve.name);
            // The colours handed out so far are passed along, so curves differ until the palette
            // runs out.
            QPen pen(CurveColor(curve.name, colours));
            colours << pen.color();
            pen.setCosmetic(true); // drawn as thin lines, not stroked as shapes: a redraw is several times faster
            curve.line->setPen(pen);
            m_chart->addSeries(curve.line);
            curve.line->attachAxis(m_timeAxis);
            curve.line->attachAxis(curve.axis);
            // m_hidden is keyed by displayed name and outlives the series, so a curve hidden in
            // the legend stays hidden after a rebuild.
            curve.line->setVisible(!m_hidden.contains(curve.name));
            m_curvesItem->Add(curve.line, m_timeAxis, curve.axis);
            m_curves.push_back(curve);
        }
    }
    // The legend hides and shows a curve; a hidden curve's entry stays, dimmed.
    for (const Curve& curve : m_curves) {
        for (QLegendMarker* marker : m_chart->legend()->markers(curve.line)) {
            // Copied for the lambdas, which outlive this loop's reference into m_curves.
            QLineSeries* line = curve.line;
            const QString name = curve.name;
            auto dim = [marker, line] {
                QColor c = marker->labelBrush().color();
                c.setAlphaF(line->isVisible() ? 1.0 : 0.4);
                marker->setLabelBrush(c);
            };
            dim();
            connect(marker, &QLegendMarker::clicked, this, [this, line, name, dim] {
                line->setVisible(!line->isVisible());
                if (line->isVisible())
                    m_hidden.remove(name);
                else
                    m_hidden.insert(name);
                dim();
                // The item reads visibility from the series while painting, so it has to be told
                // to paint again. The value axis adapts at the next Redraw.
                m_curvesItem->update();
            });
        }
    }
    ShowTexts();
    UpdateTimer();
    Redraw();
}

void PlotPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateTimer();
}

void PlotPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    UpdateTimer();
}

void PlotPane::UpdateTimer()
{
    // No redraws while the pane is hidden or has no curves. A running timer is left alone, since
    // start would begin its interval anew.
    const bool run = isVisible() && !m_curves.empty();
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}

void PlotPane::SetSpan(Span span)
{
    m_span->setCurrentIndex(span);
    // Choosing a span also ends a pause or a dragged view, so that Redraw computes a new window.
    m_following = true;
    m_pause->setChecked(false);
    m_follow->setEnabled(false);
    Redraw();
}

int64_t PlotPane::OriginUs() const
{
    // The earliest start of all sources, or 0 when there are none.
    int64_t origin = INT64_MAX;
    for (const Source& s : m_sources)
        origin = std::min(origin, s.plots->Connection().Clock().WallStartUs());
    return origin == INT64_MAX ? 0 : origin;
}

void PlotPane::ChooseView()
{
    // Otherwise the window stays where a pause, drag or zoom left it.
    if (!Following())
        return;
    const int64_t origin = OriginUs();
    int64_t newest = origin;
    for (const Curve& c : m_curves)
        if (!c.series->Empty())
            newest = std::max(newest, c.series->LastTimeUs());
    // With origin 0 and the 10 s span, a newest value at 4 s shows 0 to 10 s; one at 25 s shows 15
    // to 25 s, both ends a microsecond later.
    const int64_t span = kSpanUs[m_span->currentIndex()];
    if (span == 0) {
        m_t0 = origin;
        // At least one second, so the window has a width before the first value arrives.
        m_t1 = std::max(newest, origin + 1'000'000);
    } else {
        // The newest value at the right edge (it counts: the span ends just after it).
        m_t1 = std::max(newest + 1, origin + span);
        m_t0 = m_t1 - span;
    }
}

void PlotPane::Redraw()
{
    QElapsedTimer pass;
    pass.start();
    ChooseView();
    const int64_t origin = OriginUs();
    // One column per pixel of width, and at least 50 while the chart has no real size.
    const int columns = std::max(50, int(m_chart->plotArea().width()));
    struct Range {
        // Starts inverted, so the first number replaces both ends; a range still inverted
        // afterwards had no values.
        double low = INFINITY;
        double high = -INFINITY;
    };
    std::vector<Range> ranges(m_valueAxes.size());
    for (size_t i = 0; i < m_curves.size(); ++i) {
        const Curve& c = m_curves[i];
        std::vector<PlotColumn> cols = c.series->Columns(m_t0, m_t1, columns);
        // The values just outside the view too, so the curve runs on to both edges (clipped there)
        // instead of starting at the first value inside.
        PlotSample outside;
        if (c.series->Before(m_t0, outside))
            cols.insert(cols.begin(), PlotColumn::Of(outside.timeUs, outside));
        if (c.series->AtOrAfter(m_t1, outside))
            cols.push_back(PlotColumn::Of(outside.timeUs, outside));
        m_curvesItem->SetPoints(i, PlotPoints(cols, c.steps, -origin));
        // Hidden curves have their points set as well, so the legend can show them at once, but
        // they do not stretch the axis.
        if (!c.line->isVisible())
            continue;
        Range& r = ranges[size_t(std::find(m_valueAxes.begin(), m_valueAxes.end(), c.axis) - m_valueAxes.begin())];
        for (const PlotColumn& col : cols) {
            // A NaN (a float signal may carry one) does not stretch the axis.
            if (col.minimum < r.low)
                r.low = col.minimum;
            if (col.maximum > r.high)
                r.high = col.maximum;
        }
    }
    const double seconds = double(m_t1 - m_t0) / 1e6;
    m_timeAxis->setRange(double(m_t0 - origin) / 1e6, double(m_t1 - origin) / 1e6);
    // Ticks on round times, about eight of them.
    const double step = RoundStep(seconds / 8);
    m_timeAxis->setTickInterval(step);
    m_timeAxis->setLabelFormat(step >= 1 ? QStringLiteral("%.0f") : step >= 0.1 ? QStringLiteral("%.1f") : QStringLiteral("%.3f"));
    for (size_t a = 0; a < m_valueAxes.size(); ++a) {
        Range r = ranges[a];
        if (!(r.low <= r.high))
            r = { 0, 1 };
        // A flat curve would give a range without width, which CurvesItem does not draw, so it
        // gets 5 percent of its value but at least 1.
        const double margin = r.high > r.low ? (r.high - r.low) * 0.05 : std::max(1.0, std::abs(r.high) * 0.05);
        // Widened to round numbers with round ticks (QValueAxis::applyNiceNumbers does it too,
        // but sets the range a second time, and every series lays out its points again).
        const double tick = RoundStep((r.high - r.low + 2 * margin) / 5);
        m_valueAxes[a]->setTickInterval(tick);
        // Values from 0 to 100 have a margin of 5 and 110 / 5 = 22 as raw step, so the tick is 50
        // and the axis runs from -50 to 150.
        m_valueAxes[a]->setRange(std::floor((r.low - margin) / tick) * tick, std::ceil((r.high + margin) / tick) * tick);
    }
    PlaceCursor();
    // repaint draws before it returns, where update would only queue it, so the measured time
    // includes the painting.
    if (isVisible())
        m_view->viewport()->repaint();
    // A pass of 60 ms sets the interval to 300 ms, unless kRedrawMs is longer.
    const qint64 passNs = pass.nsecsElapsed();
    if (m_passNs.size() < kMaxPassTimes)
        m_passNs.push_back(passNs);
    // A pass that took long (a busy machine, many points) spaces the next ones out, so the plot
    // never takes more than about a fifth of the thread that also receives the frames.
    m_timer.setInterval(std::max<int>(kRedrawMs, int(passNs / 1'000'000 * 5)));
}

// Hands over the recorded times and leaves the list empty, so recording goes on from there.
std::vector<int64_t> PlotPane::TakePassTimes()
{
    std::vector<int64_t> taken;
    taken.swap(m_passNs);
    return taken;
}

double PlotPane::PixelToTime(double xPixel) const
{
    const QRectF area = m_chart->plotArea();
    // With the area starting at 50 and 500 wide, pixel 300 is 0.5, the middle of the window.
    // Pixels outside the area give times outside the window; an area without width gives m_t0.
    const double at = area.width() > 0 ? (xPixel - area.left()) / area.width() : 0;
    return double(m_t0) + at * double(m_t1 - m_t0);
}

void PlotPane::StopFollowing()
{
    m_following = false;
    m_follow->setEnabled(true);
}

void PlotPane::OnDragged(double dxPixels)
{
    const double width = m_chart->plotArea().width();
    if (width <= 0)
        return;
    StopFollowing();
    // Dragging right moves the window to earlier times, so the curve goes with the pointer: 50 of
    // 500 pixels in a 10 s window is one second back.
    const auto shift = int64_t(-dxPixels / width * double(m_t1 - m_t0));
    m_t0 += shift;
    m_t1 += shift;
    Redraw();
}

void PlotPane::OnZoomed(double factor, double xPixel)
{
    StopFollowing();
    // Read before m_t0 and m_t1 change, since the conversion depends on them.
    const double at = PixelToTime(xPixel);
    const double span = std::max(1000.0, double(m_t1 - m_t0) * factor); // no closer than 1 ms
    const double left = (at - double(m_t0)) / double(m_t1 - m_t0);
    // Keeps the time under the pointer in place: from 0 to 10 s with the pointer at 4 s and factor
    // 0.8, the span is 8 s, left is 0.4 and the window becomes 0.8 to 8.8 s.
    m_t0 = int64_t(at - left * span);
    m_t1 = m_t0 + int64_t(span);
    Redraw();
}

QString PlotPane::HoverText(QPointF at) const
{
    const QRectF area = m_chart->plotArea();
    if (!area.contains(at))
        return {};
    const int64_t time = int64_t(PixelToTime(at.x()));
    const Curve* nearest = nullptr;
    double nearestValue = 0;
    // The starting value is the reach. On a tie the later curve wins, which is the one painted on
    // top.
    double nearestDistance = 5; // pixels
    for (const Curve& c : m_curves) {
        double value = 0;
        if (!c.steps || !c.line->isVisible() || !c.series->ValueAt(time, value))
            continue;
        // Only the height of the mapped point is used, so any time on the axis would do for x.
        const double distance = std::abs(m_chart->mapToPosition(QPointF(m_timeAxis->min(), value), c.line).y() - at.y());
        if (distance <= nearestDistance) {
            nearest = &c;
            nearestValue = value;
            nearestDistance = distance;
        }
    }
    return nearest ? nearest->name + QStringLiteral(" = ") + ValueText(*nearest, nearestValue) : QString();
}

void PlotPane::OnClicked(double xPixel)
{
    SetCursorTime(int64_t(PixelToTime(xPixel)));
}

void PlotPane::SetCursorTime(int64_t wallUs)
{
    // An absolute time, so the cursor stays with the data when the window moves. PlaceCursor takes
    // a negative one as no cursor.
    m_cursorUs = wallUs;
    PlaceCursor();
}

QString PlotPane::ValueText(const Curve& curve, double value) const
{
    const SignalDef& s = *curve.signal;
    QString text = Text(PhysicalValueText(s, value));
    if (!s.unit.empty())
        text += u' ' + Text(s.unit);
    if (s.factor != 0) {
        // Undoes the scaling to find the name of the raw value: with factor 0.1 and offset -40,
        // -37.5 gives 25. Rounding absorbs the error of the division.
        if (const std::string* t = s.TextOf(std::llround((value - s.offset) / s.factor)))
            text += QStringLiteral(" (") + Text(*t) + u')';
    }
    return text;
}

void PlotPane::PlaceCursor()
{
    if (m_cursorUs < 0 || m_curves.empty()) {
        m_cursorLine->hide();
        m_cursorText->clear();
        return;
    }
    const QRectF area = m_chart->plotArea();
    if (m_cursorUs >= m_t0 && m_cursorUs <= m_t1 && m_t1 > m_t0) {
        const double x = area.left() + double(m_cursorUs - m_t0) / double(m_t1 - m_t0) * area.width();
        m_cursorLine->setLine(x, area.top(), x, area.bottom());
        m_cursorLine->show();
    } else {
        // Outside the window only the line disappears; the values at the cursor time are still
        // listed below.
        m_cursorLine->hide();
    }
    QStringList parts;
    for (const Curve& c : m_curves) {
        double value = 0;
        parts << c.name + QStringLiteral(" = ") + (c.series->ValueAt(m_cursorUs, value) ? ValueText(c, value) : QStringLiteral("—"));
    }
    m_cursorText->setText(tr("光标 %1 s：%2")
            .arg(QString::number(double(m_cursorUs - OriginUs()) / 1e6, 'f', 6), parts.join(tr("；"))));
}

bool PlotPane::ExportPng(const QString& path)
{
    // A picture of the view as it stands, with legend and cursor line but without the cursor text,
    // which is a separate label.
    return m_view->grab().save(path, "PNG");
}

bool PlotPane::ExportCsv(const QString& path) const
{
    std::vector<PlotCsvCurve> curves;
    // Exports the samples of the shown window, not the columns drawn, and includes curves hidden
    // in the legend.
    for (const Curve& c : m_curves)
        curves.push_back({ c.name.toStdString(), c.signal, c.series->Samples(m_t0, m_t1) });
    const std::string csv = PlotCsv(curves);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an existing
    // file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(csv.data(), qint64(csv.size())) == qint64(csv.size())
        && file.commit();
}

void PlotPane::AskExport()
{
    const QString png = tr("PNG 图片 (*.png)");
    const QString csv = tr("CSV 文件 (*.csv)");
    QString filter = png;
    QString path = MessageBox::getSaveFileName(this, tr("导出曲线"), QString(), png + QStringLiteral(";;") + csv, &filter);
    if (path.isEmpty())
        return;
    // A typed .csv or .png decides; otherwise the chosen filter does. "a.csv" under the PNG filter
    // is written as CSV, and "a" under the CSV filter becomes "a.csv".
    const bool asCsv = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
        || (filter == csv && !path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive));
    if (QFileInfo(path).suffix().isEmpty())
        path += asCsv ? QStringLiteral(".csv") : QStringLiteral(".png");
    if (!(asCsv ? ExportCsv(path) : ExportPng(path)))
        MessageBox::warning(this, tr("无法写入文件 %1").arg(path));
}
