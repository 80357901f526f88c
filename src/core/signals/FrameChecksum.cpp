/*
 * Fills in the protection fields of an outgoing frame: a checksum over the bytes its own signal
 * does not touch, and the value that follows a counter's present one. The checksum is taken from
 * data as it stands, so other signals, a counter included, must be written before WriteChecksum
 * runs.
 */
#include "signals/FrameChecksum.h"

#include <algorithm>

#include "signals/SignalEncoder.h"

uint8_t Crc8SaeJ1850(std::span<const uint8_t> bytes)
{
    uint8_t crc = 0xFF;
    for (const uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = uint8_t(crc & 0x80 ? (crc << 1) ^ 0x1D : crc << 1);
    }
    return uint8_t(crc ^ 0xFF);
}

uint8_t XorOfBytes(std::span<const uint8_t> bytes)
{
    uint8_t x = 0;
    for (const uint8_t b : bytes)
        x ^= b;
    return x;
}

void WriteChecksum(const SignalDef& signal, ChecksumType type, uint8_t* data, size_t length)
{
    if (type == ChecksumType::kNone)
        return;
    length = std::min<size_t>(length, 64);
    uint8_t own[64] = {}; // the bits of the checksum signal
    // All ones mark the signal's place: a byte holding even one of its bits becomes non-zero and
    // is left out.
    WriteRaw(signal, ~uint64_t(0), own, length);
    uint8_t others[64];
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (own[i] == 0)
            others[n++] = data[i];
    }
    const std::span<const uint8_t> covered(others, n);
    const uint8_t sum = type == ChecksumType::kCrc8SaeJ1850 ? Crc8SaeJ1850(covered) : XorOfBytes(covered);
    WriteRaw(signal, sum, data, length);
}

uint64_t NextCounterRaw(const SignalDef& signal, uint64_t raw)
{
    const uint64_t mask = signal.layout.mask;
    const uint64_t next = (raw + 1) & mask;
    // Sign-extended again for a signed counter, as the decoder keeps raw values.
    const uint64_t sign = signal.layout.signBit;
    // With 4 bits (mask 0xF, signBit 8), raw 7 gives 8, and (8 ^ 8) - 8 is -8 in 64 bits; a
    // signBit of 0 changes nothing.
    return (next ^ sign) - sign;
}
