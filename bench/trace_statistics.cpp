// Cost of the per-identifier statistics: time per frame for streams of 1, 64 and 2048 interleaved
// identifiers (the entry of the previous frame is tried first, then the hash index), and the heap a
// full table of 65,536 identifiers takes.
//
//   bench_trace_statistics [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <vector>

#include "trace/IdStatistics.h"

namespace {

// Heap in use: small blocks plus the large ones malloc maps by themselves (a full list's storage
// is one of those, depending on malloc's adaptive threshold).
size_t HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::vector<CanFrame> Frames(int identifiers)
{
    std::vector<CanFrame> frames(4096);
    for (size_t i = 0; i < frames.size(); ++i) {
        CanFrame& f = frames[i];
        const uint32_t id = 0x100 + uint32_t(i % size_t(identifiers));
        f.bExtended = 1;
        f.byId[2] = uint8_t(id >> 8);
        f.byId[3] = uint8_t(id);
        f.nLen = 8;
        f.byData[0] = uint8_t(i); // a counter byte that changes every frame
    }
    return frames;
}

void BM_StatisticsAdd(benchmark::State& state)
{
    const std::vector<CanFrame> frames = Frames(int(state.range(0)));
    IdStatistics stats;
    int64_t t = 0;
    for (auto _ : state) {
        for (const CanFrame& f : frames)
            benchmark::DoNotOptimize(stats.Add(f, t += 50));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
}

void BM_FullIdentifierTableMemory(benchmark::State& state)
{
    for (auto _ : state) {
        const size_t before = HeapBytes();
        auto stats = std::make_unique<IdStatistics>();
        CanFrame f;
        f.bExtended = 1;
        f.nLen = 8;
        for (uint32_t id = 0; id < uint32_t(IdStatistics::kMaxIdentifiers) + 100; ++id) {
            f.byId[1] = uint8_t(id >> 16);
            f.byId[2] = uint8_t(id >> 8);
            f.byId[3] = uint8_t(id);
            stats->Add(f, id);
        }
        const size_t full = HeapBytes();
        state.counters["identifiers"] = stats->Size();
        state.counters["others"] = double(stats->OtherIdentifiers().count);
        state.counters["table_bytes"] = double(full - before);
        state.counters["entry_bytes"] = double(sizeof(IdStatistics::Entry));
    }
}

} // namespace

BENCHMARK(BM_StatisticsAdd)->Arg(1)->Arg(64)->Arg(2048);
BENCHMARK(BM_FullIdentifierTableMemory)->Iterations(1);
BENCHMARK_MAIN();
