// The receive path of one connection (socket -> reassembly -> decode -> count and report -> row
// store -> log queue) fed by brelvo-sim generating records over loopback TCP as fast as it can.
// Reports frames/s processed, frames per CPU-second of this process's thread, and the ratio to
// what the same socket delivers when its bytes are only read and thrown away. Every run checks
// that no frame was lost or miscounted, and with logging on that every line reached the log file.
//
//   bench_receive_path [--benchmark_filter=...]
//   BRELVO_BENCH_FRAMES (default 2000000) and BRELVO_BENCH_RATE (default: as fast as possible)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <malloc.h>
#include <memory>
#include <cstdio>
#include <string>
#include <time.h>

#include "BenchDatabase.h"
#include "BuildPaths.h"
#include "channel/CConnection.h"
#include "channel/CMySocket.h"
#include "signals/DbcReader.h"

namespace {

// Heap in use: small blocks plus the large ones malloc maps by themselves (a full list's storage
// is one of those, depending on malloc's adaptive threshold).
size_t HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

constexpr int kRate = 10'000'000;  // the simulator's highest rate, far above what one core can take: the receiver is the limit

// Frames/s the simulator generates; BRELVO_BENCH_RATE paces it (for example at the 1,000,000
// frames/s target) instead of flooding.
int Rate()
{
    const QByteArray env = qgetenv("BRELVO_BENCH_RATE");
    return env.isEmpty() ? kRate : env.toInt();
}

int64_t FrameCount()
{
    const QByteArray env = qgetenv("BRELVO_BENCH_FRAMES");
    return env.isEmpty() ? 2'000'000 : env.toLongLong();
}

double ThreadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// brelvo-sim generating `frames` records, as a TCP client of `port` or (port 0) as a server whose
// port it prints.
class Simulator {
public:
    Simulator(int64_t frames, uint16_t connectPort)
    {
        QStringList args;
        if (connectPort != 0)
            args << QStringLiteral("--connect") << QStringLiteral("127.0.0.1:%1").arg(connectPort);
        else
            args << QStringLiteral("--listen") << QStringLiteral("0") << QStringLiteral("--bind")
                 << QStringLiteral("127.0.0.1");
        args << QStringLiteral("--rate") << QString::number(Rate()) << QStringLiteral("--count")
             << QString::number(frames) << QStringLiteral("--stats") << QStringLiteral("0") << QStringLiteral("--timeout")
             << QStringLiteral("120");
        m_process.setProgram(SimProgram());
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted();
    }
    ~Simulator()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    uint16_t WaitForPort()
    {
        QDeadlineTimer deadline(10000);
        QByteArray out;
        while (!deadline.hasExpired()) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
            const int at = out.indexOf("PORT ");
            const int end = out.indexOf('\n', at);
            if (at >= 0 && end > at)
                return uint16_t(out.mid(at + 5, end - at - 5).trimmed().toUInt());
        }
        return 0;
    }

private:
    QProcess m_process;
};

template <typename Pred>
bool RunUntil(Pred done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

struct Measure {
    double wall = 0;
    double cpu = 0;
    bool complete = false;
};

// Bytes only read and thrown away: what the socket delivers.
double g_discardFramesPerSecond = 0;

Measure DiscardRun(int64_t frames)
{
    QTcpServer server;
    server.listen(QHostAddress(QHostAddress::LocalHost), 0);
    Simulator sim(frames, server.serverPort());
    QTcpSocket* socket = nullptr;
    if (!RunUntil([&] { return server.hasPendingConnections(); }, 10000))
        return {};
    socket = server.nextPendingConnection();
    std::vector<char> buf(65536);
    int64_t bytes = 0;
    const int64_t want = frames * 13;
    double start = 0;
    double cpuStart = 0;
    QObject::connect(socket, &QTcpSocket::readyRead, [&] {
        if (start == 0) {
            start = WallSeconds();
            cpuStart = ThreadCpuSeconds();
        }
        qint64 n;
        while ((n = socket->read(buf.data(), qint64(buf.size()))) > 0)
            bytes += n;
    });
    const bool complete = RunUntil([&] { return bytes >= want; }, 120000) && bytes == want;
    return {WallSeconds() - start, ThreadCpuSeconds() - cpuStart, complete};
}

void BM_DiscardOnly(benchmark::State& state)
{
    const int64_t frames = FrameCount();
    for (auto _ : state) {
        const Measure m = DiscardRun(frames);
        if (!m.complete) {
            state.SkipWithError("the simulator's bytes did not all arrive");
            break;
        }
        state.SetIterationTime(m.wall);
        g_discardFramesPerSecond = double(frames) / m.wall;
        state.counters["frames_per_s"] = double(frames) / m.wall;
        state.counters["frames_per_cpu_s"] = double(frames) / m.cpu;
    }
}

int CountLogLines(const QString& folder)
{
    int lines = 0;
    QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray chunk = file.read(1 << 20);
            lines += int(chunk.count('\n'));
        }
    }
    return lines;
}

