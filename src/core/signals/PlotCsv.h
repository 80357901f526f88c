#pragma once
// The values of a plot as CSV, one column per curve:
//   time,EngineData.EngineSpeed,Gearbox.Gear
//   1700000000.123456,1234.5,
//   1700000000.123500,,3
// time in seconds since 1970 with six decimals (as Brelvo's other CSV files), one line per
// distinct time in order; a curve's cell is empty on a line where it has no value. Values are
// written as the signal view writes them (PhysicalValueText), the names as given (quoted when
// they need it). Two values of one curve at the same microsecond take two lines.
#include <span>
#include <string>
#include <vector>

#include "signals/Database.h"
#include "signals/PlotColumns.h"

struct PlotCsvCurve {
    std::string name;
    const SignalDef* signal = nullptr;
    std::vector<PlotSample> samples; // wall-clock µs since 1970, in time order
};

std::string PlotCsv(std::span<const PlotCsvCurve> curves);
