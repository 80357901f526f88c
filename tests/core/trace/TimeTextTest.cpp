// Texts of frame times.
#include <gtest/gtest.h>

#include <QDateTime>

#include "trace/TimeText.h"

namespace {

// Compares the texts made from microsecond counts, as seconds and as local time of day, with fixed
// expected strings, including negative times and a span of 400 days.
TEST(TimeText, SecondsWithSixDecimals)
{
    const std::vector<std::pair<int64_t, const char*>> cases = {
        { 0, "0.000000" },
        { 1, "0.000001" },
        { 999999, "0.999999" },
        { 1000000, "1.000000" },
        { 12345678, "12.345678" },
        { -1, "-0.000001" },
        { -2500000, "-2.500000" },
        { 86400000000LL * 400, "34560000.000000" },
    };
    for (const auto& [us, text] : cases) {
        SCOPED_TRACE(us);
        EXPECT_EQ(SecondsText(us), QString::fromLatin1(text));
    }
}

TEST(TimeText, WallClockIsLocalTimeOfDayToTheMillisecond)
{
    // Built from a local date and time, so the expected text holds in whatever time zone the test
    // runs.
    const QDateTime local(QDate(2024, 5, 6), QTime(14, 3, 7, 125));
    const int64_t us = local.toMSecsSinceEpoch() * 1000 + 999; // microseconds are cut, not rounded
    EXPECT_EQ(WallClockText(us), QStringLiteral("14:03:07.125"));
}

} // namespace
