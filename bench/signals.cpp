// Signal databases: reading a generated database of 5,000 messages and 50,000 signals, the same
// file read by python3-canmatrix (one run, after the Google Benchmark cases), decoding one frame
// of an 8-signal message (Intel and Motorola) and encoding it back from physical values, and the
// signal store's whole work per frame.
//
//   bench_signals                      the cases, then the canmatrix comparison
//   bench_signals --no_canmatrix       only the Google Benchmark cases
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <time.h>
#include <vector>

#include "BenchDatabase.h"
#include "capture/CapturedFrame.h"
#include "persist/RegularFile.h"
#include "signals/DbcReader.h"
#include "signals/SignalEncoder.h"
#include "signals/SignalStore.h"

namespace {

constexpr int kMessages = 5000; // ten signals each

const std::string& BigDbc()
{
    static const std::string text = GenerateBenchDbc(kMessages, false);
    return text;
}

void BM_ReadDbc(benchmark::State& state)
{
    const std::string& text = BigDbc();
    size_t signals = 0;
    for (auto _ : state) {
        const DbcReadResult read = ReadDbc(text);
        signals = read.database->SignalCount();
        benchmark::DoNotOptimize(read.database.get());
    }
    state.counters["signals"] = double(signals);
    state.counters["MiB"] = double(text.size()) / (1 << 20);
}

// Eight signals of 8 bits in one byte order, scaled, with value texts on two of them.
std::shared_ptr<const Database> EightSignals(bool intel)
{
    std::string text = "BO_ 256 Eight: 8 X\n";
    for (int s = 0; s < 8; ++s) {
        // Odd places that cross byte boundaries (3, 11, 19, …; the last one ends the frame),
        // counted from the top of byte 0 for Motorola.
        const int position = s < 7 ? s * 8 + 3 : 56;
        const int start = intel ? position : (position / 8) * 8 + 7 - position % 8;
        text += " SG_ S" + std::to_string(s) + " : " + std::to_string(start) + "|8@" + (intel ? "1" : "0")
            + (s % 2 ? "-" : "+") + " (0.5,-10) [0|100] \"\" X\n";
    }
    text += "VAL_ 256 S0 0 \"Zero\" 1 \"One\" 255 \"SNA\" ;\nVAL_ 256 S3 -1 \"Err\" ;\n";
    return ReadDbc(text).database;
}

std::vector<std::array<uint8_t, 8>> RandomData(size_t count)
{
    std::mt19937 rng(7);
    std::vector<std::array<uint8_t, 8>> data(count);
    for (auto& d : data)
        for (uint8_t& b : d)
            b = uint8_t(rng());
    return data;
}

// state.range(0): 1 Intel, 0 Motorola.
void BM_DecodeEightSignals(benchmark::State& state)
{
    const auto db = EightSignals(state.range(0) == 1);
    const MessageDef& m = db->Messages().front();
    const auto data = RandomData(256);
    DecodedSignal out[8];
    size_t i = 0;
    size_t values = 0;
    for (auto _ : state) {
        values += DecodeSignals(m, data[i++ & 255].data(), 8, out);
        benchmark::DoNotOptimize(out);
    }
    benchmark::DoNotOptimize(values);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Encoding the same message from eight physical values (each a value the decoder gave, so every
// one is accepted), as the message editor and a send-list row by value do it.
void BM_EncodeEightSignals(benchmark::State& state)
{
    const auto db = EightSignals(state.range(0) == 1);
    const MessageDef& m = db->Messages().front();
    const auto data = RandomData(256);
    std::vector<std::array<double, 8>> values(256);
    DecodedSignal out[8];
    for (size_t k = 0; k < values.size(); ++k) {
        const size_t n = DecodeSignals(m, data[k].data(), 8, out);
        for (size_t s = 0; s < n; ++s)
            values[k][out[s].signal] = out[s].physical;
    }
    uint8_t frame[64];
    size_t i = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes += EncodeMessage(m, values[i++ & 255], frame).length;
        benchmark::DoNotOptimize(frame);
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Look-up, decode and store of one frame, as the connection does it, with the big database.
void BM_StoreAddFrame(benchmark::State& state)
{
    DatabaseFile file;
    file.database = ReadDbc(BigDbc()).database;
    SignalStore store;
    store.SetDatabases(std::make_shared<const SignalDatabases>(std::vector<DatabaseFile> { file }));
    const auto data = RandomData(256);
    std::vector<CanFrame> frames(4096);
    std::mt19937 rng(9);
    for (size_t k = 0; k < frames.size(); ++k) {
        CanFrame& f = frames[k];
        SetIdentifier(f, uint32_t(rng() % 2048)); // the standard identifiers of the database
        f.nLen = 8;
        std::memcpy(f.byData, data[k & 255].data(), 8);
    }
    size_t i = 0;
    for (auto _ : state) {
        store.AddFrame(frames[i & 4095], int64_t(i));
        ++i;
    }
    state.counters["entries"] = double(store.Entries().size());
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The same file read by python3-canmatrix in one run, against the best of 5 runs of ReadDbcFile.
void CompareWithCanmatrix()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dbc"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)
            || f.write(BigDbc().data(), qint64(BigDbc().size())) != qint64(BigDbc().size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return;
        }
    }
    // Wall and CPU time: on a shared machine the wall time also counts other processes' turns.
    using Clock = std::chrono::steady_clock;
    auto cpuSeconds = [] {
        timespec ts {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    };
    double oursMs = 1e300, oursCpuMs = 1e300;
    size_t signals = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        const double cpuStart = cpuSeconds();
        const DbcReadResult read = ReadDbcFile(path);
        oursCpuMs = std::min(oursCpuMs, (cpuSeconds() - cpuStart) * 1000);
        oursMs = std::min(oursMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        signals = read.database ? read.database->SignalCount() : 0;
    }
    double fileMs = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        const auto bytes = ReadRegularFile(path, kMaxDbcBytes);
        fileMs = std::min(fileMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const QString script = QStringLiteral(
        "import sys, time\n"
        "t0 = time.perf_counter()\n"
        "import canmatrix.formats\n"
        "t1 = time.perf_counter()\n"
        "c1 = time.process_time()\n"
        "db = canmatrix.formats.loadp_flat(sys.argv[1])\n"
        "t2 = time.perf_counter()\n"
        "c2 = time.process_time()\n"
        "print(len(db.frames), sum(len(f.signals) for f in db.frames), t1 - t0, t2 - t1, c2 - c1)\n");
    QProcess python;
    const auto start = Clock::now();
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, path });
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "canmatrix run failed (python3-canmatrix installed?): %s\n",
            python.readAllStandardError().constData());
        return;
    }
    const double processS = std::chrono::duration<double>(Clock::now() - start).count();
    int frames = 0, theirSignals = 0;
    double importS = 0, loadS = 0, loadCpuS = 0;
    // canmatrix prints which of its formats it lacks before our line: ours is the last one.
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    std::sscanf(
        lines.last().constData(), "%d %d %lf %lf %lf", &frames, &theirSignals, &importS, &loadS, &loadCpuS);
    std::printf("\nDatabase of %d messages, %zu signals, %.1f MiB:\n", kMessages, signals,
        double(BigDbc().size()) / (1 << 20));
    std::printf(
        "  Brelvo ReadDbcFile (best of 5): %8.1f ms, CPU %8.1f ms (of it reading the file: %.1f ms)\n",
        oursMs, oursCpuMs, fileMs);
    std::printf(
        "  canmatrix loadp_flat (%d frames, %d signals): %8.1f ms, CPU %8.1f ms (import %.0f ms, whole "
        "process %.0f ms)\n",
        frames, theirSignals, loadS * 1000, loadCpuS * 1000, importS * 1000, processS * 1000);
    std::printf("  canmatrix / Brelvo: %.0fx (load, wall), %.0fx (load, CPU), %.0fx (whole process, wall)\n",
        loadS * 1000 / oursMs, loadCpuS * 1000 / oursCpuMs, processS * 1000 / oursMs);
}

} // namespace

BENCHMARK(BM_ReadDbc)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_DecodeEightSignals)->ArgNames({ "intel" })->Arg(1)->Arg(0);
BENCHMARK(BM_EncodeEightSignals)->ArgNames({ "intel" })->Arg(1)->Arg(0);
BENCHMARK(BM_StoreAddFrame);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool canmatrix = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no_canmatrix") == 0) {
            canmatrix = false;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (canmatrix)
        CompareWithCanmatrix();
    return 0;
}
