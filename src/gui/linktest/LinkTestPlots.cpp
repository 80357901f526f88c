#include "linktest/LinkTestPlots.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/InterfaceLanguage.h"

namespace {

QChart* NewChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation); // redrawn every second: animation only blurs
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChartView* NewView(QChart* chart, QWidget* parent)
{
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 220);
    return view;
}

// A latency in milliseconds with three significant digits: 0.0421, 1.25, 310.
QString Milliseconds(int64_t us)
{
    return QString::number(double(us) / 1000.0, 'g', 3);
}

// A count axis from 0 to a little above the largest value, with about four round steps
// (1, 2, 2.5 or 5 times a power of ten), so the labels are round numbers and the bars fill it.
void FitCountAxis(QValueAxis* axis, double largest)
{
    double step = 1;
    if (largest > 4) {
        const double rough = largest / 4;
        const double power = std::pow(10.0, std::floor(std::log10(rough)));
        for (double m : { 1.0, 2.0, 2.5, 5.0, 10.0 }) {
            step = m * power;
            if (step >= rough)
                break;
        }
    }
    const double top = std::max(1.0, std::ceil(largest * 1.05 / step)) * step;
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setRange(0, top);
}

// Whole seconds between the time axis' ticks, so every label is a second that exists.
double SecondsBetweenTicks(int lastSecond)
{
    for (int step : { 1, 2, 5, 10, 20, 30, 60, 120, 300, 600 }) {
        if (lastSecond <= step * 10)
            return step;
    }
    return 3600;
}

} // namespace

LinkTestPlots::LinkTestPlots(QWidget* parent)
    : QWidget(parent)
{
    QChart* latency = NewChart(QString());
    m_bars = new QBarSeries(latency);
    latency->addSeries(m_bars);
    latency->legend()->hide();
    m_latencyAxis = new QBarCategoryAxis(latency);
    // Upright labels need only a line's height of each bar's width, so ten of them fit a narrow
    // plot whole (the chart elides a label that is wider than its bar).
    m_latencyAxis->setLabelsAngle(-90);
    m_countAxis = new QValueAxis(latency);
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    latency->addAxis(m_latencyAxis, Qt::AlignBottom);
    latency->addAxis(m_countAxis, Qt::AlignLeft);
    m_bars->attachAxis(m_latencyAxis);
    m_bars->attachAxis(m_countAxis);

    QChart* rate = NewChart(QString());
    m_sent = new QLineSeries(rate);
    m_received = new QLineSeries(rate);
    rate->addSeries(m_sent);
    rate->addSeries(m_received);
    m_secondAxis = new QValueAxis(rate);
    m_secondAxis->setLabelFormat(QStringLiteral("%d"));
    m_secondAxis->setTickType(QValueAxis::TicksDynamic);
    m_secondAxis->setTickAnchor(0);
    m_rateAxis = new QValueAxis(rate);
    m_rateAxis->setLabelFormat(QStringLiteral("%d"));
    rate->addAxis(m_secondAxis, Qt::AlignBottom);
    rate->addAxis(m_rateAxis, Qt::AlignLeft);
    for (QLineSeries* s : { m_sent, m_received }) {
        s->attachAxis(m_secondAxis);
        s->attachAxis(m_rateAxis);
    }
    // Received is drawn over sent with a dashed pen, so equal lines still show both.
    QPen dashed = m_received->pen();
    dashed.setStyle(Qt::DashLine);
    dashed.setWidth(2);
    m_received->setPen(dashed);

    m_latencyView = NewView(latency, this);
    m_rateView = NewView(rate, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_latencyView, 1);
    layout->addWidget(m_rateView, 1);
    Clear();
    ShowTexts();
    // The charts' texts are no widgets' texts: they are set again when the language changes.
    connect(&InterfaceLanguage::Instance(), &InterfaceLanguage::changed, this, &LinkTestPlots::ShowTexts);
}

void LinkTestPlots::ShowTexts()
{
    m_latencyView->chart()->setTitle(tr("延迟分布"));
    m_latencyAxis->setTitleText(tr("延迟（毫秒，柱的起点）"));
    m_countAxis->setTitleText(tr("帧数"));
    for (QBarSet* set : m_bars->barSets())
        set->setLabel(tr("帧数"));
    m_rateView->chart()->setTitle(tr("每秒收发帧数"));
    m_sent->setName(tr("发送"));
    m_received->setName(tr("接收"));
    m_secondAxis->setTitleText(tr("秒"));
    m_rateAxis->setTitleText(tr("帧/秒"));
}

void LinkTestPlots::Clear()
{
    ShowHistogram({});
    ShowRates({});
}

void LinkTestPlots::Show(const LinkTestSnapshot& snapshot)
{
    ShowHistogram(snapshot.histogram);
    ShowRates(snapshot.rates);
}

void LinkTestPlots::ShowHistogram(const std::vector<LatencyHistogram::Bin>& bins)
{
    m_bars->clear();
    QStringList labels;
    auto* set = new QBarSet(tr("帧数"));
    double largest = 0;
    const size_t n = bins.size();
    const size_t bars = std::min<size_t>(n, kBars);
    for (size_t i = 0; i < bars; ++i) {
        const size_t from = i * n / bars;
        const size_t to = (i + 1) * n / bars;
        uint64_t count = 0;
        for (size_t b = from; b < to; ++b)
            count += bins[b].count;
        labels << Milliseconds(bins[from].lowUs);
        set->append(double(count));
        largest = std::max(largest, double(count));
    }
    m_bars->append(set);
    m_latencyAxis->clear();
    m_latencyAxis->append(labels.isEmpty() ? QStringList { QStringLiteral("-") } : labels);
    FitCountAxis(m_countAxis, largest);
}

void LinkTestPlots::ShowRates(const std::vector<LinkTestRatePoint>& rates)
{
    QList<QPointF> sent;
    QList<QPointF> received;
    double largest = 0;
    for (const LinkTestRatePoint& p : rates) {
        sent.append(QPointF(p.second, double(p.sent)));
        received.append(QPointF(p.second, double(p.received)));
        largest = std::max({ largest, double(p.sent), double(p.received) });
    }
    m_sent->replace(sent);
    m_received->replace(received);
    const int last = std::max(1, rates.empty() ? 1 : rates.back().second);
    m_secondAxis->setRange(0, last);
    m_secondAxis->setTickInterval(SecondsBetweenTicks(last));
    FitCountAxis(m_rateAxis, largest);
}

QStringList LinkTestPlots::Texts() const
{
    QStringList texts { m_latencyView->chart()->title(), m_latencyAxis->titleText(), m_countAxis->titleText(),
        m_rateView->chart()->title(), m_sent->name(), m_received->name(), m_secondAxis->titleText(),
        m_rateAxis->titleText() };
    for (const QBarSet* set : m_bars->barSets())
        texts << set->label();
    return texts;
}
