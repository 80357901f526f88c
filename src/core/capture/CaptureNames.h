#pragma once
// Names a capture needs: the interface name candump lines carry, the file of each window in a
// batch capture, and the files a capture rolls over to.
#include <string>
#include <string_view>

#include "capture/CaptureFormat.h"

// The window's name made safe as an interface name, as can-utils and python-can take it: without
// ".show", only ASCII letters, digits, '_' and '-', starting with a letter, at most 15 characters
// (a Linux interface name). A name with nothing usable left becomes "brelvo<number>"; one that
// starts with a digit or '-' gets "brelvo" in front ("1号" -> "brelvo1").
std::string SafeInterfaceName(std::string_view windowName, int number);

// The file a batch capture writes for a window: the window's name without ".show", plus the
// format's extension, in folder.
std::string CaptureFilePath(const std::string& folder, std::string_view windowName, CaptureFormat format);

// Part `part` (from 1) of a capture that rolls over: part 1 is the path itself, the next ones put
// "_002", "_003"… before the extension ("trace.log", "trace_002.log", …).
std::string RolledFilePath(const std::string& path, int part);
