#pragma once
// One interface for every capture format's writer. A writer only turns frames into bytes; the
// capture worker and the export decide where the bytes go, so a writer never touches a file and
// a failed write can be cut back to the last whole frame.
#include <memory>
#include <string>
#include <string_view>

#include "capture/CaptureFormat.h"
#include "capture/CapturedFrame.h"

class CaptureWriter {
public:
    virtual ~CaptureWriter() = default;
    // Appends one frame to out. A format with a file header writes it before the first frame, so
    // the header can take the first frame's time. False, with nothing appended, when the format has
    // no room for the frame's identifier (see FitsBusWidth).
    [[nodiscard]] virtual bool Append(const CapturedFrame& frame, std::string& out) = 0;
    // Appends what ends a file: the header if no frame was written (naming nowUs as its time),
    // and the format's trailer if it has one.
    virtual void Finish(int64_t nowUs, std::string& out) = 0;
};

// A fresh writer for one file. interfaceName: the name written into candump lines (see
// SafeInterfaceName); the other formats have no place for it.
std::unique_ptr<CaptureWriter> MakeCaptureWriter(CaptureFormat format, std::string_view interfaceName);
