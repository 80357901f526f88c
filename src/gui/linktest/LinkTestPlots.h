#pragma once
// The two plots of a link test: the latency histogram as bars, and the frames sent and received
// in each second as lines. Both are redrawn from a snapshot, so a running test and a finished one
// look alike.
#include <QStringList>
#include <QWidget>

#include "verify/LinkTestTypes.h"

class QBarCategoryAxis;
class QBarSeries;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

class LinkTestPlots : public QWidget {
    Q_OBJECT
public:
    // Bars the histogram is shown in: the engine's bins merged, so every bar keeps a readable label.
    static constexpr int kBars = 10;

    explicit LinkTestPlots(QWidget* parent = nullptr);

    void Show(const LinkTestSnapshot& snapshot);
    void Clear();

    QChartView* LatencyView() const { return m_latencyView; }
    QChartView* RateView() const { return m_rateView; }
    // What the plots hold now (tests read them).
    QBarSeries* LatencyBars() const { return m_bars; }
    QLineSeries* SentLine() const { return m_sent; }
    QLineSeries* ReceivedLine() const { return m_received; }
    // Every text of both charts (titles, axis titles, series names), for tests of the language.
    QStringList Texts() const;

private:
    void ShowTexts(); // in the interface language
    void ShowHistogram(const std::vector<LatencyHistogram::Bin>& bins);
    void ShowRates(const std::vector<LinkTestRatePoint>& rates);

    QChartView* m_latencyView = nullptr;
    QChartView* m_rateView = nullptr;
    QBarSeries* m_bars = nullptr;
    QBarCategoryAxis* m_latencyAxis = nullptr;
    QValueAxis* m_countAxis = nullptr;
    QLineSeries* m_sent = nullptr;
    QLineSeries* m_received = nullptr;
    QValueAxis* m_secondAxis = nullptr;
    QValueAxis* m_rateAxis = nullptr;
};
