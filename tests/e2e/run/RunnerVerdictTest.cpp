// The verdicts of a plan run end to end: a plan cut short never passes, and each exact count a
// test expects fails the step when it is off by one from what a clean echo gives.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <csignal>

#include "RunnerFixture.h"

namespace {

// Runs plans against an echoing simulator and checks that the verdict turns to failure, with exit
// code 1 and a single failure in the JUnit file. One table stops a long plan by signal or time
// limit while its second step is under way. The other asks for one wrong count at a time from
// traffic that is otherwise clean, so the failure can come only from that count.
enum class Cut { Sigterm, Sigint, Seconds };

struct CutCase {
    const char* name;
    Cut cut;
    const char* reason; // of the step under way
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerCutShort : public Runner, public ::testing::WithParamInterface<CutCase> { };

TEST_P(RunnerCutShort, ExitsOneWithTheStepUnderWayFailedAndTheRestSkipped)
{
    const CutCase& c = GetParam();
    SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0" }));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port);
    // Every step the run gets to passes; the test would take a minute.
    const QString plan = Write(QStringLiteral("plan.json"), R"({"steps": [
        {"action": "start", "windows": ["echo"]},
        {"action": "test", "name": "long", "window": "echo", "rate": 100, "seconds": 60},
        {"action": "stop"}]})");
    const QString junit = dir.filePath(QStringLiteral("out.xml"));
    // The time limit has to be on the command line from the start, while the signals are sent
    // later to the running process.
    QStringList args
        = { MakeProject(*port), QStringLiteral("--plan"), plan, QStringLiteral("--junit"), junit };
    if (c.cut == Cut::Seconds)
        args << QStringLiteral("--seconds") << QStringLiteral("3");
    // Waiting for the first step to pass places the cut inside the 60-second test. A signal during
    // start would fail that step instead and leave two steps skipped, not one.
    ASSERT_TRUE(StartUntil(args, QStringLiteral("PASS 1 start"))) << Transcript();
    if (c.cut != Cut::Seconds) {
        // QProcess::terminate() can send only SIGTERM, so kill() is called directly to cover
        // SIGINT too.
        ASSERT_EQ(::kill(pid_t(process.processId()), c.cut == Cut::Sigterm ? SIGTERM : SIGINT), 0);
    }
    // In the time limit case nothing was sent, and the runner stops by itself after 3 seconds.
    EXPECT_EQ(Finish(), 1) << Transcript();
    EXPECT_TRUE(out.contains(QStringLiteral("FAILED"))) << Transcript();
    const QString xml = ReadFile(junit);
    EXPECT_EQ(xml.count(QStringLiteral("<failure")), 1) << xml.toStdString();
    // The closing quote in the pattern makes this a match of the whole message, not of its
    // beginning.
    EXPECT_TRUE(xml.contains(QStringLiteral("<failure message=\"%1\"").arg(QLatin1String(c.reason))))
        << xml.toStdString();
    // The stop step was never reached, and it must show as skipped rather than vanish or pass.
    EXPECT_EQ(xml.count(QStringLiteral("<skipped")), 1) << xml.toStdString();
}

const CutCase kCuts[] = {
    { "Sigterm", Cut::Sigterm, "interrupted" },
    { "Sigint", Cut::Sigint, "interrupted" },
    { "SecondsLimit", Cut::Seconds, "time limit reached" },
};

INSTANTIATE_TEST_SUITE_P(Table, RunnerCutShort, ::testing::ValuesIn(kCuts),
    [](const auto& info) { return std::string(info.param.name); });

// One expected count that is wrong by one, with the message it must produce.
struct ExactCase {
    const char* key;
    int wrong; // a clean echo of 200 frames gives 200 sent and received, every other count 0
    const char* failure;
};

void PrintTo(const ExactCase& c, std::ostream* os)
{
    *os << c.key;
}

class RunnerExactCount : public Runner, public ::testing::WithParamInterface<ExactCase> { };

TEST_P(RunnerExactCount, OffByOneFailsTheStep)
{
    const ExactCase& c = GetParam();
    SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0" }));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port);
    // %1 takes the key and %2 the number, unquoted so that JSON reads it as a count: the first row
    // gives {"sent": 199}. The step sets no loss or latency limit that could fail as well.
    const QByteArray plan = QStringLiteral(R"({"steps": [
        {"action": "start", "windows": ["echo"]},
        {"action": "test", "name": "exact", "window": "echo", "rate": 1000, "count": 200,
         "expect": {"%1": %2}},
        {"action": "stop"}]})")
                                .arg(QLatin1String(c.key))
                                .arg(c.wrong)
                                .toUtf8();
    const QString junit = dir.filePath(QStringLiteral("out.xml"));
    EXPECT_EQ(Run({ MakeProject(*port), QStringLiteral("--plan"), Write(QStringLiteral("plan.json"), plan),
                  QStringLiteral("--junit"), junit }),
        1)
        << Transcript();
    const QString xml = ReadFile(junit);
    EXPECT_EQ(xml.count(QStringLiteral("<failure")), 1) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<failure message=\"%1\"").arg(QLatin1String(c.failure))))
        << xml.toStdString();
}

// Messages give the count seen, then the one wanted. Sent is set one too low and received one too
// high, so neither an at-least nor an at-most comparison would get through.
const ExactCase kExact[] = {
    { "sent", 199, "expect sent: 200, not 199" },
    { "received", 201, "expect received: 200, not 201" },
    { "lost", 1, "expect lost: 0, not 1" },
    { "duplicated", 1, "expect duplicated: 0, not 1" },
    { "out_of_order", 1, "expect out_of_order: 0, not 1" },
    { "corrupted", 1, "expect corrupted: 0, not 1" },
    { "foreign", 1, "expect foreign: 0, not 1" },
};

// The key doubles as the test name, which works because the keys hold only letters and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, RunnerExactCount, ::testing::ValuesIn(kExact),
    [](const auto& info) { return std::string(info.param.key); });

} // namespace
