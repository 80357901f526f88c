#pragma once
// A CAN frame as the connection works with it, decoded from or encoded into a 13-byte record.
#include <cstdint>

constexpr int kRecordSize = 13;
// Most records in one UDP datagram: 53 records (689 bytes) is what the smallest converters take in
// one read of about 700 bytes.
constexpr int kMaxDatagramRecords = 53;

struct CanFrame {
    int32_t nIndex = 0;     // row counter when the frame was handed on; the list shows nIndex + 1
    uint8_t bSend = 0;      // 1 sent, 0 received
    uint8_t bExtended = 0;  // not 0: extended identifier
    uint8_t bRemote = 0;    // not 0: remote frame
    uint8_t byId[4] = {};   // identifier bytes, most significant first
    uint8_t nLen = 0;       // data bytes, 0 to 8
    uint8_t byData[8] = {};
};

// The identifier as one number, most significant byte first (the list shows the same 8 digits).
inline uint32_t IdentifierOf(const CanFrame& frame)
{
    return (uint32_t(frame.byId[0]) << 24) | (uint32_t(frame.byId[1]) << 16) | (uint32_t(frame.byId[2]) << 8) |
           uint32_t(frame.byId[3]);
}
