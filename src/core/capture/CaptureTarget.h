#pragma once
// The file and format a save chooser's answer names. Brelvo's CSV and python-can's share ".csv",
// so only the chosen filter tells them apart; any other extension the name ends in names its format
// (a user who types "trace.asc" under the candump filter wants ASC). A name without a known
// extension gets the format's extension, the filter's or candump's.
#include <string>
#include <string_view>

#include "capture/CaptureFormat.h"

struct CaptureTarget {
    std::string path;
    CaptureFormat format = CaptureFormat::CandumpLog;
};

// filterLabel: a FormatInfo(...).label, or anything else (nothing chosen).
CaptureTarget CaptureTargetFor(std::string_view path, std::string_view filterLabel);
