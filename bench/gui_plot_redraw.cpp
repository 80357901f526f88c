// One redraw pass of a window's plot pane (columns from each curve's series, points, the chart's
// repaint), offscreen: 8 curves of a message that came 20,000 times a second, for each time span
// the pane offers. bench_gui_scale measures the same pass inside the whole program under load.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

#include "channel/CBrelvoDlg.h"
#include "channel/CConnection.h"
#include "plot/PlotChartView.h"
#include "plot/PlotPane.h"
#include "signals/DbcReader.h"
#include "signals/PlotColumns.h"
#include "signals/PlottedSignals.h"
#include "signals/SignalSeries.h"
#include "signals/SignalDatabases.h"

namespace {

const char* const kDbc = R"(VERSION ""
BU_: ECU
BO_ 256 Msg100: 8 ECU
 SG_ S0 : 0|8@1+ (0.5,-10) [-10|117.5] "unit" Vector__XXX
 SG_ S1 : 8|8@1+ (0.5,-10) [-10|117.5] "unit" Vector__XXX
 SG_ S2 : 16|8@1+ (0.5,-10) [-10|117.5] "unit" Vector__XXX
 SG_ S3 : 24|8@1+ (0.5,-10) [-10|117.5] "unit" Vector__XXX
 SG_ S4 : 32|8@1+ (1,0) [0|255] "" Vector__XXX
 SG_ S5 : 40|8@1+ (1,0) [0|255] "" Vector__XXX
 SG_ S6 : 48|8@1+ (1,0) [0|255] "V" Vector__XXX
 SG_ S7 : 56|8@1+ (1,0) [0|255] "V" Vector__XXX
VAL_ 256 S7 0 "off" 1 "on" ;
)";

void BM_PlotRedraw(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    const PlotPane::Span span = PlotPane::Span(state.range(1));
    CBrelvoDlg dlg;
    dlg.SetName("bench.show");
    dlg.Initialise();
    DatabaseFile file;
    file.path = QStringLiteral("bench.dbc");
    file.database = ReadDbc(kDbc).database;
    auto databases = std::make_shared<const SignalDatabases>(std::vector<DatabaseFile> { file });
    dlg.Connection().SetDatabases(databases);
    dlg.Plots()->DatabasesChanged();
    for (int k = 0; k < 8; ++k)
        dlg.Plots()->SetPlotted(QStringLiteral("Msg100.S%1").arg(k), true);
    // 20,000 frames a second, every byte a different slow wave, a spike now and then.
    SignalStore& store = dlg.Connection().PlotStore();
    CanFrame frame {};
    frame.byId[2] = 0x01;
    frame.nLen = 8;
    for (int64_t i = 0; i < int64_t(seconds) * 20000; ++i) {
        for (int b = 0; b < 8; ++b)
            frame.byData[b] = uint8_t((i / (200 * (b + 1))) % 200 + (i % 9973 == 0 ? 50 : 0));
        frame.byData[7] = uint8_t((i / 40000) % 2);
        store.AddFrame(frame, i * 50);
    }
    dlg.resize(1200, 900);
    dlg.show();
    PlotPane* pane = dlg.Plot();
    pane->SetSpan(span);
    QApplication::processEvents();
    pane->TakePassTimes();
    if (state.range(2) == 0) {
        for (auto _ : state)
            pane->Redraw();
    } else {
        // The core's part alone: columns and points, no chart.
        const int columns = pane->View()->width();
        for (auto _ : state) {
            for (const PlottedSignals::Curve& c : dlg.Plots()->Curves()) {
                const std::vector<PlotColumn> cols = c.series->Columns(pane->ViewStartUs(), pane->ViewEndUs(), columns);
                benchmark::DoNotOptimize(PlotPoints(cols, false, 0));
            }
        }
    }
    state.counters["curves"] = pane->CurveCount();
    state.counters["columns_px"] = pane->width();
}
BENCHMARK(BM_PlotRedraw)
    ->ArgNames({ "seconds", "span", "core_only" })
    ->Args({ 10, PlotPane::kLast10s, 0 })
    ->Args({ 60, PlotPane::kLast60s, 0 })
    ->Args({ 60, PlotPane::kSinceStart, 0 })
    ->Args({ 10, PlotPane::kLast10s, 1 })
    ->Args({ 60, PlotPane::kSinceStart, 1 })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
