// A plan's rate search against the simulator: the step limits end the search like the loss
// threshold, max_rate ends it, min_rate fails it. Rates are kept low and the bounds wide, so a
// loaded machine does not decide the outcome.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "RunnerFixture.h"

namespace {

struct SearchCase {
    const char* name;
    std::vector<const char*> simFaults;
    const char* search; // the rate_search step's keys after "window"
    int exitCode;
    const char* message; // part of the search step's message; null: it passes
    double lowestHighRate, highestHighRate; // where the highest lossless rate must land
    double topStepRate; // no step runs above this
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerSearch : public Runner, public ::testing::WithParamInterface<SearchCase> { };

TEST_P(RunnerSearch, EndsWhereItsLimitsSay)
{
    const SearchCase& c = GetParam();
    std::vector<const char*> simArgs = { "--listen", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0" };
    simArgs.insert(simArgs.end(), c.simFaults.begin(), c.simFaults.end());
    SimProcess sim(SimArgs(simArgs));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port);
    const QByteArray plan = QByteArray(R"({"steps": [{"action": "start", "windows": ["echo"]},
        {"action": "rate_search", "name": "search", "window": "echo", "drain_seconds": 0.5, )")
        + c.search + R"(}, {"action": "stop"}]})";
    const QString json = dir.filePath(QStringLiteral("out.json"));
    EXPECT_EQ(Run({ MakeProject(*port), QStringLiteral("--plan"), Write(QStringLiteral("plan.json"), plan),
                  QStringLiteral("--json"), json }),
        c.exitCode)
        << Transcript();

    const QJsonObject step = ReadJson(json).value(QStringLiteral("steps")).toArray().at(1).toObject();
    const QJsonObject result = step.value(QStringLiteral("result")).toObject();
    SCOPED_TRACE(QJsonDocument(result.value(QStringLiteral("steps")).toArray()).toJson().toStdString());
    if (c.message)
        EXPECT_TRUE(step.value(QStringLiteral("message")).toString().contains(QLatin1String(c.message)))
            << Transcript();
    else
        EXPECT_TRUE(step.value(QStringLiteral("passed")).toBool()) << Transcript();
    const double highest = result.value(QStringLiteral("highest_lossless_rate")).toDouble(-1);
    EXPECT_GE(highest, c.lowestHighRate);
    EXPECT_LE(highest, c.highestHighRate);
    const QJsonArray steps = result.value(QStringLiteral("steps")).toArray();
    ASSERT_FALSE(steps.isEmpty());
    for (const QJsonValue& s : steps) {
        const double rate = s.toObject()
                                .value(QStringLiteral("parameters"))
                                .toObject()
                                .value(QStringLiteral("rate"))
                                .toDouble();
        EXPECT_LE(rate, c.topStepRate);
        // The highest lossless rate is the last step that passed: every step below it passed.
        EXPECT_EQ(s.toObject().value(QStringLiteral("step_passed")).toBool(), rate <= highest) << rate;
    }
}

const SearchCase kSearches[] = {
    // Every frame comes back, 40 ms late: the start rate is over the p99 limit of 1 ms.
    { "P99OverItsLimit", { "--delay", "40" },
        R"("start_rate": 200, "factor": 2, "max_rate": 800, "step_seconds": 0.5, "max_latency_p99_ms": 1)", 1,
        "no rate passed: at 200 frames/s max_latency_p99_ms: latency p99", 0, 0, 200 },
    // 2 % lost: within the loss threshold, over max_loss_percent.
    { "LossOverMaxLossPercent", { "--drop-every", "50" },
        R"("start_rate": 200, "factor": 2, "max_rate": 800, "step_seconds": 0.5, "loss_threshold_percent": 5,
           "max_loss_percent": 1)",
        1, "no rate passed: at 200 frames/s max_loss_percent: loss ", 0, 0, 200 },
    // Every step passes, well within its limits: the search ends at max_rate.
    { "MaxRateEndsIt", {},
        R"("start_rate": 200, "factor": 2, "max_rate": 800, "step_seconds": 0.5, "max_latency_p99_ms": 1000)",
        0, nullptr, 800, 800, 800 },
    // The peer carries 1000 frames/s: the search stops at 2000 at the latest, below min_rate.
    { "BelowMinRate", { "--cap-rate", "1000" },
        R"("start_rate": 250, "factor": 2, "max_rate": 64000, "step_seconds": 1, "min_rate": 4000)", 1,
        "min_rate: highest lossless rate", 250, 1000, 2000 },
};

INSTANTIATE_TEST_SUITE_P(Table, RunnerSearch, ::testing::ValuesIn(kSearches),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
