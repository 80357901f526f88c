#pragma once
// A frame as capture files hold it: the frame (direction, type, format, identifier, data), its
// wall-clock time and the interface it was seen on.
#include <cstdint>

#include "channel/CanFrame.h"

struct CapturedFrame {
    CanFrame frame; // nIndex is not stored in files; readers leave it 0
    int64_t timeUs = 0; // microseconds since 1970-01-01 00:00 UTC
    uint16_t iface = 0; // index into the interface names of the read result; writers ignore it
};

// Identifier widths a CAN bus carries. A frame's four identifier bytes may hold more: the send
// fields accept any 32-bit value, and the link carries all of it. Captures record what was on the
// link, so an identifier is never cut to fit: a format that only has room for these widths
// (candump, ASC, pcap) leaves such a frame out, and says so; the CSV formats hold it as it is.
constexpr uint32_t kStandardIdMask = 0x7FF;
constexpr uint32_t kExtendedIdMask = 0x1FFFFFFF;

inline bool FitsBusWidth(const CanFrame& frame)
{
    return IdentifierOf(frame) <= (frame.bExtended ? kExtendedIdMask : kStandardIdMask);
}

inline void SetIdentifier(CanFrame& frame, uint32_t id)
{
    frame.byId[0] = uint8_t(id >> 24);
    frame.byId[1] = uint8_t(id >> 16);
    frame.byId[2] = uint8_t(id >> 8);
    frame.byId[3] = uint8_t(id);
}
