#pragma once
// What the received bytes say about the peer's framing, counted on every read. These are the
// points where implementations of the 13-byte record disagree, so a converter that does any of
// them shows at a glance: reads and bytes, records per read, a partial record left when a TCP link
// closed, UDP datagrams dropped for a length that is not a multiple of 13, and per record the
// reserved bits 5-4 of byte 0 set, a length nibble above 8, non-zero bytes past the length, a
// standard frame whose identifier is above 7FF, and an extended frame whose identifier is above
// 1FFFFFFF (some converters mask the top three bits, others pass them on; the frame is shown with
// all 32 bits either way). Besides, the reads that came without the kernel's receive time, whose
// frames have the time of the read instead (KernelTime).
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "channel/CanFrame.h"

struct FramingDiagnostics {
    uint64_t bytes = 0;
    uint64_t reads = 0; // TCP reads or UDP datagrams
    // Records completed per read: 0, 1, 2-3, 4-7, 8-15, 16-31, 32-63, 64 or more.
    std::array<uint64_t, 8> recordsPerRead = {};
    uint64_t partialAtClose = 0; // TCP links closed with part of a record received
    uint64_t partialBytesAtClose = 0; // the bytes of those parts
    uint64_t datagramsDropped = 0; // UDP datagrams whose length is not a multiple of 13
    uint64_t reservedBits = 0; // records with bit 5 or 4 of byte 0 set
    uint64_t lengthAbove8 = 0; // records whose length nibble is 9 to 15
    uint64_t paddingNotZero = 0; // records with a non-zero byte past their length
    uint64_t standardIdAbove7FF = 0; // standard frames whose identifier does not fit 11 bits
    uint64_t extendedIdAbove1FFFFFFF = 0; // extended frames whose identifier does not fit 29 bits
    uint64_t readsWithoutKernelTime = 0; // TCP reads or UDP datagrams timed when read, not by the kernel

    // Counts one read that completed `records` records.
    void NoteRead(uint64_t byteCount, uint64_t records)
    {
        bytes += byteCount;
        ++reads;
        size_t bucket = 0;
        for (uint64_t r = records; r != 0 && bucket < recordsPerRead.size() - 1; r >>= 1)
            ++bucket;
        ++recordsPerRead[bucket];
    }

    // Checks one 13-byte record: a few bit tests, cheap enough for every record.
    void CheckRecord(const uint8_t* record)
    {
        const uint8_t flags = record[0];
        reservedBits += (flags & 0x30) != 0;
        const unsigned length = flags & 0x0F;
        if (length > 8) {
            ++lengthAbove8;
        } else if (length < 8) {
            uint64_t data;
            std::memcpy(&data, record + 5, 8);
            // Byte k of the data is bits 8k..8k+7 on a little-endian machine; big-endian reverses.
            const uint64_t beyond = ~uint64_t(0) << (8 * length);
            if constexpr (std::endian::native == std::endian::little)
                paddingNotZero += (data & beyond) != 0;
            else
                paddingNotZero += (data & (~uint64_t(0) >> (8 * length))) != 0;
        }
        if ((flags & 0x80) == 0)
            standardIdAbove7FF += record[1] != 0 || record[2] != 0 || record[3] > 0x07;
        else
            extendedIdAbove1FFFFFFF += record[1] > 0x1F;
    }
};

// Each counter with the key reports and progress lines name it by (English, whatever the interface
// language) and whether a value other than 0 means the peer frames records wrongly. The records
// per read are not among them: they are a table, not one figure.
struct FramingCounter {
    const char* key;
    uint64_t FramingDiagnostics::*field;
    bool fault;
};

inline constexpr FramingCounter kFramingCounters[] = {
    { "bytes", &FramingDiagnostics::bytes, false },
    { "reads", &FramingDiagnostics::reads, false },
    { "partial_at_close", &FramingDiagnostics::partialAtClose, true },
    { "partial_bytes_at_close", &FramingDiagnostics::partialBytesAtClose, true },
    { "datagrams_dropped", &FramingDiagnostics::datagramsDropped, true },
    { "reserved_bits", &FramingDiagnostics::reservedBits, true },
    { "length_above_8", &FramingDiagnostics::lengthAbove8, true },
    { "padding_not_zero", &FramingDiagnostics::paddingNotZero, true },
    { "standard_id_above_7ff", &FramingDiagnostics::standardIdAbove7FF, true },
    { "extended_id_above_1fffffff", &FramingDiagnostics::extendedIdAbove1FFFFFFF, true },
    { "reads_without_kernel_time", &FramingDiagnostics::readsWithoutKernelTime, false },
};
