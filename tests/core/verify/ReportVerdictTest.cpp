// The verdict a saved result carries: a test that ended early (stopped by the user, link down,
// runner interrupted) did not run as set, so its files must not say "pass" even when none of its
// limits was passed over.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <ostream>

#include "verify/LinkTestReport.h"

namespace {

struct VerdictCase {
    const char* name;
    bool finished;
    bool stoppedEarly;
    bool limitFailed;
    const char* verdict;
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class SavedVerdict : public ::testing::TestWithParam<VerdictCase> { };

TEST_P(SavedVerdict, JsonAndCsvAgree)
{
    const VerdictCase& c = GetParam();
    LinkTestSnapshot s;
    s.finished = c.finished;
    s.stoppedEarly = c.stoppedEarly;
    if (c.stoppedEarly)
        s.endReason = QStringLiteral("stopped");
    if (c.limitFailed)
        s.failures << QStringLiteral("max_loss_percent: loss 10 % is above 1 %");

    EXPECT_EQ(LinkTestToJson(s).value(QStringLiteral("verdict")).toString(), QLatin1String(c.verdict));
    const QList<QByteArray> lines = LinkTestsToCsv({ s }).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].trimmed().endsWith(QByteArray(",") + c.verdict)) << lines[1].constData();
    EXPECT_EQ(s.Passed(), QLatin1String(c.verdict) == QLatin1String("pass"));
}

INSTANTIATE_TEST_SUITE_P(Table, SavedVerdict,
    ::testing::Values(VerdictCase { "RanToTheEnd", true, false, false, "pass" },
        VerdictCase { "LimitPassedOver", true, false, true, "fail" },
        VerdictCase { "EndedEarlyWithinLimits", true, true, false, "fail" },
        VerdictCase { "EndedEarlyAndLimitPassedOver", true, true, true, "fail" },
        VerdictCase { "StillRunning", false, false, false, "running" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
