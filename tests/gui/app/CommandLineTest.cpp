// The brelvo program's command line, run as the real binary: what it prints and its exit code,
// in which language, which project a started program opens (seen by the lock file it puts beside
// it), a start without a display, and the end a signal asks for.
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "AppFixture.h"
#include "WaitFor.h"
#include "app/CommandLine.h"
#include "app/ProjectLock.h"

namespace {
constexpr int kProcessWaitMs = 60000;  // generous: the machine is shared

// An exit code of -1 means that the program did not start, did not end in time or crashed. No case
// expects -1, so each of these fails the comparison.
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
    // The xcb plugin needs an X server, which cannot be reached once DISPLAY is gone. Tests that
    // want a running program replace this value with offscreen.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Keeps the started program away from the settings of whoever runs the tests, and points it to
    // the folder that StoreLanguage writes to.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return env;
}

// The user's stored language choice, as the View menu keeps it.
void StoreLanguage(const QString& configHome, const char* code)
{
    // On Unix, QSettings keeps the user's settings for organisation and application "Brelvo" in
    // this file below XDG_CONFIG_HOME, so the started program reads what is written here.
    QSettings settings(configHome + QStringLiteral("/Brelvo/Brelvo.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Interface/Language"), QString::fromLatin1(code));
    settings.sync();
}

bool HasChinese(const QString& text)
{
    // Matches ideographs by their script. Full-width punctuation such as the colon in the usage
    // line does not count.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// Runs the program to its end and collects both outputs. It suits only runs that end by
// themselves; a program that opens its window would stay until the time limit and be killed.
ProcessRun RunBrelvo(const QStringList& args, const QString& workDir, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProgram(AppProgram());
    process.setArguments(args);
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(env);
    process.start();
    ProcessRun run;
    // After a timeout the process is killed and waited for, so that the QProcess is not destroyed
    // while its program runs. The result then keeps the -1 and empty texts it was made with.
    if (!process.waitForStarted(kProcessWaitMs) || !process.waitForFinished(kProcessWaitMs)) {
        process.kill();
        process.waitForFinished(kProcessWaitMs);
        return run;
    }
    // exitCode means nothing after a crash, so the exit status is asked first.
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
    bool english = false;   // said in English (--lang en); else in Chinese, the default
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
        // Three different ways to be no project: the wrong extension, text that is not JSON, and
        // valid JSON without a project's content.
        for (const auto& [name, text] : {std::pair{"notes.txt", "hello"}, std::pair{"other.bp", "not a project"},
                                         std::pair{"notours.bp", R"({"x":1})"}}) {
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
    // The working folder is the temporary one, so relative names in the arguments resolve to the
    // files made in SetUp.
    const ProcessRun run = RunBrelvo(args, dir.path(), NoDisplay(dir.filePath(QStringLiteral("config"))));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    if (c.stdoutHas)
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.stdoutHas))) << run.out.toStdString();
    else
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    if (c.stderrHas) {
        // One line that says what is wrong, then the usage line.
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The newline at the end would give an empty third part, which SkipEmptyParts drops. Extra
        // lines, such as a warning from Qt, fail the test.
        ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("brelvo: "))) << run.err.toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.stderrHas))) << run.err.toStdString();
        EXPECT_EQ(lines[1], c.english ? QStringLiteral("Usage: brelvo [options] [project.bp]")
                                      : QStringLiteral("用法：brelvo [选项] [project.bp]"));
    } else {
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // One language for everything said, Qt's own words of the help and its errors included.
    const QString said = run.out + run.err;
    if (c.english) {
        EXPECT_FALSE(HasChinese(said)) << said.toStdString();
    } else {
        // Latin letters as such cannot be forbidden in a Chinese run, since program, option and
        // file names keep them. So only headings and phrases that have a translation are looked
        // for.
        for (const char* english : {"Usage:", "Options:", "Arguments:", "Unknown option"})
            EXPECT_FALSE(said.contains(QLatin1String(english))) << said.toStdString();
    }
}

