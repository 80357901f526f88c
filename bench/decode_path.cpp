// The per-frame part of the receive path without the socket: decode, count, report, statistics,
// row store (logging off), over reads of 5,041 records (64 KiB) of 1 or 64 interleaved
// identifiers; the second argument 1 also hands every read's timed frames to a receiver, as a
// running capture takes them. Complements bench_receive_path, whose figure the simulator's top
// rate can cap.
//
//   bench_decode_path [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <vector>

#include "channel/CConnection.h"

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
    conn.SetHexSend(true);
    conn.Initialise(QString(), QString());
    for (auto _ : state)
        conn.DecodeReceived(read.data(), int(read.size()));
    benchmark::DoNotOptimize(reports);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

} // namespace

BENCHMARK(BM_DecodeReceived)
    ->ArgNames({ "identifiers", "timed" })
    ->Args({ 1, 0 })
    ->Args({ 64, 0 })
    ->Args({ 1, 1 })
    ->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
