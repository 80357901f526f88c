#pragma once
// What the status pane says about a window's last link test or rate search: "测试：通过，丢失 0，
// p99 0.210 ms" / "速率搜索：未通过，最高无丢失 0 帧/秒". Kept as the figures it names and worded
// when shown, so it follows the interface language like every other text.
#include <QCoreApplication>
#include <QMetaType>
#include <QString>
#include <cstdint>

struct LinkTestSnapshot;
struct RateSearchParams;
struct RateSearchResult;

class LinkTestSummary {
    Q_DECLARE_TR_FUNCTIONS(LinkTestSummary)
public:
    LinkTestSummary() = default;
    static LinkTestSummary OfTest(const LinkTestSnapshot& test);
    static LinkTestSummary OfSearch(const RateSearchResult& search, const RateSearchParams& params);

    bool IsEmpty() const { return m_kind == Kind::None; }
    bool Passed() const { return m_passed; }
    // The line in the current interface language; empty before any test.
    QString Text() const;

    bool operator==(const LinkTestSummary& other) const = default;

private:
    enum class Kind { None, Test, Search };
    Kind m_kind = Kind::None;
    bool m_passed = false;
    uint64_t m_lost = 0; // a test's lost frames
    int64_t m_latencyP99Us = -1; // a test's p99 latency; -1: none measured
    double m_highestLosslessRate = 0; // a search's result, frames per second
    // What a passing step was allowed: "lossless" only when neither loss nor a p99 limit was.
    bool m_lossless = true;
};

Q_DECLARE_METATYPE(LinkTestSummary)
