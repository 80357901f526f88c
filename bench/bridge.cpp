// The socketcand bridge under load: one connection receiving a steady rate of numbered frames from
// the converter simulator over loopback TCP, served as a bus to raw-socket readers. Each reader
// (a thread of its own, plain blocking sockets) checks that it gets every frame in order; the link's
// count is checked against what the simulator sent. The same run is made first without readers, so
// the connection thread's CPU time with and without the bridge gives the bridge's cost per frame.
//
//   bench_bridge [--rate 20000] [--seconds 10] [--clients 4]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "BridgeReader.h"
#include "BuildPaths.h"
#include "SimPeerProcess.h"
#include "bridge/SocketcandServer.h"
#include "channel/CConnection.h"

namespace {

uint16_t FreeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

double ThreadCpuSeconds()
{
    rusage r {};
    getrusage(RUSAGE_THREAD, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until pred holds or the time is up. The thread sleeps in the loop between
// events (the predicate is asked every 5 ms), so its CPU time is the work of the link and bridge.
template <typename Pred>
bool RunUntil(Pred pred, int timeoutMs)
{
    if (pred())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer t;
    t.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred() || t.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    return pred();
}

qint64 SummaryValue(const QByteArray& output, const char* key)
{
    const QRegularExpression re(QStringLiteral("SUMMARY.*\\b%1=(\\d+)").arg(QLatin1String(key)));
    const auto m = re.match(QString::fromLatin1(output));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

struct RunResult {
    qint64 sent = -1;
    int64_t counted = 0;
    double threadCpu = 0;
    double seconds = 0;
    bool ok = false;
};

RunResult RunOnce(int rate, int seconds, int clients)
{
    RunResult result;
    SocketcandServer server;
    QString error;
    if (!server.Listen(QHostAddress(QHostAddress::LocalHost), 0, &error)) {
        std::fprintf(stderr, "bridge: %s\n", qPrintable(error));
        return result;
    }
    CConnection conn;
    const uint16_t linkPort = FreeTcpPort();
    CommuCtrlData& c = conn.m_SaveData.m_CommuCtrlData;
    c.NetWorkMode = kTcpServer;
    c.LocalPort = linkPort;
    conn.SetName("bench_1.show");
    conn.Initialise(QStringLiteral("123"), QStringLiteral("00"));
    conn.StartLink();
    server.AddBus(QStringLiteral("bench_1"), &conn);

    std::vector<std::unique_ptr<Reader>> readers;
    for (int i = 0; i < clients; ++i)
        readers.push_back(std::make_unique<Reader>(server.Port(), "bench_1"));
    const auto allReady = [&] {
        for (auto& r : readers) {
            if (!r->Ready())
                return false;
        }
        return true;
    };
    if (!RunUntil(allReady, 10000)) {
        std::fprintf(stderr, "readers did not open the bus\n");
        return result;
    }

    SimPeerProcess sim;
    const double cpuBefore = ThreadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (!sim.Start(SimProgram(),
            { QStringLiteral("--connect"), QStringLiteral("127.0.0.1:%1").arg(linkPort), QStringLiteral("--rate"),
                QString::number(rate), QStringLiteral("--count"), QString::number(int64_t(rate) * seconds),
                QStringLiteral("--id"), QStringLiteral("18FF0102"), QStringLiteral("--extended"),
                QStringLiteral("--stats"), QStringLiteral("0"), QStringLiteral("--exit-on-close") })) {
        std::fprintf(stderr, "cannot start brelvo-sim\n");
        return result;
    }
    // The simulator ends once it has sent everything and its peer closes; wait for its count first.
    RunUntil([&] { return SummaryValue(sim.Output(), "sent") >= 0 || conn.RecvCount() >= int64_t(rate) * seconds; },
        (seconds + 60) * 1000);
    RunUntil([&] { return conn.RecvCount() >= int64_t(rate) * seconds; }, 30000);
    const auto readersDone = [&] {
        for (auto& r : readers) {
            if (r->Received() < uint64_t(conn.RecvCount()) && !r->Ended())
                return false;
        }
        return true;
    };
    RunUntil(readersDone, 30000);
    result.threadCpu = ThreadCpuSeconds() - cpuBefore;
    result.seconds = double(wall.elapsed()) / 1000.0;
    result.counted = conn.RecvCount();
    conn.StopLink();
    RunUntil([&] { return !sim.Running(); }, 10000);
    sim.Terminate(5000);
    result.sent = SummaryValue(sim.Output(), "sent");
    result.ok = result.sent == result.counted;
    std::printf("clients %d: sent %lld, link counted %lld (lost %lld), connection thread CPU %.3f s in %.1f s",
        clients, result.sent, (long long)result.counted, result.sent - result.counted, result.threadCpu,
        result.seconds);
    std::printf(", %.2f us/frame\n", result.counted > 0 ? result.threadCpu * 1e6 / double(result.counted) : 0.0);
    for (size_t i = 0; i < readers.size(); ++i) {
        const Reader& r = *readers[i];
        std::printf("  reader %zu: received %llu, out of order %llu, lost %lld\n", i + 1,
            (unsigned long long)r.Received(), (unsigned long long)r.OutOfOrder(),
            (long long)result.counted - (long long)r.Received());
        if (r.Received() != uint64_t(result.counted) || r.OutOfOrder() != 0)
            result.ok = false;
    }
    for (auto& r : readers)
        r->Stop();
    readers.clear();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Frames/s."), QStringLiteral("n"),
        QStringLiteral("20000"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length of each run."),
        QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("Bridge readers."),
        QStringLiteral("n"), QStringLiteral("4"));
    parser.addOptions({ rate, seconds, clients });
    parser.process(app);
    const int r = parser.value(rate).toInt();
    const int s = parser.value(seconds).toInt();
    const int n = parser.value(clients).toInt();

    const RunResult without = RunOnce(r, s, 0);
    const RunResult with = RunOnce(r, s, n);
    if (without.counted > 0 && with.counted > 0) {
        const double perFrame
            = (with.threadCpu / double(with.counted) - without.threadCpu / double(without.counted)) * 1e6;
        std::printf("bridge cost on the connection thread: %.2f us per frame for %d readers (%.2f us per frame "
                    "and reader)\n",
            perFrame, n, n > 0 ? perFrame / n : 0.0);
    }
    return without.ok && with.ok ? 0 : 1;
}
