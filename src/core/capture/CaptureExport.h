#pragma once
// Export of a list of frames (what a window's list holds now) to a file in any capture format, with
// the writers a capture uses. The file is written whole or not at all: it goes to a temporary file
// that replaces the target only when every byte is written.
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CapturedFrame.h"

// Empty on success, else the reason for the user.
std::string ExportCapture(const std::string& path, CaptureFormat format,
    const std::vector<CapturedFrame>& frames, const std::string& interfaceName);

// The file's bytes, as ExportCapture writes them (nowUs names the time of a file without frames).
std::string FormatCapture(CaptureFormat format, const std::vector<CapturedFrame>& frames,
    const std::string& interfaceName, int64_t nowUs);
