/*
 * Settles a save path and its format together: a known extension in the name decides first, then
 * the chosen filter, then candump.
 */
#include "capture/CaptureTarget.h"

#include <cstring>
#include <optional>

CaptureTarget CaptureTargetFor(std::string_view path, std::string_view filterLabel)
{
    std::optional<CaptureFormat> chosen;
    for (CaptureFormat format : kAllCaptureFormats) {
        if (filterLabel == FormatInfo(format).label)
            chosen = format;
    }
    // Only the name counts here: the file may exist with other contents, and is replaced.
    const std::optional<CaptureFormat> named = DetectCaptureFormat({}, path);
    if (named) {
        // Extensions are compared as text: where the filter's format shares the name's extension
        // the filter wins, since the name alone cannot separate the two.
        const bool sameExtension
            = chosen && std::strcmp(FormatInfo(*chosen).extension, FormatInfo(*named).extension) == 0;
        return { std::string(path), sameExtension ? *chosen : *named };
    }
    const CaptureFormat format = chosen.value_or(CaptureFormat::CandumpLog);
    return { std::string(path) + FormatInfo(format).extension, format };
}
