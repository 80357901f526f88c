#pragma once
// Bus load of a CAN bus from the frames seen on it. A frame's length on the wire is counted with
// the worst case of bit stuffing (every fourth bit of the stuffed part after the first a stuff
// bit), the usual basis of CAN schedulability and load figures:
//   bits = g + 8n + 13 + floor((g + 8n - 1) / 4)
// g is the part that is stuffed apart from the data (start of frame, arbitration and control
// fields, CRC): 34 bits for a standard identifier, 54 for an extended one. 13 is the unstuffed
// tail: CRC delimiter, acknowledge slot and delimiter, end of frame and the interframe space.
// n is the number of data bytes on the wire: 0 for a remote frame, whatever its length code.
#include <array>
#include <cstdint>

namespace BusLoad {

constexpr int kDefaultBitRate = 500000;
constexpr std::array<int, 5> kBitRates = { 125000, 250000, 500000, 800000, 1000000 };

constexpr int FrameBits(bool extended, bool remote, int dataLength)
{
    const int n = remote ? 0 : (dataLength < 0 ? 0 : (dataLength > 8 ? 8 : dataLength));
    const int g = extended ? 54 : 34;
    return g + 8 * n + 13 + (g + 8 * n - 1) / 4;
}

// Frames of one kind a bus at bitRate bits per second carries at full load, each frame as long
// as FrameBits counts it; 0 without a rate.
constexpr double FramesPerSecond(int bitRate, bool extended, bool remote, int dataLength)
{
    return bitRate > 0 ? double(bitRate) / FrameBits(extended, remote, dataLength) : 0.0;
}

// Percentage of the bus's capacity that `bits` used in `elapsedUs` microseconds at `bitRate`
// bits per second; 0 when nothing can be said (no time, no rate).
double Percent(uint64_t bits, int64_t elapsedUs, int bitRate);

// True for one of the bit rates the window offers.
bool IsOfferedBitRate(int bitRate);

} // namespace BusLoad
