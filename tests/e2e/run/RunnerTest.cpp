// brelvo-run as CI runs it: a project whose window talks to a real simulator, a plan, and the exit
// code, JUnit XML and JSON it leaves behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "BuildPaths.h"
#include "RunnerFixture.h"

namespace {

// Checks three exit codes of brelvo-run: 0 for a run that ends as wanted, 1 for a plan with a
// failed step, 2 for input refused with a reason on stderr. Tests that need traffic start the
// simulator first, because the port it reports goes into the project file. Tests of refused input
// start none. The plan below serves both the passing and the failing run, so only the simulator's
// behaviour separates them.
const QByteArray kPlan = R"({"steps": [
  {"action": "start", "windows": ["echo"]},
  {"action": "test", "name": "echo 2000/s", "window": "echo", "mode": "echo", "rate": 2000, "count": 1000,
   "max_loss_percent": 1, "max_latency_p99_ms": 1000, "expect": {"duplicated": 0}},
  {"action": "expect", "window": "echo", "received_min": 1},
  {"action": "stop"}]})";

TEST_F(Runner, PassingPlanAgainstTheSimulator)
{
    // Listening on port 0 lets the system pick a free port, so tests running side by side do not
    // collide. WaitForPort must come before MakeProject, which needs the number.
    SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0" }));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port);
    const QString junit = dir.filePath(QStringLiteral("out.xml"));
    const QString json = dir.filePath(QStringLiteral("out.json"));
    EXPECT_EQ(Run({ MakeProject(*port), QStringLiteral("--plan"), Write(QStringLiteral("plan.json"), kPlan),
                  QStringLiteral("--junit"), junit, QStringLiteral("--json"), json }),
        0)
        << Transcript();
    const QString xml = ReadFile(junit);
    // One testcase for each of the plan's four steps, start and stop included.
    EXPECT_EQ(xml.count(QStringLiteral("<testcase ")), 4) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<failure"))) << xml.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(ReadFile(json).toUtf8()).object();
    EXPECT_TRUE(report.value(QStringLiteral("passed")).toBool());
    // Index 1 is the second step, the test, as JSON arrays count from 0 while the runner's
    // messages count steps from 1.
    const QJsonObject test = report.value(QStringLiteral("steps"))
                                 .toArray()
                                 .at(1)
                                 .toObject()
                                 .value(QStringLiteral("result"))
                                 .toObject();
    // This also proves that the result is there: toInt() gives 0 for a missing key, which the
    // check of lost below could not tell from a real 0.
    EXPECT_EQ(test.value(QStringLiteral("sent")).toInt(), 1000);
    EXPECT_EQ(test.value(QStringLiteral("lost")).toInt(), 0);
}

