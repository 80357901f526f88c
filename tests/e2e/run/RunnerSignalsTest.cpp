// brelvo-run decoding signals: a window's databases from the sidecar document or --dbc, a
// simulator sending numbered frames whose signals have hand-computed values, expect_signal steps
// passing and failing with the value seen, and the signals in the JSON report.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>

#include "RunnerFixture.h"
#include "signals/DatabaseSettings.h"

namespace {

// brelvo-sim's frame k on identifier 100 carries 00 00 00 k k+4 k+5 k+6 k+7. With --count 5 the last
// frame is k = 4: 00 00 00 04 08 09 0A 0B, so
//   Counter = byte 3                          = 4
//   Speed   = bytes 4-5 big endian * 0.25     = 0x0809 * 0.25 = 514.25 rpm (k = 0: 0x0405 → 257.25)
//   Temp    = byte 6 - 40                     = 10 - 40 = -30 degC (k = 0: -34)
//   Mode    = byte 7                          = 11, "run" (k = 0: 7, "start")
// Other is never sent.
const QByteArray kEngineDbc = R"(VERSION ""

BU_: ECM

BO_ 256 EngineData: 8 ECM
 SG_ Counter : 24|8@1+ (1,0) [0|255] "" Vector__XXX
 SG_ Speed : 39|16@0+ (0.25,0) [0|16383.75] "rpm" Vector__XXX
 SG_ Temp : 48|8@1+ (1,-40) [-40|215] "degC" Vector__XXX
 SG_ Mode : 56|8@1+ (1,0) [0|255] "" Vector__XXX

BO_ 512 Other: 8 ECM
 SG_ X : 0|8@1+ (1,0) [0|255] "" Vector__XXX

VAL_ 256 Mode 7 "start" 11 "run" ;
)";

// Waits for the last of the five frames before the other steps look at the values.
#define ALL_FRAMES_SEEN                                                                                      \
    R"({"action": "expect_signal", "window": "echo", "signal": "EngineData.Counter", "equals": 4,)"          \
    R"( "within_seconds": 20})"

class RunnerSignals : public Runner {
protected:
    // A simulator that sends five numbered frames on identifier 100 to every client.
    std::optional<uint16_t> StartSim()
    {
        sim = std::make_unique<SimProcess>(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--rate", "100",
            "--count", "5", "--id", "100", "--stats", "0" }));
        return sim->WaitForPort();
    }

    // The database written into the project's folder as dbc/engine.dbc.
    QString WriteDatabase(const QByteArray& text = kEngineDbc)
    {
        EXPECT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("dbc")));
        return Write(QStringLiteral("dbc/engine.dbc"), text);
    }

    // The sidecar of the project gives window "echo.show" these databases, as the window stores them.
    void SetSidecarDatabases(const QString& project, const std::vector<DatabaseChoice>& choices)
    {
        ProjectSidecar sidecar;
        sidecar.Load(project);
        QJsonObject window = sidecar.Window(QStringLiteral("echo.show"));
        WriteDatabaseChoices(choices, window, dir.path());
        sidecar.SetWindow(QStringLiteral("echo.show"), window);
        ASSERT_TRUE(sidecar.Save(project)) << sidecar.ErrorText().toStdString();
    }

    QJsonObject SignalOf(const QJsonObject& report, const char* signal)
    {
        const QJsonArray list = report.value(QStringLiteral("windows"))
                                    .toArray()
                                    .at(0)
                                    .toObject()
                                    .value(QStringLiteral("signals"))
                                    .toArray();
        for (const QJsonValue& v : list) {
            if (v.toObject().value(QStringLiteral("signal")).toString() == QLatin1String(signal))
                return v.toObject();
        }
        return {};
    }

    std::unique_ptr<SimProcess> sim;
};

