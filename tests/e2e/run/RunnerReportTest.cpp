// What brelvo-run reads and writes at its edges: only a regular plan file of bounded size, step
// names that XML cannot hold still giving a well-formed JUnit report, and a report that cannot be
// written making the run bad input rather than a verdict.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QXmlStreamReader>

#include "FifoWatch.h"
#include "RunnerFixture.h"

namespace {

// A single wait of 0 seconds passes without starting any window, so a test that uses this plan
// needs no peer.
const QByteArray kWaitPlan = R"({"steps": [{"action": "wait", "seconds": 0}]})";

enum class PlanFile { Fifo, Device, Directory, OverTheLimit, AtTheLimit };

// In this table, exit code 2 means the plan was refused as input and 0 means it ran and passed.
struct PlanFileCase {
    const char* name;
    PlanFile kind;
    int exitCode;
    const char* reason; // on stderr; null: none
};

void PrintTo(const PlanFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerPlanFile : public Runner, public ::testing::WithParamInterface<PlanFileCase> { };

TEST_P(RunnerPlanFile, OnlyARegularFileOfAtMostFourMiB)
{
    const PlanFileCase& c = GetParam();
    constexpr qsizetype kLimit = 4 * 1024 * 1024;
    // No plan in this file has a start step, so port 9 only fills the window's record and nobody
    // has to listen there.
    const QString project = MakeProject(9);
    QString plan = dir.filePath(QStringLiteral("plan.json"));
    // Declared outside the switch because the FIFO must still exist while the runner opens it, and
    // is asked about that open after the run.
    std::unique_ptr<FifoWatch> fifo;
    switch (c.kind) {
    case PlanFile::Fifo:
        fifo = std::make_unique<FifoWatch>(plan);
        ASSERT_TRUE(fifo->Made());
        break;
    case PlanFile::Device:
        // Reading this device never reaches an end, so a runner that read first and checked the
        // size afterwards would not finish.
        plan = QStringLiteral("/dev/zero");
        break;
    case PlanFile::Directory:
        plan = dir.path();
        break;
    case PlanFile::OverTheLimit:
    case PlanFile::AtTheLimit: {
        // A valid plan, padded with spaces to the limit or one byte beyond it.
        QByteArray text = kWaitPlan;
        // The plan's own length cancels out: the file ends up at exactly 4194304 bytes, or 4194305
        // for the case over the limit. JSON allows white space after the closing brace, so the
        // padded plan still parses and the case at the limit can exit with 0.
        text.append(kLimit - text.size() + (c.kind == PlanFile::OverTheLimit ? 1 : 0), ' ');
        Write(QStringLiteral("plan.json"), text);
        break;
    }
    }
    EXPECT_EQ(Run({ project, QStringLiteral("--plan"), plan }), c.exitCode) << Transcript();
    if (c.reason) {
        // Run clears err before it starts the process, so the text and the newline count belong to
        // this run alone.
        EXPECT_TRUE(err.contains(QLatin1String(c.reason))) << Transcript();
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << "one line: " << Transcript();
    }
    if (fifo) {
        // Opening a FIFO for reading normally blocks until a writer opens it. The exit code alone
        // would not show that the runner got past such a wait only because it was released.
        EXPECT_FALSE(fifo->HadToRelease()) << "the runner waited for a writer on the FIFO";
    }
}

// Only the device row can spell out the path in its reason, since the other plans lie in a
// temporary folder whose name changes with each run.
const PlanFileCase kPlanFiles[] = {
    { "Fifo", PlanFile::Fifo, 2, "not a regular file" },
    { "Device", PlanFile::Device, 2, "cannot read plan '/dev/zero': not a regular file" },
    { "Directory", PlanFile::Directory, 2, "not a regular file" },
    { "OverTheLimit", PlanFile::OverTheLimit, 2, "larger than 4194304 bytes" },
    { "AtTheLimit", PlanFile::AtTheLimit, 0, nullptr },
};

INSTANTIATE_TEST_SUITE_P(Table, RunnerPlanFile, ::testing::ValuesIn(kPlanFiles),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runner, StepNamesXmlCannotHoldLeaveTheJUnitReportWellFormed)
{
    // JSON lets a name hold a lone surrogate or a control character; the second step fails, as
    // the window was never started.
    const QString plan = Write(QStringLiteral("plan.json"), R"({"steps": [
        {"action": "wait", "name": "\ud800 wait", "seconds": 0},
        {"action": "expect", "name": "\u0001check\udc00", "window": "echo", "received_min": 1}]})");
    const QString junit = dir.filePath(QStringLiteral("out.xml"));
    const QString json = dir.filePath(QStringLiteral("out.json"));
    // Exit code 1 is the verdict of a failed step; 2 would mean that the names had made the plan
    // bad input.
    EXPECT_EQ(Run({ MakeProject(9), QStringLiteral("--plan"), plan, QStringLiteral("--junit"), junit,
                  QStringLiteral("--json"), json }),
        1)
        << Transcript();

    const QString xml = ReadFile(junit);
    QXmlStreamReader reader(xml);
    QStringList names;
    // atEnd() also turns true on a parse error, so a malformed report ends the loop here and is
    // caught by the hasError() check below.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("testcase"))
            names << reader.attributes().value(QLatin1String("name")).toString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << xml.toStdString();
    // Each character that XML cannot hold becomes one U+FFFD and the rest of the name stays, so
    // the second name, with one at either end, gets two.
    EXPECT_EQ(names, (QStringList { QStringLiteral("\uFFFD wait"), QStringLiteral("\uFFFDcheck\uFFFD") }));
    EXPECT_EQ(xml.count(QStringLiteral("<failure")), 1) << xml.toStdString();

    QJsonParseError error;
    const QJsonDocument report = QJsonDocument::fromJson(ReadFile(json).toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // Both steps are listed, the failed one included.
    EXPECT_EQ(report.object().value(QStringLiteral("steps")).toArray().size(), 2);
}

struct UnwritableCase {
    const char* name;
    const char* option;
};

void PrintTo(const UnwritableCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerUnwritableReport : public Runner, public ::testing::WithParamInterface<UnwritableCase> { };

TEST_P(RunnerUnwritableReport, ExitTwoWithOneLine)
{
    // The plan passes; its report has nowhere to go.
    const QString report = dir.filePath(QStringLiteral("no-such-folder/report"));
    // The same plan exits with 0 when no report is asked for, so the 2 comes from the report
    // alone.
    EXPECT_EQ(Run({ MakeProject(9), QStringLiteral("--plan"), Write(QStringLiteral("plan.json"), kWaitPlan),
                  QLatin1String(GetParam().option), report }),
        2)
        << Transcript();
    // The message has to open stderr, and with the newline count below it is also the only line
    // there.
    EXPECT_TRUE(err.startsWith(QStringLiteral("brelvo-run: cannot write '%1'").arg(report))) << Transcript();
    EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << "one line: " << Transcript();
}

INSTANTIATE_TEST_SUITE_P(Table, RunnerUnwritableReport,
    ::testing::Values(UnwritableCase { "JUnit", "--junit" }, UnwritableCase { "Json", "--json" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