TEST_F(Runner, FailingLimitGivesExitOneAndNamesTheLimit)
{
    // Dropping one frame in ten of the plan's 1000 loses 100, which is 10 % against a
    // max_loss_percent of 1. The expect step still passes, since it asks for only one received
    // frame.
    SimProcess sim(
        SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--echo", "--drop-every", "10", "--stats", "0" }));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port);
    const QString junit = dir.filePath(QStringLiteral("out.xml"));
    EXPECT_EQ(Run({ MakeProject(*port), QStringLiteral("--plan"), Write(QStringLiteral("plan.json"), kPlan),
                  QStringLiteral("--junit"), junit }),
        1)
        << Transcript();
    const QString xml = ReadFile(junit);
    // Only the test step fails, and its message names the limit that was passed over.
    EXPECT_EQ(xml.count(QStringLiteral("<failure")), 1) << xml.toStdString();
    // The pattern stops after the percent sign and leaves out the closing quote, so the rest of
    // the message may change freely.
    EXPECT_TRUE(xml.contains(QStringLiteral("<failure message=\"max_loss_percent: loss 10 %")))
        << xml.toStdString();
}

// One row of the refusal table: a plan text and a part of the error that it must cause.
struct DamagedCase {
    const char* name;
    const char* planText; // null: the plan file does not exist
    const char* reason;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside the
// struct. Without it a failure would print the row as raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerDamagedPlan : public Runner, public ::testing::WithParamInterface<DamagedCase> { };

// Each row must be turned down with exit 2, not 1, so that CI can tell a broken plan from a failed
// step.
TEST_P(RunnerDamagedPlan, ExitTwoWithTheReason)
{
    // A null text leaves missing.json unwritten and passes its path all the same, which gives the
    // case of a file that cannot be read.
    const QString plan = GetParam().planText ? Write(QStringLiteral("plan.json"), GetParam().planText)
                                             : dir.filePath(QStringLiteral("missing.json"));
    // Nothing has to listen on port 9: the plan is refused before the link matters.
    EXPECT_EQ(Run({ MakeProject(9), QStringLiteral("--plan"), plan }), 2) << Transcript();
    EXPECT_TRUE(err.contains(QString::fromUtf8(GetParam().reason))) << Transcript();
    // Exactly one newline means that the reason stands alone, with no usage text or follow-up
    // errors after it.
    EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << "one line: " << Transcript();
}

// Names become part of the test names, so they must be unique and hold only letters and digits.
// Steps in the reasons count from 1: the misspelt limit sits in the second step and is reported as
// step 2. The 1e20 count is a whole number but exceeds the largest unsigned 64-bit value, about
// 1.8e19, so it tests the range and not the fraction, which 0.5 does.
const DamagedCase kDamaged[] = {
    { "Missing", nullptr, "cannot read plan" },
    { "NotJson", "{\"steps\": [", "not a JSON document" },
    { "NoSteps", "{\"steps\": []}", "the plan has no steps" },
    { "UnknownAction", R"({"steps": [{"action": "tset"}]})", "step 1: unknown action 'tset'" },
    { "MisspeltLimit",
        R"({"steps": [{"action": "wait", "seconds": 1}, {"action": "test", "window": "echo", "count": 5, "max_los_percent": 1}]})",
        "step 2: unknown key 'max_los_percent'" },
    { "LengthOutOfRange", R"({"steps": [{"action": "test", "window": "echo", "count": 5, "length": 9}]})",
        "'length'" },
    { "PairWithoutPeer", R"({"steps": [{"action": "test", "window": "echo", "count": 5, "mode": "pair"}]})",
        "'peer'" },
    { "MisspeltListKey", R"({"steps": [{"action": "start_list", "until": true}]})",
        "step 1: unknown key 'until' for start_list" },
    { "ListCountOnTest", R"({"steps": [{"action": "test", "window": "echo", "count": 5, "list_sent": 5}]})",
        "step 1: unknown key 'list_sent' for test" },
    // A count cut to a whole number would judge another count than the one written.
    { "ExpectedCountTooLarge",
        R"({"steps": [{"action": "test", "window": "echo", "count": 5, "expect": {"lost": 1e20}}]})",
        "step 1: 'expect' count 'lost' must be a whole number" },
    { "FractionalListCount", R"({"steps": [{"action": "expect", "window": "echo", "list_sent_min": 0.5}]})",
        "step 1: 'list_sent_min' must be a whole number" },
    { "CountOnRateSearch", R"({"steps": [{"action": "rate_search", "window": "echo", "count": 100}]})",
        "step 1: unknown key 'count' for rate_search" },
    // A window the project does not open is found before anything starts.
    { "UnknownTestWindow", R"({"steps": [{"action": "test", "window": "other", "count": 5}]})",
        "step 1: window 'other' is not open (open: echo.show)" },
    { "UnknownPeer",
        R"({"steps": [{"action": "wait", "seconds": 0},
            {"action": "test", "window": "echo", "peer": "other", "mode": "pair", "count": 5}]})",
        "step 2: window 'other' is not open" },
    { "UnknownInWindowList", R"({"steps": [{"action": "stop", "windows": ["echo", "other"]}]})",
        "step 1: window 'other' is not open" },
    { "UnknownExpectWindow", R"({"steps": [{"action": "expect", "window": "other", "received_min": 0}]})",
        "step 1: window 'other' is not open" },
};

// ValuesIn makes a test of every row, so a new case needs only a new line in the table.
INSTANTIATE_TEST_SUITE_P(Table, RunnerDamagedPlan, ::testing::ValuesIn(kDamaged),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runner, BadArgumentsAndUnreadableProject)
{
    EXPECT_EQ(Run({}), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("no project given"))) << Transcript();
    EXPECT_EQ(Run({ dir.filePath(QStringLiteral("none.bp")) }), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("cannot read project"))) << Transcript();
    // The short name given here comes back as 'other.show' in the message: a window may be named
    // without its .show ending.
    EXPECT_EQ(Run({ MakeProject(9), QStringLiteral("--window"), QStringLiteral("other") }), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("window 'other.show' is not in the project"))) << Transcript();
    // Asking for the version succeeds without a project, unlike the empty command line above.
    EXPECT_EQ(Run({ QStringLiteral("--version") }), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("brelvo-run "))) << Transcript();
}

class RunnerAutoSend : public Runner, public ::testing::WithParamInterface<bool> { };

