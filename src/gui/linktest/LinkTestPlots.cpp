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

// The axis top for a largest value: a little room above it, and never an empty range.
double AxisTop(double largest)
{
    return largest <= 0 ? 1.0 : largest * 1.1;
}

} // namespace

LinkTestPlots::LinkTestPlots(QWidget* parent) : QWidget(parent)
{
    QChart* latency = NewChart(tr("延迟分布"));
    m_bars = new QBarSeries(latency);
    latency->addSeries(m_bars);
    latency->legend()->hide();
    m_latencyAxis = new QBarCategoryAxis(latency);
    m_latencyAxis->setTitleText(tr("延迟（毫秒，柱的起点）"));
    m_latencyAxis->setLabelsAngle(-45);
    m_countAxis = new QValueAxis(latency);
    m_countAxis->setTitleText(tr("帧数"));
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    latency->addAxis(m_latencyAxis, Qt::AlignBottom);
    latency->addAxis(m_countAxis, Qt::AlignLeft);
    m_bars->attachAxis(m_latencyAxis);
    m_bars->attachAxis(m_countAxis);

    QChart* rate = NewChart(tr("每秒收发帧数"));
    m_sent = new QLineSeries(rate);
    m_sent->setName(tr("发送"));
    m_received = new QLineSeries(rate);
    m_received->setName(tr("接收"));
    rate->addSeries(m_sent);
    rate->addSeries(m_received);
    m_secondAxis = new QValueAxis(rate);
    m_secondAxis->setTitleText(tr("秒"));
    m_secondAxis->setLabelFormat(QStringLiteral("%d"));
    m_rateAxis = new QValueAxis(rate);
    m_rateAxis->setTitleText(tr("帧/秒"));
    m_rateAxis->setLabelFormat(QStringLiteral("%d"));
    rate->addAxis(m_secondAxis, Qt::AlignBottom);
    rate->addAxis(m_rateAxis, Qt::AlignLeft);
    for (QLineSeries* s : {m_sent, m_received}) {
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
    m_latencyAxis->append(labels.isEmpty() ? QStringList {QStringLiteral("-")} : labels);
    m_countAxis->setRange(0, AxisTop(largest));
}

void LinkTestPlots::ShowRates(const std::vector<LinkTestRatePoint>& rates)
{
    QList<QPointF> sent;
    QList<QPointF> received;
    double largest = 0;
    for (const LinkTestRatePoint& p : rates) {
        sent.append(QPointF(p.second, double(p.sent)));
        received.append(QPointF(p.second, double(p.received)));
        largest = std::max({largest, double(p.sent), double(p.received)});
    }
    m_sent->replace(sent);
    m_received->replace(received);
    m_secondAxis->setRange(0, std::max<double>(1, rates.empty() ? 1 : rates.back().second));
    m_rateAxis->setRange(0, AxisTop(largest));
}
