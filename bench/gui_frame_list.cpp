// What the frame list costs per received frame, without painting: a connection decoding reads of
// 50 records into its row store, with no list model, with the list model unfiltered, and with the
// model keeping a filter's index of visible rows up to date (identifier terms, data bytes). The
// difference between the runs is the price of the list and of its filter on the receive path.
//
//   bench_gui_frame_list [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <memory>

#include "channel/CConnection.h"
#include "channel/FrameListModel.h"

namespace {

constexpr int kRecordsPerRead = 50;

// One read's worth of records: identifiers 0x100 to 0x131, data with a running counter.
QByteArray Read()
{
    QByteArray bytes;
    for (int i = 0; i < kRecordsPerRead; ++i) {
        const char record[13] = { 8, 0, 0, 1, char(i), char(i), 0, 0, char(i * 7), 0x11, 0x22, 0x33, 0x44 };
        bytes.append(record, 13);
    }
    return bytes;
}

enum class Setup { kNoModel, kModel, kFilterIds, kFilterData };

void Run(benchmark::State& state, Setup setup)
{
    CConnection connection;
    std::unique_ptr<FrameListModel> model;
    if (setup != Setup::kNoModel)
        model = std::make_unique<FrameListModel>(connection);
    FilterTexts texts;
    if (setup == Setup::kFilterIds)
        texts.identifiers = QStringLiteral("100-10F, 18FF0000/FFFF0000, 120");
    if (setup == Setup::kFilterData)
        texts.data = QStringLiteral("22 33");
    if (model)
        model->SetFilter(BuildFilter(texts).filter);
    const QByteArray read = Read();
    const auto* bytes = reinterpret_cast<const uint8_t*>(read.constData());
    for (auto _ : state)
        connection.DecodeReceived(bytes, int(read.size()));
    state.SetItemsProcessed(state.iterations() * kRecordsPerRead);
    if (model)
        state.counters["shown"] = model->ShownRowCount();
}

void BM_NoListModel(benchmark::State& state)
{
    Run(state, Setup::kNoModel);
}
void BM_ListUnfiltered(benchmark::State& state)
{
    Run(state, Setup::kModel);
}
void BM_ListFilteredByIdentifiers(benchmark::State& state)
{
    Run(state, Setup::kFilterIds);
}
void BM_ListFilteredByData(benchmark::State& state)
{
    Run(state, Setup::kFilterData);
}

BENCHMARK(BM_NoListModel);
BENCHMARK(BM_ListUnfiltered);
BENCHMARK(BM_ListFilteredByIdentifiers);
BENCHMARK(BM_ListFilteredByData);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