// state.range(0): 0 the connection is a TcpServer the simulator connects to, 1 a TcpClient of the
// simulator. state.range(1): logging of received frames off (0) or on (1). state.range(2): 1 decodes
// every frame's signals with a database of 5,000 messages and 50,000 signals (the simulator's
// identifier 0x100 among them, ten signals).
void BM_ReceivePath(benchmark::State& state)
{
    const bool asServer = state.range(0) == 0;
    const bool logging = state.range(1) != 0;
    std::shared_ptr<const SignalDatabases> databases;
    if (state.range(2) != 0) {
        DatabaseFile file;
        file.database = ReadDbc(GenerateBenchDbc(5000, false)).database;
        databases = std::make_shared<const SignalDatabases>(std::vector<DatabaseFile> { file });
    }
    const int64_t frames = FrameCount();
    for (auto _ : state) {
        QTemporaryDir logFolder;
        CConnection conn;
        // Counts are reported once per read, never going back, the last report with every frame.
        int64_t reports = 0;
        int64_t backwards = 0;
        int32_t lastCount = 0;
        double start = 0;
        double cpuStart = 0;
        QObject::connect(
            &conn, &CConnection::statusReported, &conn,
            [&](const ConnectionStatus& s) {
                if (s.nRecvCount == lastCount)
                    return;
                if (lastCount == 0) { // the first read: timing starts (its frames are few)
                    start = WallSeconds();
                    cpuStart = ThreadCpuSeconds();
                }
                ++reports;
                if (s.nRecvCount < lastCount)
                    ++backwards;
                lastCount = s.nRecvCount;
            },
            Qt::DirectConnection);
        conn.SetName("Bench.show");
        conn.SetHexSend(true);
        conn.SetDatabases(databases);
        CommuCtrlData& commu = conn.m_SaveData.m_CommuCtrlData;
        std::unique_ptr<Simulator> sim;
        commu.RemoteIp[0] = 127;
        commu.RemoteIp[3] = 1;
        if (asServer) {
            commu.NetWorkMode = kTcpServer;
            commu.LocalPort = 0;
        } else {
            sim = std::make_unique<Simulator>(frames, 0);
            commu.NetWorkMode = kTcpClient;
            commu.RemotePort = sim->WaitForPort();
        }
        conn.Initialise(QStringLiteral("1"), QStringLiteral("01"));
        if (logging)
            conn.StartLogging(logFolder.path().toStdString());
        conn.StartLink();
        if (asServer)
            sim = std::make_unique<Simulator>(frames, conn.BoundPort());
        const bool complete = RunUntil([&] { return conn.RecvCount() >= frames; }, 120000);
        const double wall = WallSeconds() - start;
        const double cpu = ThreadCpuSeconds() - cpuStart;
        state.SetIterationTime(wall);

        // Nothing lost or miscounted: every frame counted and reported, and the newest row
        // carries the sequence number of the last generated frame.
        bool exact = complete && conn.RecvCount() == frames && lastCount == frames && backwards == 0;
        if (exact && conn.Rows().Count() > 0) {
            const CanFrame last = conn.Rows().FrameAt(conn.Rows().Count() - 1);
            const uint32_t seq = (uint32_t(last.byData[0]) << 24) | (uint32_t(last.byData[1]) << 16) |
                                 (uint32_t(last.byData[2]) << 8) | uint32_t(last.byData[3]);
            exact = seq == uint32_t(frames - 1) || seq == uint32_t(frames);
            state.counters["last_seq"] = seq;
        }
        state.counters["reports"] = double(reports);
        state.counters["frames_per_s"] = double(conn.RecvCount()) / wall;
        state.counters["frames_per_cpu_s"] = double(conn.RecvCount()) / cpu;
        state.counters["exact"] = exact ? 1 : 0;
        if (g_discardFramesPerSecond > 0)
            state.counters["ratio_to_discard"] = double(conn.RecvCount()) / wall / g_discardFramesPerSecond;
        if (databases) {
            // Each of the message's signals counted every frame.
            const auto& entries = conn.Signals().Entries();
            state.counters["signals"] = double(entries.size());
            exact = exact && !entries.empty() && entries.front().count == uint64_t(frames);
        }
        if (logging) {
            conn.StopLogging();
            const int lines = CountLogLines(logFolder.path());
            state.counters["log_lines"] = lines;
            state.counters["log_complete"] = lines == frames ? 1 : 0;
        }
        if (!exact) {
            std::fprintf(stderr, "complete=%d received=%d reports=%lld rows=%d wanted=%lld\n", int(complete),
                         int(conn.RecvCount()), (long long)reports, conn.Rows().Count(), (long long)frames);
            state.SkipWithError("frames lost or miscounted");
        }
    }
}

// Heap bytes of a connection's full frame list.
void BM_FullRowStoreMemory(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<uint8_t> records(size_t(FrameRowStore::kCapacity) * 13);
        for (size_t i = 0; i < records.size(); i += 13)
            records[i] = 8;
        const size_t before = HeapBytes();
        auto conn = std::make_unique<CConnection>();
        conn->SetHexSend(true);
        conn->Initialise(QString(), QString());
        const size_t empty = HeapBytes();
        conn->DecodeReceived(records.data(), int(records.size()));
        const size_t full = HeapBytes();
        benchmark::DoNotOptimize(conn->Rows().Count());
        state.counters["rows"] = conn->Rows().Count();
        state.counters["row_store_bytes"] = double(full - empty);
        state.counters["connection_bytes_empty"] = double(empty - before);
    }
}

}  // namespace

BENCHMARK(BM_DiscardOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePath)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"client_mode", "logging", "database"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRowStoreMemory)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