TEST_F(RunnerSignals, SidecarDatabaseDecodesAndThePlanPasses)
{
    const auto port = StartSim();
    ASSERT_TRUE(port);
    const QString project = MakeProject(*port);
    SetSidecarDatabases(project, { { WriteDatabase(), DbcEncoding::kAuto } });
    // The sidecar keeps the file relative to the project's folder.
    ASSERT_TRUE(ReadFile(ProjectSidecar::PathFor(project)).contains(QStringLiteral("\"dbc/engine.dbc\"")));
    const QString plan = Write(QStringLiteral("plan.json"), R"({"steps": [
        {"action": "start", "windows": ["echo"]},
        )" ALL_FRAMES_SEEN R"(,
        {"action": "expect_signal", "window": "echo", "signal": "EngineData.Speed", "min": 500, "max": 520,
         "equals": 514.25},
        {"action": "expect_signal", "window": "echo", "signal": "EngineData.Temp", "equals": -30},
        {"action": "expect_signal", "window": "echo", "signal": "EngineData.Mode", "text": "run", "max": 11},
        {"action": "stop"}]})");
    const QString json = dir.filePath(QStringLiteral("out.json"));
    const QString junit = dir.filePath(QStringLiteral("out.xml"));
    ASSERT_EQ(Run({ project, QStringLiteral("--plan"), plan, QStringLiteral("--json"), json,
                  QStringLiteral("--junit"), junit }),
        0)
        << Transcript();
    EXPECT_EQ(ReadFile(junit).count(QStringLiteral("classname=\"brelvo-run.expect_signal\"")), 4)
        << ReadFile(junit).toStdString();

    const QJsonObject report = ReadJson(json);
    const QJsonObject speed = SignalOf(report, "Speed");
    EXPECT_EQ(speed.value(QStringLiteral("message")).toString(), QStringLiteral("EngineData"));
    EXPECT_EQ(speed.value(QStringLiteral("value")).toDouble(), 514.25);
    EXPECT_EQ(speed.value(QStringLiteral("unit")).toString(), QStringLiteral("rpm"));
    EXPECT_EQ(speed.value(QStringLiteral("min")).toDouble(), 257.25);
    EXPECT_EQ(speed.value(QStringLiteral("max")).toDouble(), 514.25);
    EXPECT_EQ(speed.value(QStringLiteral("count")).toInt(), 5);
    EXPECT_FALSE(speed.contains(QStringLiteral("text")));
    EXPECT_GT(speed.value(QStringLiteral("last_seconds")).toDouble(), 0.0);
    const QJsonObject temp = SignalOf(report, "Temp");
    EXPECT_EQ(temp.value(QStringLiteral("min")).toDouble(), -34.0);
    EXPECT_EQ(temp.value(QStringLiteral("max")).toDouble(), -30.0);
    const QJsonObject mode = SignalOf(report, "Mode");
    EXPECT_EQ(mode.value(QStringLiteral("value")).toDouble(), 11.0);
    EXPECT_EQ(mode.value(QStringLiteral("text")).toString(), QStringLiteral("run"));
    // A step's result is the signal it judged.
    const QJsonObject step = report.value(QStringLiteral("steps")).toArray().at(2).toObject();
    EXPECT_EQ(step.value(QStringLiteral("result")).toObject(), speed);
}

TEST_F(RunnerSignals, FailingStepsNameTheValueSeen)
{
    const auto port = StartSim();
    ASSERT_TRUE(port);
    const QString project = MakeProject(*port);
    SetSidecarDatabases(project, { { WriteDatabase(), DbcEncoding::kAuto } });
    const QString plan = Write(QStringLiteral("plan.json"), R"({"steps": [
        {"action": "start", "windows": ["echo"]},
        )" ALL_FRAMES_SEEN R"(,
        {"action": "expect_signal", "name": "fast", "window": "echo", "signal": "EngineData.Speed", "min": 3000},
        {"action": "expect_signal", "name": "parked", "window": "echo", "signal": "EngineData.Mode",
         "text": "start"},
        {"action": "expect_signal", "name": "other", "window": "echo", "signal": "Other.X",
         "within_seconds": 0.5},
        {"action": "expect_signal", "name": "other now", "window": "echo", "signal": "Other.X"}]})");
    const QString junit = dir.filePath(QStringLiteral("out.xml"));
    ASSERT_EQ(Run({ project, QStringLiteral("--plan"), plan, QStringLiteral("--junit"), junit }), 1)
        << Transcript();
    EXPECT_TRUE(out.contains(QStringLiteral("FAIL fast: EngineData.Speed = 514.25 rpm, expected ≥ 3000\n")))
        << Transcript();
    EXPECT_TRUE(
        out.contains(QStringLiteral("FAIL parked: EngineData.Mode = 11 (run), expected text 'start'\n")))
        << Transcript();
    EXPECT_TRUE(out.contains(QStringLiteral("FAIL other: Other.X never seen in 0.5 s\n"))) << Transcript();
    EXPECT_TRUE(out.contains(QStringLiteral("FAIL other now: Other.X never seen\n"))) << Transcript();
    EXPECT_EQ(ReadFile(junit).count(QStringLiteral("<failure")), 4) << ReadFile(junit).toStdString();
}