// Both runs use the same project, with a frame set to repeat every 50 ms. Only the command line
// differs, so a saved period alone must not put frames on the bus.
TEST_P(RunnerAutoSend, PeriodicSendingOnlyWhenAsked)
{
    const bool autoSend = GetParam();
    SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0" }));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port);
    const QString project = MakeProject(*port, { { QStringLiteral("echo"), {} } }, [](SaveData& r) {
        r.m_FrameCtrlData.strFrameId = "123";
        r.m_FrameCtrlData.strFrameData = "01 02 03";
        r.m_FrameCtrlData.AutoSendTime = 50;
    });
    const QString json = dir.filePath(QStringLiteral("out.json"));
    // With no plan, --seconds ends the run, and reaching that time counts as success.
    QStringList args
        = { project, QStringLiteral("--seconds"), QStringLiteral("4"), QStringLiteral("--json"), json };
    if (autoSend)
        args << QStringLiteral("--auto-send");
    EXPECT_EQ(Run(args), 0) << Transcript();
    const QJsonObject window = ReadJson(json).value(QStringLiteral("windows")).toArray().at(0).toObject();
    // The default of -1 makes a missing key fail in both branches, where a default of 0 would pass
    // for a quiet window.
    const double sent = window.value(QStringLiteral("sent")).toDouble(-1);
    const double received = window.value(QStringLiteral("received")).toDouble(-1);
    // Four seconds at 50 ms would give about 80 frames, but the time taken to link up varies, so
    // only one is demanded.
    if (autoSend) {
        // Sending starts with the first progress line after the link is up, every 50 ms from then.
        EXPECT_GE(sent, 1) << Transcript();
        EXPECT_GE(received, 1) << "the simulator echoes what is sent: " << Transcript();
    } else {
        // The simulator only echoes here, so with nothing sent nothing may come back either.
        EXPECT_EQ(sent, 0) << Transcript();
        EXPECT_EQ(received, 0) << Transcript();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RunnerAutoSend, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "AutoSend" : "Without"); });

TEST_F(Runner, WindowOptionOpensOnlyTheNamedWindows)
{
    SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0" }));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port);
    // Both windows point at the same simulator, so either could connect and only the option keeps
    // the second one closed.
    const QString project
        = MakeProject(*port, { { QStringLiteral("echo"), {} }, { QStringLiteral("other"), {} } });
    const QString json = dir.filePath(QStringLiteral("out.json"));
    EXPECT_EQ(Run({ project, QStringLiteral("--window"), QStringLiteral("echo"), QStringLiteral("--seconds"),
                  QStringLiteral("1"), QStringLiteral("--json"), json }),
        0)
        << Transcript();
    QStringList names;
    for (const QJsonValue& w : ReadJson(json).value(QStringLiteral("windows")).toArray())
        names << w.toObject().value(QStringLiteral("name")).toString();
    // Comparing the whole list checks both that echo was opened by its short name and that other
    // was left out.
    EXPECT_EQ(names, QStringList { QStringLiteral("echo.show") });

    // A plan may name only the windows that are open.
    const QString plan
        = Write(QStringLiteral("plan.json"), R"({"steps": [{"action": "start", "windows": ["other"]}]})");
    // The full name is accepted as well as the short one. The window other exists in the project,
    // yet the plan is refused because it was not opened.
    EXPECT_EQ(Run({ project, QStringLiteral("--window"), QStringLiteral("echo.show"),
                  QStringLiteral("--plan"), plan }),
        2)
        << Transcript();
    EXPECT_TRUE(err.contains(QStringLiteral("step 1: window 'other' is not open (open: echo.show)")))
        << Transcript();
}

TEST_F(Runner, TerminatedRunWritesItsReport)
{
    SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0" }));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port);
    const QString json = dir.filePath(QStringLiteral("out.json"));
    // The process is started by hand because the test has to act while it runs. With neither a
    // plan nor --seconds, it is the signal that ends it.
    process.setProgram(RunProgram());
    process.setArguments({ MakeProject(*port), QStringLiteral("--json"), json });
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSimWaitMs));
    // The first progress line shows the run is under way; then SIGTERM ends it cleanly.
    ASSERT_TRUE(WaitFor(
        [&] {
            // Each read empties the pipe, so the pieces are gathered in out; a window name split
            // between two reads is still found.
            return (out += QString::fromUtf8(process.readAllStandardOutput()))
                .contains(QStringLiteral("echo.show"));
        },
        kSimWaitMs));
    process.terminate();
    ASSERT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }, kSimWaitMs));
    // A process killed by an unhandled SIGTERM would show as CrashExit, so this proves that the
    // signal was caught.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Ending a run without a plan is no failure; RunnerCutShort expects 1 when a plan is cut off.
    EXPECT_EQ(process.exitCode(), 0);
    const QJsonObject report = QJsonDocument::fromJson(ReadFile(json).toUtf8()).object();
    EXPECT_EQ(report.value(QStringLiteral("windows")).toArray().size(), 1);
}

} // namespace
