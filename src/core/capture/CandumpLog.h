#pragma once
// can-utils' candump log, one frame per line:
//   (1700000000.123456) brelvo0 18FF0102#1122334455667788 R
// time in seconds with six decimals, the interface, the identifier (3 hexadecimal digits for a
// standard frame, 8 for an extended one), '#', the data bytes in hexadecimal ("R" and the length
// for a remote frame), then "R" for a received or "T" for a sent frame, which canplayer, log2asc,
// asc2log and python-can all understand.
#include <memory>
#include <string_view>

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

std::unique_ptr<CaptureWriter> MakeCandumpLogWriter(std::string_view interfaceName);
void ReadCandumpLog(std::string_view text, CaptureCollector& out);