TEST_F(RunnerSignals, DbcOptionAddsADatabase)
{
    const auto port = StartSim();
    ASSERT_TRUE(port);
    const QString plan = Write(QStringLiteral("plan.json"), R"({"steps": [
        {"action": "start"}, )" ALL_FRAMES_SEEN R"(]})");
    const QString json = dir.filePath(QStringLiteral("out.json"));
    ASSERT_EQ(Run({ MakeProject(*port), QStringLiteral("--dbc"), QStringLiteral("echo=") + WriteDatabase(),
                  QStringLiteral("--plan"), plan, QStringLiteral("--json"), json }),
        0)
        << Transcript();
    EXPECT_EQ(SignalOf(ReadJson(json), "Speed").value(QStringLiteral("value")).toDouble(), 514.25);
}

TEST_F(RunnerSignals, DatabaseProblemsArePrintedAndTheRunGoesOn)
{
    // Line 6 cannot be read; the rest of the file is used. The sidecar also names a file that is
    // gone: the window runs on without it, as in the application.
    const QString dbc
        = WriteDatabase(QByteArray(kEngineDbc).replace(" SG_ Counter : 24|8@1+", " SG_ Counter : x|8@1+"));
    const QString gone = dir.filePath(QStringLiteral("dbc/gone.dbc"));
    const QString project = MakeProject(9);
    SetSidecarDatabases(project, { { gone, DbcEncoding::kAuto } });
    const QString json = dir.filePath(QStringLiteral("out.json"));
    const QString plan
        = Write(QStringLiteral("plan.json"), R"({"steps": [{"action": "wait", "seconds": 0}]})");
    ASSERT_EQ(Run({ project, QStringLiteral("--dbc"), QStringLiteral("echo=") + dbc, QStringLiteral("--plan"),
                  plan, QStringLiteral("--json"), json }),
        0)
        << Transcript();
    const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << Transcript();
    EXPECT_TRUE(lines[0].startsWith(dbc + QStringLiteral(": 第 6 行: "))) << Transcript();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("brelvo-run: warning: echo.show: 无法读取 ") + gone))
        << Transcript();
    // A window with a database has its signals in the report, none seen yet.
    const QJsonObject window = ReadJson(json).value(QStringLiteral("windows")).toArray().at(0).toObject();
    EXPECT_EQ(window.value(QStringLiteral("signals")), QJsonValue(QJsonArray()));
}

struct RefusedCase {
    const char* name;
    const char* dbc; // the --dbc value; {DBC}: the database in the project's folder; null: none
    bool sidecar; // the sidecar gives the window the database
    const char* signal; // of the plan's expect_signal step
    const char* reason; // part of the one line on stderr
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerSignalsRefused : public RunnerSignals, public ::testing::WithParamInterface<RefusedCase> { };

TEST_P(RunnerSignalsRefused, ExitTwoWithOneLine)
{
    const RefusedCase& c = GetParam();
    const QString dbc = WriteDatabase();
    const QString project = MakeProject(9);
    QStringList args = { project, QStringLiteral("--plan"),
        Write(QStringLiteral("plan.json"),
            QByteArray(R"({"steps": [{"action": "expect_signal", "window": "echo", "signal": ")") + c.signal
                + R"("}]})") };
    if (c.dbc)
        args << QStringLiteral("--dbc") << QString::fromUtf8(c.dbc).replace(QStringLiteral("{DBC}"), dbc);
    if (c.sidecar)
        SetSidecarDatabases(project, { { dbc, DbcEncoding::kAuto } });
    EXPECT_EQ(Run(args), 2) << Transcript();
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.reason))) << Transcript();
    // A command line that cannot be read is followed by the line pointing to --help.
    const bool badOption = QString::fromUtf8(c.reason).startsWith(QStringLiteral("invalid --dbc"));
    EXPECT_EQ(err.count(QLatin1Char('\n')), badOption ? 2 : 1) << Transcript();
}

const RefusedCase kRefused[] = {
    { "UnknownWindow", "nowhere={DBC}", false, "EngineData.Speed", "--dbc nowhere=" },
    { "MissingFile", "echo=/nonexistent/engine.dbc", false, "EngineData.Speed",
        "无法读取 /nonexistent/engine.dbc" },
    { "Folder", "echo=/tmp", false, "EngineData.Speed", "不是普通文件" },
    { "NoWindowName", "={DBC}", false, "EngineData.Speed", "invalid --dbc" },
    { "UnknownSignal", nullptr, true, "EngineData.Sped",
        "step 1: window 'echo.show' has no signal 'EngineData.Sped'" },
    { "UnknownMessage", nullptr, true, "Engine.Speed",
        "step 1: window 'echo.show' has no signal 'Engine.Speed'" },
    { "NoDatabase", nullptr, false, "EngineData.Speed", "has no signal 'EngineData.Speed'" },
    { "NoEquals", "{DBC}", false, "EngineData.Speed", "invalid --dbc" },
};

INSTANTIATE_TEST_SUITE_P(Table, RunnerSignalsRefused, ::testing::ValuesIn(kRefused),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
