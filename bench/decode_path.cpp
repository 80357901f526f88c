// The per-frame part of the receive path without the socket: decode, count, report, statistics,
// row store (logging off), over reads of 5,041 records (64 KiB) of 1 or 64 interleaved
// identifiers; the second argument 1 also hands every read's timed frames to a receiver, as a
// running capture takes them; the third argument 1 decodes every frame's signals with a database
// of 5,000 messages and 50,000 signals that holds the identifiers. Complements
// bench_receive_path, whose figure the simulator's top rate can cap.
//
//   bench_decode_path [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <vector>

#include "BenchDatabase.h"
#include "channel/CConnection.h"
#include "signals/DbcReader.h"

namespace {

void BM_DecodeReceived(benchmark::State& state)
{
    const int identifiers = int(state.range(0));
    constexpr int kRecords = 65536 / 13;
    std::vector<uint8_t> read(size_t(kRecords) * 13);
    for (int i = 0; i < kRecords; ++i) {
        uint8_t* r = &read[size_t(i) * 13];
        r[0] = 0x88; // extended, 8 data bytes
        r[3] = uint8_t((i % identifiers) >> 8);
        r[4] = uint8_t(i % identifiers);
        r[5] = uint8_t(i);
    }
    CConnection conn;
    int64_t reports = 0;
    QObject::connect(
        &conn, &CConnection::statusReported, &conn, [&](const ConnectionStatus&) { ++reports; },
        Qt::DirectConnection);
    // What a capture does with them: copies them into its queue.
    std::vector<TimedFrame> captured;
    if (state.range(1) != 0) {
        QObject::connect(
            &conn, &CConnection::framesTimed, &conn,
            [&](const QList<TimedFrame>& frames) { captured.assign(frames.begin(), frames.end()); },
            Qt::DirectConnection);
    }
    if (state.range(2) != 0) {
        DatabaseFile file;
        file.database = ReadDbc(GenerateBenchDbc(5000, true)).database;
        conn.SetDatabases(std::make_shared<const SignalDatabases>(std::vector<DatabaseFile> { file }));
    }
    conn.SetHexSend(true);
    conn.Initialise(QString(), QString());
    for (auto _ : state)
        conn.DecodeReceived(read.data(), int(read.size()));
    benchmark::DoNotOptimize(reports);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
    if (state.range(2) != 0)
        state.counters["signals"] = double(conn.Signals().Entries().size());
}

} // namespace

BENCHMARK(BM_DecodeReceived)
    ->ArgNames({ "identifiers", "timed", "database" })
    ->Args({ 1, 0, 0 })
    ->Args({ 64, 0, 0 })
    ->Args({ 1, 1, 0 })
    ->Args({ 1, 0, 1 })
    ->Args({ 64, 0, 1 })
    ->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
