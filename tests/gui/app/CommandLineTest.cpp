// The brelvo program's command line, run as the real binary: what it prints and its exit code,
// and which project a started program opens (seen by the lock file it puts beside it).
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "WaitFor.h"
#include "app/CommandLine.h"
#include "app/ProjectLock.h"

namespace {
constexpr int kProcessWaitMs = 60000;  // generous: the machine is shared

struct ProcessRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Without a display: a program that tried to open a window here would fail with Qt's plugin error.
QProcessEnvironment NoDisplay(const QString& configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return env;
}

ProcessRun RunBrelvo(const QStringList& args, const QString& workDir, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProgram(QStringLiteral(BRELVO_APP_PATH));
    process.setArguments(args);
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(env);
    process.start();
    ProcessRun run;
    if (!process.waitForStarted(kProcessWaitMs) || !process.waitForFinished(kProcessWaitMs)) {
        process.kill();
        process.waitForFinished(kProcessWaitMs);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// ---- print and end ---------------------------------------------------------------------------

struct PrintCase {
    const char* label;
    std::vector<const char*> args;
    int exitCode;
    const char* stdoutHas;  // nullptr: nothing on stdout
    const char* stderrHas;  // nullptr: nothing on stderr
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.label; }

class CommandLinePrints : public AppFixture, public ::testing::WithParamInterface<PrintCase> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Files the arguments name, in the program's working folder.
        project = MakeProject(QStringLiteral("demo"), {0});
        QFile::copy(project, dir.filePath(QStringLiteral("demo.bp")));
        for (const auto& [name, text] : {std::pair{"notes.txt", "hello"}, std::pair{"other.bp", "not a project"}}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
    }
    QString project;
};

TEST_P(CommandLinePrints, ExitCodeAndOutput)
{
    const PrintCase& c = GetParam();
    QStringList args;
    for (const char* a : c.args)
        args << QString::fromUtf8(a);
    const ProcessRun run = RunBrelvo(args, dir.path(), NoDisplay(dir.filePath(QStringLiteral("config"))));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    if (c.stdoutHas)
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.stdoutHas))) << run.out.toStdString();
    else
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    if (c.stderrHas) {
        // One line that says what is wrong, then the usage line.
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("brelvo: "))) << run.err.toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.stderrHas))) << run.err.toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("Usage: brelvo [options] [project.bp]"));
    } else {
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLinePrints,
    ::testing::Values(
        PrintCase{"help", {"--help"}, 0, "Usage: brelvo [options] [project.bp]", nullptr},
        PrintCase{"short_help", {"-h"}, 0, "--lang <zh|en>", nullptr},
        PrintCase{"help_wins_over_a_project", {"demo.bp", "--help"}, 0, "--version", nullptr},
        PrintCase{"version", {"--version"}, 0, "brelvo " BRELVO_VERSION "\n", nullptr},
        PrintCase{"short_version", {"-v"}, 0, "brelvo " BRELVO_VERSION "\n", nullptr},
        PrintCase{"qt_option_let_through", {"-platform", "offscreen", "--version"}, 0, "brelvo " BRELVO_VERSION, nullptr},
        PrintCase{"unknown_option", {"--bogus"}, 2, nullptr, "'bogus'"},
        PrintCase{"language_not_offered", {"--lang", "fr"}, 2, nullptr, "fr"},
        PrintCase{"language_missing", {"--lang"}, 2, nullptr, "--lang"},
        PrintCase{"two_projects", {"demo.bp", "demo.bp"}, 2, nullptr, "demo.bp"},
        PrintCase{"missing_project", {"missing.bp"}, 2, nullptr, "missing.bp"},
        PrintCase{"not_a_bp_file", {"notes.txt"}, 2, nullptr, "notes.txt"},
        PrintCase{"bp_that_is_no_project", {"other.bp"}, 2, nullptr, "other.bp"},
        PrintCase{"folder_named_bp", {"."}, 2, nullptr, "."}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- parsed values ---------------------------------------------------------------------------

TEST_F(AppFixture, CommandLineGivesTheProjectAsAnAbsolutePathAndTheLanguage)
{
    const QString project = MakeProject(QStringLiteral("demo"), {});
    const QString relative = QDir::current().relativeFilePath(project);
    const CommandLineRequest request =
        CommandLine::Parse({QStringLiteral("brelvo"), QStringLiteral("--lang"), QStringLiteral("en"), relative});
    ASSERT_EQ(request.action, CommandLineRequest::Action::Run) << request.error.toStdString();
    EXPECT_EQ(request.projectPath, project);
    EXPECT_EQ(request.language, QStringLiteral("en"));

    const CommandLineRequest plain = CommandLine::Parse({QStringLiteral("brelvo")});
    ASSERT_EQ(plain.action, CommandLineRequest::Action::Run);
    EXPECT_TRUE(plain.projectPath.isEmpty());
    EXPECT_TRUE(plain.language.isEmpty());
}

// ---- a started program -----------------------------------------------------------------------

struct StartCase {
    const char* label;
    std::vector<const char*> args;  // "@named" stands for the named project's path
    bool opensNamed;                // else the remembered project opens
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

class CommandLineStarts : public AppFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(CommandLineStarts, OpensTheNamedProjectOrElseTheRememberedOne)
{
    const StartCase& c = GetParam();
    const QString named = MakeProject(QStringLiteral("named"), {0});
    const QString remembered = MakeProject(QStringLiteral("remembered"), {0});
    const QString configHome = dir.filePath(QStringLiteral("config"));
    {
        QSettings settings(configHome + QStringLiteral("/Brelvo/Brelvo.conf"), QSettings::IniFormat);
        settings.setValue(CBrelvoApp::ProjectPathKey(), remembered);
    }
    QStringList args;
    for (const char* a : c.args)
        args << (QString::fromUtf8(a) == QStringLiteral("@named") ? named : QString::fromUtf8(a));

    QProcess process;
    process.setProgram(QStringLiteral(BRELVO_APP_PATH));
    process.setArguments(args);
    QProcessEnvironment env = NoDisplay(configHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start();
    ASSERT_TRUE(process.waitForStarted(kProcessWaitMs));

    const QString expected = ProjectLock::LockFileFor(c.opensNamed ? named : remembered);
    const QString other = ProjectLock::LockFileFor(c.opensNamed ? remembered : named);
    const bool locked = WaitFor([&] { return QFileInfo::exists(expected) || process.state() == QProcess::NotRunning; },
                                kProcessWaitMs);
    EXPECT_TRUE(locked && QFileInfo::exists(expected)) << process.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished(kProcessWaitMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineStarts,
    ::testing::Values(StartCase{"no_argument", {}, false},
                      StartCase{"project_argument", {"@named"}, true},
                      StartCase{"language_and_project", {"--lang", "en", "@named"}, true},
                      StartCase{"language_only", {"--lang", "zh"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
