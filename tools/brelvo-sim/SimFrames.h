#pragma once
// The frames the simulator generates and how a receiver checks them. A generated frame carries its
// 32-bit sequence number, most significant byte first, in data bytes 0 to 3 (as many as the length
// allows) and the low byte of (sequence + index) in every further data byte, so loss, reordering
// and damaged payloads can all be told apart.
#include <cstdint>

#include "channel/CanFrame.h"

struct GeneratedFrameSpec {
    uint32_t identifier = 0x100;
    bool extended = false;
    bool remote = false;
    int dataLength = 8;  // 0 to 8
};

class FrameGenerator {
public:
    explicit FrameGenerator(const GeneratedFrameSpec& pattern);
    // Writes the 13-byte record of frame `sequence` at `out`.
    void Write(uint32_t sequence, uint8_t* out) const;
    const uint8_t* Template() const { return m_template; }

private:
    uint8_t m_template[kRecordSize] = {};
    int m_dataLength = 0;
};

// What a received frame says about the generator that made it.
struct FrameCheck {
    bool hasSequence = false;  // 4 or more data bytes
    uint32_t sequence = 0;
    bool fillerIntact = true;  // data bytes 4 onward are what the generator writes
};
FrameCheck CheckGeneratedFrame(const CanFrame& frame);
