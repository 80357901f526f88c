#pragma once
// What every capture reader target checks: the reader takes any bytes without crashing, what it
// returns is well formed, and the frames it read, written again in the same format and read back,
// are the same frames (where the format can hold their times).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <string_view>

#include "capture/CandumpLog.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

namespace capture_fuzz {

inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

inline bool SameFrame(const CapturedFrame& a, const CapturedFrame& b, bool direction)
{
    const CanFrame& x = a.frame;
    const CanFrame& y = b.frame;
    if (x.bExtended != y.bExtended || x.bRemote != y.bRemote || x.nLen != y.nLen
        || IdentifierOf(x) != IdentifierOf(y) || (direction && x.bSend != y.bSend))
        return false;
    return x.bRemote || std::memcmp(x.byData, y.byData, x.nLen) == 0;
}

// Times every format can write back exactly: from 1970 to before 2106 (32-bit pcap seconds).
inline bool TimesFit(const CaptureReadResult& read, CaptureFormat format)
{
    constexpr int64_t kLimitUs = int64_t(0xFFFFFFFFu) * 1000000;
    if (read.frames.empty())
        return true;
    // ASC times count from the first frame's millisecond.
    const int64_t floorUs = format == CaptureFormat::VectorAsc ? read.frames.front().timeUs / 1000 * 1000 : 0;
    for (const CapturedFrame& c : read.frames) {
        if (c.timeUs < floorUs || c.timeUs >= kLimitUs)
            return false;
    }
    return true;
}

inline int FuzzReader(CaptureFormat format, const uint8_t* data, size_t size)
{
    static const bool utc = [] {
        setenv("TZ", "UTC", 1); // ASC dates are local time; one zone keeps the check exact
        tzset();
        return true;
    }();
    (void)utc;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CaptureReadResult read = ReadCapture(bytes, format);
    Check(read.issues.size() <= CaptureReadResult::kMaxIssues && read.issues.size() <= read.skipped + 1000);
    Check(read.interfaces.size() <= CaptureReadResult::kMaxInterfaces);
    if (!read.ok()) {
        Check(read.frames.empty());
        return 0;
    }
    for (const CapturedFrame& c : read.frames) {
        Check(c.frame.nLen <= 8);
        Check(c.iface < read.interfaces.size());
        if (c.frame.bRemote) {
            for (uint8_t b : c.frame.byData)
                Check(b == 0);
        }
    }
    for (const CaptureIssue& issue : read.issues)
        Check(issue.where >= 1 && !issue.text.empty());

    // Written again and read back: the same frames.
    std::string again;
    if (format == CaptureFormat::CandumpLog) {
        std::map<uint16_t, std::unique_ptr<CaptureWriter>> writers; // one per interface name
        for (const CapturedFrame& c : read.frames) {
            auto& writer = writers[c.iface];
            if (!writer)
                writer = MakeCandumpLogWriter(read.interfaces[c.iface]);
            Check(writer->Append(c, again)); // what a reader gives, its writer has room for
        }
    } else {
        const auto writer = MakeCaptureWriter(format, "brelvo0");
        for (const CapturedFrame& c : read.frames)
            Check(writer->Append(c, again));
        writer->Finish(0, again);
    }
    const CaptureReadResult back = ReadCapture(again, format);
    Check(back.ok() && back.skipped == 0);
    Check(back.frames.size() == read.frames.size());
    const bool direction = FormatInfo(format).keepsDirection;
    const bool times = TimesFit(read, format);
    for (size_t i = 0; i < read.frames.size(); ++i) {
        Check(SameFrame(read.frames[i], back.frames[i], direction));
        if (times)
            Check(read.frames[i].timeUs == back.frames[i].timeUs);
        if (FormatInfo(format).keepsInterface)
            Check(read.interfaces[read.frames[i].iface] == back.interfaces[back.frames[i].iface]);
    }
    return 0;
}

} // namespace capture_fuzz
