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

// Identifier widths a CAN bus carries. A frame's four identifier bytes may hold more (the send
// fields accept any 32-bit value); files hold what the bus carries, so the rest is cut off.
constexpr uint32_t kStandardIdMask = 0x7FF;
constexpr uint32_t kExtendedIdMask = 0x1FFFFFFF;

inline uint32_t BusIdentifier(const CanFrame& frame)
{
    const uint32_t raw = (uint32_t(frame.byId[0]) << 24) | (uint32_t(frame.byId[1]) << 16)
        | (uint32_t(frame.byId[2]) << 8) | uint32_t(frame.byId[3]);
    return raw & (frame.bExtended ? kExtendedIdMask : kStandardIdMask);
}

inline void SetIdentifier(CanFrame& frame, uint32_t id)
{
    frame.byId[0] = uint8_t(id >> 24);
    frame.byId[1] = uint8_t(id >> 16);
    frame.byId[2] = uint8_t(id >> 8);
    frame.byId[3] = uint8_t(id);
}
