// What the frame list costs per received frame, without painting: a connection decoding reads of
// 50 records into its row store, with no list model, with the list model unfiltered, and with the
// model keeping a filter's index of visible rows up to date (identifier terms, data bytes). The
// difference between the runs is the price of the list and of its filter on the receive path.
// BM_ListShownFullAtTicks adds what the view costs: a window's list, its store full, told of the
// rows at every refresh tick and left to lay itself out and paint, following the newest row or
// not: shown, with a tick every 12 reads (600 frames: 30 ms at 20,000 frames/s), or in a window
// not shown (as behind another tab), with a tick every 100 reads (250 ms).
//
//   bench_gui_frame_list [--benchmark_filter=...]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>
#include <memory>

#include "channel/CConnection.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameListModel.h"
#include "channel/FrameListPanel.h"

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
        state.counters["shown"] = model->rowCount();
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

// A window's list, as the window shows it, with every 12th read followed by a refresh tick and
// the event loop's turn (layout and painting).
void BM_ListShownFullAtTicks(benchmark::State& state)
{
    CBrelvoDlg dlg;
    dlg.SetName("bench_1.show");
    dlg.Initialise();
    dlg.resize(900, 900);
    if (state.range(1) != 0)
        dlg.show();
    dlg.ListPanel()->FollowCheck()->setChecked(state.range(0) != 0);
    CConnection& connection = dlg.Connection();
    FrameListModel* model = dlg.FrameModel();
    const QByteArray read = Read();
    const auto* bytes = reinterpret_cast<const uint8_t*>(read.constData());
    for (int i = 0; i < 2 * FrameRowStore::kCapacity / kRecordsPerRead; ++i)
        connection.DecodeReceived(bytes, int(read.size()));
    model->Flush();
    QCoreApplication::processEvents();
    dlg.FrameList()->scrollTo(model->index(FrameRowStore::kCapacity / 2, 0), QAbstractItemView::PositionAtTop);
    // 30 ms at 20,000 frames/s for a list in sight, 250 ms for one out of sight.
    const int readsPerTick = state.range(1) != 0 ? 12 : 100;
    int reads = 0;
    for (auto _ : state) {
        connection.DecodeReceived(bytes, int(read.size()));
        if (++reads % readsPerTick == 0) {
            model->Flush();
            QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecordsPerRead);
}

BENCHMARK(BM_NoListModel);
BENCHMARK(BM_ListUnfiltered);
BENCHMARK(BM_ListFilteredByIdentifiers);
BENCHMARK(BM_ListFilteredByData);
BENCHMARK(BM_ListShownFullAtTicks)->ArgNames({"follow", "shown"})->Args({0, 1})->Args({1, 1})->Args({1, 0});

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
