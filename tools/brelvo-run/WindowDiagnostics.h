#pragma once
// A window's framing diagnostics in the runner's JSON report and in its line of the progress
// output, so a production line sees a converter's framing faults without a screen.
#include <QJsonObject>
#include <QString>

#include "channel/FramingDiagnostics.h"

// Every counter under its key, and "records_per_read": the reads per bucket (0, 1, 2-3, 4-7,
// 8-15, 16-31, 32-63, 64 or more records).
QJsonObject FramingDiagnosticsJson(const FramingDiagnostics& diagnostics);

// " reserved_bits=3 length_above_8=1": the fault counters that are not 0, each after a space;
// empty when there is none, so a clean link's line stays short.
QString FramingFaultsText(const FramingDiagnostics& diagnostics);
