#pragma once
// The link test of the scale benchmark (bench_gui_scale --linktest RATE): the echoing converter
// simulator a window tests against, the figures printed for a finished test, and the same test
// run headless afterwards (the core engine on a connection without a window) for comparison.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <optional>

#include "BuildPaths.h"
#include "SimPeerProcess.h"
#include "WaitFor.h"
#include "channel/CConnection.h"
#include "verify/LinkTest.h"

namespace linktest_under_load {

// Whether a real-time priority can be had (root, or CAP_SYS_NICE), asked once.
inline bool RealTimeAllowed()
{
    static const bool allowed = QProcess::execute(QStringLiteral("chrt"),
                                    { QStringLiteral("--fifo"), QStringLiteral("1"), QStringLiteral("true") })
        == 0;
    return allowed;
}

// The simulator that stands for the converter under test: a TCP server on a free port (ends when
// its client leaves), or UDP on udpPort (0: a free one), that sends every record back.
inline QStringList EchoPeerArguments(bool udp, uint16_t udpPort, int timeoutSeconds)
{
    QStringList args = udp
        ? QStringList { QStringLiteral("--udp"), QString::number(udpPort) }
        : QStringList { QStringLiteral("--listen"), QStringLiteral("0"), QStringLiteral("--exit-on-close") };
    return args
        + QStringList { QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--echo"),
              QStringLiteral("--stats"), QStringLiteral("0"), QStringLiteral("--timeout"),
              QString::number(timeoutSeconds) };
}

// Starts the echoing simulator. A converter has a processor of its own, so how soon it answers is
// not the program's: the simulator runs at a real-time priority where that is allowed. At an
// ordinary priority it shares the program's cores, and a frame that arrives while the program's
// UI thread is busy waits for that thread's time slice on the core it woke on, which would be
// charged to the link (bench/RESULTS.md, "The link test under load").
inline bool StartEchoPeer(SimPeerProcess& peer, bool udp, uint16_t udpPort, int timeoutSeconds)
{
    const QStringList args = EchoPeerArguments(udp, udpPort, timeoutSeconds);
    if (RealTimeAllowed()) {
        return peer.Start(QStringLiteral("chrt"),
            QStringList { QStringLiteral("--fifo"), QStringLiteral("1"), SimProgram() } + args);
    }
    return peer.Start(SimProgram(), args);
}

// The port a simulator started with --listen 0 reports, or 0 when it did not within the time.
inline uint16_t ListeningPort(SimPeerProcess& peer, int timeoutMs)
{
    const QRegularExpression portLine(QStringLiteral("PORT (\\d+)"));
    uint16_t port = 0;
    WaitFor(
        [&] {
            const QRegularExpressionMatch m = portLine.match(QString::fromUtf8(peer.Output()));
            if (m.hasMatch())
                port = uint16_t(m.captured(1).toUInt());
            return port != 0 || !peer.Running();
        },
        timeoutMs);
    return port;
}

inline double LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

// One line of figures: where it ran, the load average when it ended, counts, latency (write to
// the kernel's receipt of the echo) and send lateness (write against the schedule), in µs.
inline void Print(const char* where, const LinkTestSnapshot& s, double loadAtStart)
{
    std::printf(
        "linktest %s rate=%.0f seconds=%.1f load_start=%.2f load_end=%.2f echo_priority=%s finished=%s%s%s "
        "sent=%llu "
        "received=%llu lost=%llu duplicated=%llu out_of_order=%llu corrupted=%llu latency_p50_us=%lld "
        "latency_p99_us=%lld latency_max_us=%lld send_late_p50_us=%lld send_late_p99_us=%lld "
        "send_late_max_us=%lld\n",
        where, s.params.rate, double(s.sendingUs) / 1e6, loadAtStart, LoadAverage(),
        RealTimeAllowed() ? "fifo" : "normal", s.finished ? "yes" : "no",
        s.stoppedEarly ? " stopped_early=" : "", s.stoppedEarly ? qPrintable(s.endReason) : "",
        qulonglong(s.counts.sent), qulonglong(s.counts.received), qulonglong(s.counts.lost),
        qulonglong(s.counts.duplicated), qulonglong(s.counts.outOfOrder), qulonglong(s.counts.corrupted),
        qlonglong(s.latencyP50Us), qlonglong(s.latencyP99Us), qlonglong(s.latencyMaxUs),
        qlonglong(s.sendLatenessP50Us), qlonglong(s.sendLatenessP99Us), qlonglong(s.sendLatenessMaxUs));
    std::fflush(stdout);
}

// The same test on a connection of its own, without any window, against a new echoing simulator.
// Nothing when the simulator or the link did not come up, or the test did not end in time.
inline std::optional<LinkTestSnapshot> RunHeadless(const LinkTestParams& params, bool udp)
{
    const int limitS = int(params.durationMs / 1000) + params.drainMs / 1000 + 60;
    SimPeerProcess peer;
    if (!StartEchoPeer(peer, udp, 0, limitS))
        return std::nullopt;
    const uint16_t port = ListeningPort(peer, 30000);
    if (port == 0)
        return std::nullopt;
    auto connection = std::make_unique<CConnection>();
    CommuCtrlData& commu = connection->m_SaveData.m_CommuCtrlData;
    commu.NetWorkMode = udp ? kUdp : kTcpClient;
    commu.LocalPort = 0;
    commu.RemoteIp[0] = 127;
    commu.RemoteIp[3] = 1;
    commu.RemotePort = port;
    connection->SetName("headless.show");
    connection->Initialise(QString(), QString());
    connection->StartLink();
    std::optional<LinkTestSnapshot> result;
    if (WaitFor([&] { return connection->LinkUp() != 0; }, 10000)) {
        LinkTest test(params, connection.get(), nullptr);
        QObject::connect(
            &test, &LinkTest::finished, &test, [&result](const LinkTestSnapshot& s) { result = s; });
        if (test.Start())
            WaitFor([&] { return result.has_value(); }, limitS * 1000);
    }
    connection->StopLink();
    connection.reset();
    if (udp || !peer.WaitForEnd(5000))
        peer.Terminate(3000); // UDP has no close that would end it
    return result;
}

} // namespace linktest_under_load
