#pragma once
// Export of a list of frames (what a window's list holds now) to a file in any capture format, with
// the writers a capture uses. The file is written whole or not at all: it goes to a temporary file
// that replaces the target only when every byte is written. Frames the format has no room for (an
// identifier wider than the format holds) are left out and counted, never changed to fit.
#include <cstdint>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CaptureWriter.h"
#include "capture/CapturedFrame.h"

struct CaptureExportResult {
    std::string error; // empty on success, else the reason for the user
    uint64_t written = 0; // frames in the file
    uint64_t outOfRange = 0; // frames left out: the format has no room for their identifier
    bool ok() const { return error.empty(); }
};

CaptureExportResult ExportCapture(const std::string& path, CaptureFormat format,
    const std::vector<CapturedFrame>& frames, const std::string& interfaceName);
// The same with a writer of the caller's (one that is no capture format, such as signal CSV).
CaptureExportResult ExportCapture(
    const std::string& path, CaptureWriter& writer, const std::vector<CapturedFrame>& frames);

// The file's bytes, as ExportCapture writes them (nowUs names the time of a file without frames);
// outOfRange, when given, counts the frames left out.
std::string FormatCapture(CaptureFormat format, const std::vector<CapturedFrame>& frames,
    const std::string& interfaceName, int64_t nowUs, uint64_t* outOfRange = nullptr);
std::string FormatCapture(
    CaptureWriter& writer, const std::vector<CapturedFrame>& frames, int64_t nowUs, uint64_t* outOfRange = nullptr);
