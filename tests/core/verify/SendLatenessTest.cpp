// How late a link test's frames were written against their schedule (frame k due k / rate seconds
// after the start), and where the figures go in the saved results.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <ostream>

#include "verify/LinkTestReport.h"
#include "verify/SendSchedule.h"

namespace {

constexpr int64_t kStartUs = 5'000'000;

struct LatenessCase {
    const char* name;
    double rate;
    uint64_t frame;
    int64_t writtenAfterStartUs;
    int64_t expectedUs;
};

void PrintTo(const LatenessCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendLateness : public ::testing::TestWithParam<LatenessCase> { };

TEST_P(SendLateness, IsTheWriteTimeLessTheDueTime)
{
    const LatenessCase& c = GetParam();
    const SendSchedule schedule { kStartUs, c.rate };
    EXPECT_EQ(schedule.LatenessUs(c.frame, kStartUs + c.writtenAfterStartUs), c.expectedUs);
}

INSTANTIATE_TEST_SUITE_P(Schedules, SendLateness,
    ::testing::Values(LatenessCase { "FirstFrameOnTime", 1000, 0, 0, 0 },
        LatenessCase { "FirstFrameLate", 1000, 0, 300, 300 },
        // At 1000 frames/s frame 10 is due 10 ms after the start.
        LatenessCase { "TenthFrameOnTime", 1000, 10, 10'000, 0 },
        LatenessCase { "TenthFrameLate", 1000, 10, 12'500, 2'500 },
        LatenessCase { "EarlyCountsAsOnTime", 1000, 3, 2'000, 0 },
        // At 3 frames/s frame 1 is due at 333,333.3 µs, so from microsecond 333,334 on.
        LatenessCase { "DueTimeBetweenMicroseconds", 3, 1, 400'000, 66'666 },
        // An hour into a test at 1,000,000 frames/s.
        LatenessCase { "LongRun", 1'000'000, 3'600'000'000ull, 3'600'000'250, 250 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendLatenessSchedule, AsFastAsAllowedHasNone)
{
    EXPECT_FALSE((SendSchedule { kStartUs, 0 }).HasSchedule());
    EXPECT_TRUE((SendSchedule { kStartUs, 0.5 }).HasSchedule());
}

// The figures reach the JSON report and the CSV row under their English names.
TEST(SendLatenessReport, JsonAndCsvCarryTheFigures)
{
    LinkTestSnapshot s;
    s.sendLatenessSamples = 100;
    s.sendLatenessP50Us = 1'500;
    s.sendLatenessP99Us = 8'000;
    s.sendLatenessMaxUs = 12'000;
    const QJsonObject lateness = LinkTestToJson(s).value(QStringLiteral("send_lateness")).toObject();
    EXPECT_EQ(lateness.value(QStringLiteral("samples")).toInteger(), 100);
    EXPECT_EQ(lateness.value(QStringLiteral("p50_us")).toInteger(), 1'500);
    EXPECT_EQ(lateness.value(QStringLiteral("p99_us")).toInteger(), 8'000);
    EXPECT_EQ(lateness.value(QStringLiteral("max_us")).toInteger(), 12'000);

    const QList<QByteArray> lines = LinkTestsToCsv({ s }).split('\n');
    ASSERT_GE(lines.size(), 2);
    const QList<QByteArray> names = lines[0].trimmed().split(',');
    const QList<QByteArray> values = lines[1].trimmed().split(',');
    ASSERT_EQ(names.size(), values.size());
    auto column = [&](const char* name) { return values.value(names.indexOf(QByteArray(name))); };
    EXPECT_EQ(column("send_lateness_p50_us"), "1500");
    EXPECT_EQ(column("send_lateness_p99_us"), "8000");
    EXPECT_EQ(column("send_lateness_max_us"), "12000");
}

} // namespace
