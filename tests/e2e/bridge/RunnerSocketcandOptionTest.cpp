// brelvo-run --socketcand [ADDR:]PORT: what it accepts, and a port it cannot listen on.
#include <QTcpServer>

#include "../run/RunnerFixture.h"

namespace {

// Starts brelvo-run with different --socketcand values and checks how the run ends. Bad values and
// a port already taken must both give exit code 2 and a reason in err, so those tests use Run and
// look at its result. A good value keeps the program running, so that test waits for the bridge's
// line, then ends the process itself.
struct BadValue {
    const char* name;
    const char* value;
};

void PrintTo(const BadValue& c, std::ostream* os)
{
    *os << c.name;
}

class RunnerSocketcandBadValue : public Runner, public ::testing::WithParamInterface<BadValue> { };

TEST_P(RunnerSocketcandBadValue, IsRefusedAsABadArgument)
{
    EXPECT_EQ(Run({ MakeProject(9), QStringLiteral("--socketcand"), QString::fromLatin1(GetParam().value) }), 2)
        << Transcript();
    EXPECT_TRUE(err.contains(QStringLiteral("invalid --socketcand"))) << Transcript();
}

INSTANTIATE_TEST_SUITE_P(Table, RunnerSocketcandBadValue,
    ::testing::Values(BadValue { "NotANumber", "abc" }, BadValue { "NoPort", "127.0.0.1:" },
        BadValue { "PortAbove65535", "127.0.0.1:70000" }, BadValue { "ShortAddress", "1.2.3:5" },
        BadValue { "Ipv6", "::1:5" }, BadValue { "Negative", "-1" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runner, SocketcandPortAloneListensOnLoopback)
{
    // Port 0 lets the system pick a free port, so the test cannot clash with one in use.
    EXPECT_TRUE(StartUntil({ MakeProject(9, { { QStringLiteral("demo_1"), {} }, { QStringLiteral("demo_2"), {} } }),
                               QStringLiteral("--socketcand"), QStringLiteral("0") },
        QStringLiteral(" buses ")))
        << Transcript();
    // The first digit must not be 0: the line has to show the port really taken, not the 0 asked
    // for.
    static const QRegularExpression re(QStringLiteral("socketcand 127\\.0\\.0\\.1:[1-9]\\d* buses demo_1 demo_2\n"));
    EXPECT_TRUE(re.match(out).hasMatch()) << Transcript();
    process.terminate();
    EXPECT_EQ(Finish(), 0) << Transcript();
}

TEST_F(Runner, SocketcandPortInUseStopsTheRunBeforeItStarts)
{
    // Must outlive the Run call, as its destructor would free the port.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    EXPECT_EQ(Run({ MakeProject(9), QStringLiteral("--socketcand"),
                  QStringLiteral("127.0.0.1:%1").arg(taken.serverPort()) }),
        2)
        << Transcript();
    EXPECT_TRUE(err.contains(QStringLiteral("--socketcand: cannot listen on 127.0.0.1:"))) << Transcript();
}

} // namespace