// Exit code 0 goes with text on stdout alone, 2 with text on stderr alone. In
// "help_wins_over_a_project" a valid project is named too, yet the help is printed and no window
// is tried, which would fail without a display. In "qt_option_let_through" the "-platform
// offscreen" must not be reported as unknown. The last argument names each test by its label, so
// labels must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLinePrints,
    ::testing::Values(
        PrintCase{"help", {"--help"}, 0, "用法：brelvo [选项] [project.bp]", nullptr},
        PrintCase{"help_in_english", {"--lang", "en", "--help"}, 0, "Usage: brelvo [options] [project.bp]", nullptr,
                  true},
        PrintCase{"short_help", {"-h"}, 0, "--lang <zh|en>", nullptr},
        PrintCase{"help_wins_over_a_project", {"demo.bp", "--help"}, 0, "--version", nullptr},
        PrintCase{"version", {"--version"}, 0, "brelvo " BRELVO_VERSION "\n", nullptr},
        PrintCase{"short_version", {"-v"}, 0, "brelvo " BRELVO_VERSION "\n", nullptr},
        PrintCase{"qt_option_let_through", {"-platform", "offscreen", "--version"}, 0, "brelvo " BRELVO_VERSION, nullptr},
        PrintCase{"unknown_option", {"--bogus"}, 2, nullptr, "未知选项“bogus”"},
        PrintCase{"unknown_option_in_english", {"--lang", "en", "--bogus"}, 2, nullptr, "Unknown option 'bogus'.", true},
        PrintCase{"language_not_offered", {"--lang", "fr"}, 2, nullptr, "fr"},
        PrintCase{"language_missing", {"--lang"}, 2, nullptr, "--lang"},
        PrintCase{"two_projects", {"demo.bp", "demo.bp"}, 2, nullptr, "demo.bp"},
        PrintCase{"missing_project", {"missing.bp"}, 2, nullptr, "missing.bp"},
        PrintCase{"not_a_bp_file", {"notes.txt"}, 2, nullptr, "notes.txt"},
        PrintCase{"bp_that_is_no_project", {"other.bp"}, 2, nullptr, "other.bp"},
        PrintCase{"json_that_is_no_project", {"notours.bp"}, 2, nullptr, "notours.bp"},
        PrintCase{"json_that_is_no_project_in_english", {"--lang", "en", "notours.bp"}, 2, nullptr,
                  "\"notours.bp\" is not a readable Brelvo project file", true},
        PrintCase{"folder_named_bp", {"."}, 2, nullptr, "."}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- the language of what is printed ---------------------------------------------------------

struct LanguageCase {
    const char* label;
    // With an empty string no settings file is written, so the run falls back to the default
    // language.
    const char* stored;  // the user's choice, "" for none
    std::vector<const char*> args;
    bool english;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.label; }

class CommandLineLanguage : public AppFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(CommandLineLanguage, CommandLineElseTheStoredChoiceDecides)
{
    const LanguageCase& c = GetParam();
    const QString configHome = dir.filePath(QStringLiteral("config"));
    if (*c.stored)
        StoreLanguage(configHome, c.stored);
    QStringList args;
    for (const char* a : c.args)
        args << QString::fromUtf8(a);
    const ProcessRun run = RunBrelvo(args, dir.path(), NoDisplay(configHome));
    // Help goes to stdout and errors to stderr, but both contain the usage line, so the joined
    // text can be checked the same way for each.
    const QString said = run.out + run.err;
    // Empty output would pass the checks for absent text below.
    ASSERT_FALSE(said.isEmpty());
    if (c.english) {
        EXPECT_TRUE(said.contains(QStringLiteral("Usage: brelvo [options] [project.bp]"))) << said.toStdString();
        EXPECT_FALSE(HasChinese(said)) << said.toStdString();
    } else {
        EXPECT_TRUE(said.contains(QStringLiteral("用法：brelvo [选项] [project.bp]"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Usage:"))) << said.toStdString();
    }
}

// The stored choice counts when the command line offers no usable one: "--lang fr" is an error,
// and with "en" stored it is reported in English. The language must be settled before an error is
// worded, since "--bogus --lang en" is answered in English although the bad option comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineLanguage,
    ::testing::Values(LanguageCase{"stored_english_help", "en", {"--help"}, true},
                      LanguageCase{"command_line_wins_over_the_stored_choice", "en", {"--lang", "zh", "--help"}, false},
                      LanguageCase{"stored_english_error", "en", {"--bogus"}, true},
                      LanguageCase{"language_after_the_bad_option", "", {"--bogus", "--lang", "en"}, true},
                      LanguageCase{"language_not_offered_leaves_the_stored_choice", "en", {"--lang", "fr"}, true},
                      LanguageCase{"stored_chinese_missing_project", "zh", {"missing.bp"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Looks for the headings and two descriptions one by one, where the cases above check only the
// usage line and the absence of English headings.
TEST_F(AppFixture, ChineseHelpHasChineseHeadingsAndDescriptions)
{
    const ProcessRun run = RunBrelvo({QStringLiteral("--help")}, dir.path(), NoDisplay(dir.filePath(QStringLiteral("c"))));
    ASSERT_EQ(run.exitCode, 0);
    for (const char* text : {"用法：", "选项：", "参数：", "显示本帮助并退出。", "界面语言"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(text))) << text << "\n" << run.out.toStdString();
}

// ---- no display ------------------------------------------------------------------------------

struct DisplayCase {
    const char* label;
    const char* platformVariable;  // QT_QPA_PLATFORM, nullptr: unset
    std::vector<const char*> args;
    // Names what is lacking, so a case can tell a missing X display from a missing Wayland one.
    const char* saysInLine;        // part of the one line on stderr
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.label; }

class NoDisplayStart : public AppFixture, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(NoDisplayStart, SaysSoInOneLineAndEndsWithTwo)
{
    const DisplayCase& c = GetParam();
    QProcessEnvironment env = NoDisplay(dir.filePath(QStringLiteral("config")));
    // NoDisplay has set xcb. Removing it lets the case decide, and a null platformVariable leaves
    // the variable unset.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (c.platformVariable)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platformVariable));
    // No Wayland compositor's socket either.
    QDir(dir.path()).mkpath(QStringLiteral("runtime"));
    // Wayland clients look for the compositor's socket in this folder, even when WAYLAND_DISPLAY
    // is unset. An empty folder keeps the program from finding the session the tests run in.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    const QString project = MakeProject(QStringLiteral("demo"), {0});
    QStringList args;
    for (const char* a : c.args)
        args << QString::fromUtf8(a);
    // The project is valid and comes last, after the case's options, so an exit code of 2 cannot
    // be blamed on the arguments.
    args << project;
    const ProcessRun run = RunBrelvo(args, dir.path(), env);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line only: the arguments are right, so no usage line follows as it does after a wrong
    // one.
    ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("brelvo: "))) << run.err.toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.saysInLine))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::LockFileFor(project))) << "no window, no lock";
}

// In the last case the variable alone would let the program start, as offscreen needs no display.
// The option asks for xcb, so the complaint must be about DISPLAY.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplayStart,
    ::testing::Values(DisplayCase{"nothing_set", nullptr, {}, "找不到图形显示"},
                      DisplayCase{"nothing_set_in_english", nullptr, {"--lang", "en"}, "no display"},
                      DisplayCase{"xcb_without_an_x_display", "xcb", {}, "DISPLAY"},
                      DisplayCase{"wayland_without_a_compositor", "wayland", {}, "WAYLAND_DISPLAY"},
                      DisplayCase{"platform_option_wins_over_the_variable", "offscreen", {"-platform", "xcb"}, "DISPLAY"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- parsed values ---------------------------------------------------------------------------

TEST_F(AppFixture, CommandLineGivesTheProjectAsAnAbsolutePathAndTheLanguage)
{
    // No ports, so the project has its root node and no window files; the parser needs no more to
    // accept it.
    const QString project = MakeProject(QStringLiteral("demo"), {});
    // Relative to this test program's own folder, because Parse runs inside it and not in a
    // started process.
    const QString relative = QDir::current().relativeFilePath(project);
    const CommandLineRequest request =
        CommandLine::Parse({QStringLiteral("brelvo"), QStringLiteral("--lang"), QStringLiteral("en"), relative});
    ASSERT_EQ(request.action, CommandLineRequest::Action::Run) << request.error.toStdString();
    EXPECT_EQ(request.projectPath, project);
    EXPECT_EQ(request.language, QStringLiteral("en"));

    // The list begins with the program name, as argv does. With nothing after it the request is
    // still to run, and the empty strings say that neither a project nor a language was given.
    const CommandLineRequest plain = CommandLine::Parse({QStringLiteral("brelvo")});
    ASSERT_EQ(plain.action, CommandLineRequest::Action::Run);
    EXPECT_TRUE(plain.projectPath.isEmpty());
    EXPECT_TRUE(plain.language.isEmpty());
}

// ---- a started program -----------------------------------------------------------------------

struct StartCase {
    const char* label;
    // The real path lies in a temporary folder and is not known when the cases are listed, hence
    // the placeholder.
    std::vector<const char*> args;  // "@named" stands for the named project's path
    bool opensNamed;                // else the remembered project opens
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

// Both projects exist and can be opened in each case, so only the choice between them is tested.
class CommandLineStarts : public AppFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(CommandLineStarts, OpensTheNamedProjectOrElseTheRememberedOne)
{
    const StartCase& c = GetParam();
    const QString named = MakeProject(QStringLiteral("named"), {0});
    const QString remembered = MakeProject(QStringLiteral("remembered"), {0});
    const QString configHome = dir.filePath(QStringLiteral("config"));
    {
        // The inner block ends the life of the settings object, which writes the value to the file
        // before the program starts and reads it.
        QSettings settings(configHome + QStringLiteral("/Brelvo/Brelvo.conf"), QSettings::IniFormat);
        settings.setValue(CBrelvoApp::ProjectPathKey(), remembered);
    }
    QStringList args;
    for (const char* a : c.args)
        args << (QString::fromUtf8(a) == QStringLiteral("@named") ? named : QString::fromUtf8(a));

    // RunBrelvo would wait for the program to end, but here it has to stay open while its lock
    // file is looked at.
    QProcess process;
    process.setProgram(AppProgram());
    process.setArguments(args);
    QProcessEnvironment env = NoDisplay(configHome);
    // Replaces the xcb set by NoDisplay, so the program can open its window without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start();
    ASSERT_TRUE(process.waitForStarted(kProcessWaitMs));

    const QString expected = ProjectLock::LockFileFor(c.opensNamed ? named : remembered);
    const QString other = ProjectLock::LockFileFor(c.opensNamed ? remembered : named);
    // Waiting also stops when the program has ended, so a failed start is reported at once and not
    // after the full minute. A true result therefore does not prove that the lock exists, and the
    // next check looks for the file again.
    const bool locked = WaitFor([&] { return QFileInfo::exists(expected) || process.state() == QProcess::NotRunning; },
                                kProcessWaitMs);
    EXPECT_TRUE(locked && QFileInfo::exists(expected)) << process.readAllStandardError().toStdString();
    // Looked at only once the expected lock is there, when the program has made its choice. A
    // program that opened both projects would fail here.
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(process.state(), QProcess::Running);
    // Nothing about the ending is tested here, so the program is killed outright. A lock file it
    // leaves behind goes with the temporary folder.
    process.kill();
    process.waitForFinished(kProcessWaitMs);
}

// "language_only" shows that an option is not taken for a project: with "--lang zh" the remembered
// project still opens.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineStarts,
    ::testing::Values(StartCase{"no_argument", {}, false},
                      StartCase{"project_argument", {"@named"}, true},
                      StartCase{"language_and_project", {"--lang", "en", "@named"}, true},
                      StartCase{"language_only", {"--lang", "zh"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- ending on a signal ----------------------------------------------------------------------

struct SignalCase {
    const char* label;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.label; }

// Needs a program that is up and running, so each case starts its own on the offscreen platform.
class EndOnSignal : public AppFixture, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndOnSignal, EndsAsExitDoesAndRemovesTheLock)
{
    const QString project = MakeProject(QStringLiteral("demo"), {0});
    const QString configHome = dir.filePath(QStringLiteral("config"));
    QProcess process;
    process.setProgram(AppProgram());
    // The project comes from the argument and nothing is stored beforehand. The value found in the
    // settings at the end can then only have been written by the program itself.
    process.setArguments({project});
    QProcessEnvironment env = NoDisplay(configHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start();
    ASSERT_TRUE(process.waitForStarted(kProcessWaitMs));
    const QString lock = ProjectLock::LockFileFor(project);
    // The lock shows that start-up has got as far as the project. A signal sent right after the
    // start could arrive before the program is ready for it and simply end it.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(lock) || process.state() == QProcess::NotRunning; },
                        kProcessWaitMs));
    ASSERT_TRUE(QFileInfo::exists(lock)) << process.readAllStandardError().toStdString();

    // A result of 0 means that the signal was sent; whether the program heeds it shows below.
    ASSERT_EQ(::kill(pid_t(process.processId()), GetParam().signal), 0);
    const bool ended = process.waitForFinished(kProcessWaitMs);
    // The variable keeps the result of the first wait, so killing a program that hangs cleans up
    // without hiding the failure.
    if (!ended) {
        process.kill();
        process.waitForFinished(kProcessWaitMs);
    }
    ASSERT_TRUE(ended) << "still running after the signal";
    // By default each of these signals ends a process, which QProcess reports as CrashExit.
    // NormalExit with code 0 shows that the program caught the signal and left in its own way.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed by the signal";
    EXPECT_EQ(process.exitCode(), 0);
    // Unlike in the start tests, where the program is killed, the lock must be gone here, or a
    // later start would find it.
    EXPECT_FALSE(QFileInfo::exists(lock));
    // As at Exit, the project is remembered for the next start.
    QSettings settings(configHome + QStringLiteral("/Brelvo/Brelvo.conf"), QSettings::IniFormat);
    // Read after the process has ended, so the program has had its chance to write its settings.
    EXPECT_EQ(settings.value(CBrelvoApp::ProjectPathKey()).toString(), project);
}

// The three common requests to end: from a service manager or a plain kill, from Ctrl+C, and from
// a terminal that closes.
INSTANTIATE_TEST_SUITE_P(Signals, EndOnSignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
