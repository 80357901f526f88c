/*
 * Checks how brelvo-sim command lines become options or errors, at two levels. Tables of accepted
 * and refused argument lists go through Args into ParseSimOptions in this process, and the
 * expected action decides whether the options or the error text are looked at next. The last table
 * starts the built program with QProcess and compares exit code, standard output and standard
 * error, which covers the way from a parse result to what a script sees. The cases share no
 * changing state, so they can run alone or in any order.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <vector>

#include "BuildPaths.h"
#include "../../../tools/brelvo-sim/SimOptions.h"

namespace {

// Builds the list in the shape of QCoreApplication::arguments(), with the program name as element
// 0. {"--udp", "0"} becomes three strings, so the first option of a case does not stand where the
// program name belongs.
QStringList Args(std::vector<const char*> items)
{
    QStringList list{QStringLiteral("brelvo-sim")};
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

struct GoodCase {
    const char* name;
    std::vector<const char*> args;
    std::function<void(const SimOptions&)> check;
};

class SimOptionsGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(SimOptionsGood, ParsesIntoOptions)
{
    const SimParseResult result = ParseSimOptions(Args(GetParam().args));
    // Stops on a refused line, so check does not run on the options of a failed parse.
    ASSERT_EQ(result.action, SimParseResult::Action::Run) << result.error.toStdString();
    GetParam().check(result.options);
}

// Must stay above the instantiation below: the vector and std::function members are built at
// start-up in order of definition, and ValuesIn copies the elements at that point.
const GoodCase kGoodCases[] = {
    {"ListenDefaults", {"--listen", "0"},
     [](const SimOptions& o) {
         EXPECT_EQ(o.mode, SimMode::TcpServer);
         // Port 0 is accepted for the local side, where sockets take it as a request for any free
         // port. As a --connect target it is refused, see ConnectPortZero.
         EXPECT_EQ(o.localPort, 0);
         EXPECT_EQ(o.bindAddress, QHostAddress(QHostAddress::AnyIPv4));
         EXPECT_FALSE(o.generating());
         EXPECT_FALSE(o.echo);
         EXPECT_EQ(o.statsIntervalMs, 1000);
         EXPECT_EQ(o.identifier, 0x100u);
         EXPECT_EQ(o.dataLength, 8);
     }},
    {"ListenEchoBound", {"--listen", "65535", "--bind", "127.0.0.1", "--echo", "--exit-on-close"},
     [](const SimOptions& o) {
         EXPECT_EQ(o.localPort, 65535);
         EXPECT_EQ(o.bindAddress, QHostAddress(QStringLiteral("127.0.0.1")));
         EXPECT_TRUE(o.echo);
         EXPECT_TRUE(o.exitOnClose);
     }},
    {"ConnectWithTimeout", {"--connect", "10.1.2.3:4001", "--connect-timeout", "250"},
     [](const SimOptions& o) {
         EXPECT_EQ(o.mode, SimMode::TcpClient);
         EXPECT_EQ(o.remoteAddress, QHostAddress(QStringLiteral("10.1.2.3")));
         EXPECT_EQ(o.remotePort, 4001);
         EXPECT_TRUE(o.hasRemote);
         EXPECT_EQ(o.connectTimeoutMs, 250);
     }},
    {"ConnectLocalhost", {"--connect", "localhost:9000"},
     [](const SimOptions& o) { EXPECT_EQ(o.remoteAddress, QHostAddress(QHostAddress::LocalHost)); }},
    {"UdpWithTarget", {"--udp", "0", "--to", "127.0.0.1:9001"},
     [](const SimOptions& o) {
         EXPECT_EQ(o.mode, SimMode::Udp);
         EXPECT_TRUE(o.hasRemote);
         EXPECT_EQ(o.remotePort, 9001);
     }},
    {"UdpWithoutTarget", {"--udp", "7000"},
     [](const SimOptions& o) {
         EXPECT_EQ(o.localPort, 7000);
         // --to is optional with --udp, and hasRemote tells that no target was given.
         EXPECT_FALSE(o.hasRemote);
     }},
    {"GenerationFields",
     {"--connect", "127.0.0.1:1", "--rate", "20000", "--count", "5000", "--duration", "2.5", "--batch", "4096",
      "--id", "0x18FF0102", "--extended", "--remote", "--len", "0"},
     [](const SimOptions& o) {
         // --rate switches generation on; ListenDefaults, without it, expects false. --count,
         // --len and --extended are refused when --rate is absent.
         EXPECT_TRUE(o.generating());
         EXPECT_DOUBLE_EQ(o.rate, 20000);
         EXPECT_EQ(o.count, 5000u);
         EXPECT_DOUBLE_EQ(o.durationSec, 2.5);
         // The top of the range for a TCP mode. With --udp the limit is 53, so this value depends
         // on the --connect above.
         EXPECT_EQ(o.maxBatch, 4096);
         EXPECT_EQ(o.identifier, 0x18FF0102u);
         EXPECT_TRUE(o.extended);
         EXPECT_TRUE(o.remote);
         // Zero is a valid length and differs from the default of 8, so this fails if an explicit
         // 0 is treated as not given.
         EXPECT_EQ(o.dataLength, 0);
     }},
    {"IdentifierWithoutPrefix", {"--udp", "0", "--rate", "1", "--id", "7ff"},
     [](const SimOptions& o) { EXPECT_EQ(o.identifier, 0x7FFu); }},
    {"FractionalRate", {"--udp", "0", "--rate", "0.5", "--batch", "53"},
     [](const SimOptions& o) {
         EXPECT_DOUBLE_EQ(o.rate, 0.5);
         EXPECT_EQ(o.maxBatch, 53);
     }},
    {"ReceivingAndEnding",
     {"--listen", "0", "--print", "--verify", "--expect", "42", "--stats", "0", "--timeout", "3", "--linger",
      "100"},
     [](const SimOptions& o) {
         EXPECT_TRUE(o.printFrames);
         EXPECT_TRUE(o.verify);
         EXPECT_EQ(o.expect, 42u);
         // 0 is allowed here, while --timeout and --expect refuse it in the table of bad cases.
         EXPECT_EQ(o.statsIntervalMs, 0);
         EXPECT_DOUBLE_EQ(o.timeoutSec, 3);
         EXPECT_EQ(o.lingerMs, 100);
     }},
};

// The case name becomes the end of the test name, as in
// Table/SimOptionsGood.ParsesIntoOptions/ListenDefaults, so it must be unique in the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SimOptionsGood, ::testing::ValuesIn(kGoodCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::vector<const char*> args;
    const char* messagePart;  // the error must name what is wrong
};

class SimOptionsBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(SimOptionsBad, IsRefusedWithAReason)
{
    const SimParseResult result = ParseSimOptions(Args(GetParam().args));
    ASSERT_EQ(result.action, SimParseResult::Action::Error);
    // A case-sensitive substring check: the rest of the wording may change, but the option, value
    // or range named by the case must stay.
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(GetParam().messagePart)))
        << "error was: " << result.error.toStdString();
}

// Generator cases with a bad value also pass --rate 1. Without it, --count 0 would be refused with
// "--count needs --rate", which contains the expected "--count" too, and the range check would go
// untested. The batch limit depends on the mode: 54 is too many for --udp, 4097 for --listen.
const BadCase kBadCases[] = {
    {"NoMode", {"--echo"}, "exactly one"},
    {"TwoModes", {"--listen", "0", "--udp", "0"}, "exactly one"},
    {"UnknownOption", {"--listen", "0", "--speed", "3"}, "speed"},
    {"MissingValue", {"--listen"}, "listen"},
    {"PortTooBig", {"--listen", "65536"}, "65536"},
    {"PortNotNumber", {"--udp", "abc"}, "abc"},
    {"NegativePort", {"--udp", "-1"}, "-1"},
    {"ConnectWithoutPort", {"--connect", "127.0.0.1"}, "127.0.0.1"},
    {"ConnectPortZero", {"--connect", "127.0.0.1:0"}, "--connect"},
    {"ConnectHostName", {"--connect", "example.org:80"}, "example.org"},
    {"ConnectIpv6", {"--connect", "::1:80"}, "--connect"},
    {"ToWithoutUdp", {"--listen", "0", "--to", "127.0.0.1:5"}, "--to"},
    {"BadTo", {"--udp", "0", "--to", "1.2.3.4.5:6"}, "1.2.3.4.5"},
    {"BindOnClient", {"--connect", "127.0.0.1:5", "--bind", "127.0.0.1"}, "--bind"},
    {"BadBind", {"--listen", "0", "--bind", "300.0.0.1"}, "300.0.0.1"},
    {"ConnectTimeoutOnServer", {"--listen", "0", "--connect-timeout", "5"}, "--connect-timeout"},
    {"ConnectTimeoutZero", {"--connect", "127.0.0.1:5", "--connect-timeout", "0"}, "--connect-timeout"},
    {"ExitOnCloseWithUdp", {"--udp", "0", "--exit-on-close"}, "--exit-on-close"},
    {"RateZero", {"--listen", "0", "--rate", "0"}, "--rate"},
    {"RateNotNumber", {"--listen", "0", "--rate", "fast"}, "fast"},
    {"RateTooHigh", {"--listen", "0", "--rate", "20000000"}, "--rate"},
    {"CountWithoutRate", {"--listen", "0", "--count", "5"}, "--count needs --rate"},
    {"LenWithoutRate", {"--listen", "0", "--len", "4"}, "--len needs --rate"},
    {"ExtendedWithoutRate", {"--listen", "0", "--extended"}, "--extended needs --rate"},
    {"CountZero", {"--listen", "0", "--rate", "1", "--count", "0"}, "--count"},
    {"CountNegative", {"--listen", "0", "--rate", "1", "--count", "-3"}, "--count"},
    {"DurationZero", {"--listen", "0", "--rate", "1", "--duration", "0"}, "--duration"},
    {"UdpBatchAbove53", {"--udp", "0", "--rate", "1", "--batch", "54"}, "1 to 53"},
    {"TcpBatchAbove4096", {"--listen", "0", "--rate", "1", "--batch", "4097"}, "1 to 4096"},
    {"BatchZero", {"--listen", "0", "--rate", "1", "--batch", "0"}, "--batch"},
    {"IdNineDigits", {"--listen", "0", "--rate", "1", "--id", "123456789"}, "--id"},
    {"IdNotHex", {"--listen", "0", "--rate", "1", "--id", "12G"}, "12G"},
    {"IdEmptyAfterPrefix", {"--listen", "0", "--rate", "1", "--id", "0x"}, "--id"},
    {"LenNine", {"--listen", "0", "--rate", "1", "--len", "9"}, "--len"},
    {"ExpectZero", {"--listen", "0", "--expect", "0"}, "--expect"},
    {"StatsNegative", {"--listen", "0", "--stats", "-1"}, "--stats"},
    {"TimeoutZero", {"--listen", "0", "--timeout", "0"}, "--timeout"},
    {"LingerNegative", {"--listen", "0", "--linger", "-5"}, "--linger"},
    {"PositionalArgument", {"--listen", "0", "extra"}, "extra"},
};

INSTANTIATE_TEST_SUITE_P(Table, SimOptionsBad, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimOptions, HelpExplainsEveryOptionWithAnExample)
{
    const SimParseResult result = ParseSimOptions(Args({"--help"}));
    ASSERT_EQ(result.action, SimParseResult::Action::Help);
    EXPECT_TRUE(result.helpText.startsWith(QStringLiteral("Usage: brelvo-sim")));
    // This list is kept by hand, so a new option is covered once its name is added here. The name
    // is printed on failure because one line checks them all.
    for (const char* option : {"--listen", "--connect", "--udp", "--to", "--bind", "--connect-timeout", "--echo",
                               "--rate", "--count", "--duration", "--batch", "--id", "--extended", "--remote",
                               "--len", "--print", "--verify", "--expect", "--stats", "--exit-on-close",
                               "--timeout", "--linger", "--version"})
        EXPECT_TRUE(result.helpText.contains(QString::fromUtf8(option))) << option;
    EXPECT_TRUE(result.helpText.contains(QStringLiteral("Examples:")));
}

TEST(SimOptions, VersionIsAnAction)
{
    // No mode option is given, yet this is not the "exactly one" error: --version takes precedence
    // over the mode rule.
    EXPECT_EQ(ParseSimOptions(Args({"--version"})).action, SimParseResult::Action::Version);
}

// The real binary: what a user or a script sees for good and bad command lines.
struct ProcessCase {
    const char* name;
    std::vector<const char*> args;
    int exitCode;
    const char* stdoutPart;
    const char* stderrPart;
};

class SimBinaryArguments : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(SimBinaryArguments, ExitCodeAndMessage)
{
    // Args is not used here, because QProcess passes the program as the first argument itself; a
    // second copy of the name would arrive as a positional argument.
    QStringList args;
    for (const char* a : GetParam().args)
        args << QString::fromUtf8(a);
    QProcess process;
    process.start(SimProgram(), args);
    // False after 30 seconds or when the program cannot be started. A bad line that was accepted
    // by mistake could leave a listening program running, and this limit turns that into a failure
    // instead of a hang.
    ASSERT_TRUE(process.waitForFinished(30000));
    // The exit code is meaningful only after a normal exit, so a crash is reported on its own.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), GetParam().exitCode);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(out.contains(QString::fromUtf8(GetParam().stdoutPart))) << out.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(GetParam().stderrPart))) << err.toStdString();
}

// A few representatives of the parser's outcomes, checked here for exit code and stream as well.
// 70000 is above the 65535 limit, and the message must quote it as typed.
const ProcessCase kProcessCases[] = {
    {"Version", {"--version"}, 0, "brelvo-sim 1.0.2.0\n", ""},
    {"Help", {"--help"}, 0, "--rate <n>", ""},
    {"NoArguments", {}, 2, "", "brelvo-sim: give exactly one of --listen, --connect and --udp"},
    {"UnknownOption", {"--listen", "0", "--bogus"}, 2, "", "bogus"},
    {"BadPort", {"--listen", "70000"}, 2, "", "invalid port '70000'"},
    {"CountWithoutRate", {"--udp", "0", "--count", "3"}, 2, "", "--count needs --rate"},
};

INSTANTIATE_TEST_SUITE_P(Table, SimBinaryArguments, ::testing::ValuesIn(kProcessCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
