#pragma once
// The protection ECUs check on the frames they receive: an alive counter that counts up by one
// each send, and a checksum of the frame's other bytes in a signal of its own. Computed here for
// frames Brelvo sends (send-list rows by value), so those ECUs accept them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "signals/Database.h"

enum class ChecksumType : uint8_t {
    kNone,
    kCrc8SaeJ1850, // CRC-8 SAE J1850: polynomial 0x1D, initial 0xFF, final XOR 0xFF, not reflected
    kXor, // all bytes XORed together
};

uint8_t Crc8SaeJ1850(std::span<const uint8_t> bytes);
uint8_t XorOfBytes(std::span<const uint8_t> bytes);

// Works out the checksum over every byte of data that holds no bit of `signal`, in byte order,
// and writes it into the signal (the low bits of it when the signal is shorter than 8 bits).
void WriteChecksum(const SignalDef& signal, ChecksumType type, uint8_t* data, size_t length);

// The counter's next raw value: one more, wrapping to 0 after the largest its bits hold.
uint64_t NextCounterRaw(const SignalDef& signal, uint64_t raw);
