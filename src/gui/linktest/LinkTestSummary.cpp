/*
 * Reduces a link test snapshot or a rate search to a few plain figures, and builds one translated
 * line from them when Text() is called. The kind set by the two factories decides which figures
 * that line uses.
 */
#include "linktest/LinkTestSummary.h"

#include "verify/LinkTestTypes.h"
#include "verify/RateSearch.h"

LinkTestSummary LinkTestSummary::OfTest(const LinkTestSnapshot& test)
{
    LinkTestSummary s;
    s.m_kind = Kind::Test;
    s.m_passed = test.Passed();
    s.m_lost = test.counts.lost;
    // Without samples the p99 becomes -1, and Text() then drops the latency part; 210 us is shown
    // as 0.210 ms.
    s.m_latencyP99Us = test.latencySamples > 0 ? test.latencyP99Us : -1;
    return s;
}

LinkTestSummary LinkTestSummary::OfSearch(const RateSearchResult& search, const RateSearchParams& params)
{
    LinkTestSummary s;
    s.m_kind = Kind::Search;
    // A search that stopped early does not pass, even if it had already found a lossless rate.
    s.m_passed = search.highestLosslessRate > 0 && !search.stoppedEarly;
    s.m_highestLosslessRate = search.highestLosslessRate;
    s.m_lossless = params.AllowedLossPercent() == 0 && params.step.limits.maxLatencyP99Ms < 0;
    return s;
}

QString LinkTestSummary::Text() const
{
    const QString verdict = m_passed ? tr("通过") : tr("未通过");
    switch (m_kind) {
    case Kind::None:
        return {};
    case Kind::Test: {
        const QString latency = m_latencyP99Us >= 0
            ? tr("，p99 %1 ms").arg(QString::number(double(m_latencyP99Us) / 1000.0, 'f', 3))
            : QString();
        return tr("测试：%1，丢失 %2%3").arg(verdict).arg(m_lost).arg(latency);
    }
    case Kind::Search:
        return (m_lossless ? tr("速率搜索：%1，最高无丢失 %2 帧/秒") : tr("速率搜索：%1，通过的最高速率 %2 帧/秒"))
            .arg(verdict, QString::number(m_highestLosslessRate, 'f', 0));
    }
    return {};
}
