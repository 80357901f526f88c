#pragma once
// Statistics per identifier of one connection: one entry per direction, frame type, frame format
// and identifier, with its count, rate, period, last length and data, the data bytes that changed
// lately, and the time of its last frame. The window's totals (receive rate, bits on the bus) are
// kept alongside.
//
// Add runs for every frame sent or received, so it does a few comparisons and stores: the entry
// of the previous frame is tried first (traffic comes in runs of one identifier), then a hash
// index. Rates are closed once a second by Advance, not per frame. At most kMaxIdentifiers
// entries are kept; frames of further identifiers are only counted, together, as "others".
#include <QHash>
#include <cstdint>
#include <limits>
#include <vector>

#include "channel/CanFrame.h"

class IdStatistics {
public:
    static constexpr int kMaxIdentifiers = 65536;
    static constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
    static constexpr int64_t kRateWindowUs = 1000000;

    struct Entry {
        uint64_t key = 0; // KeyOf: identifier, frame type, frame format, direction
        uint64_t count = 0;
        int64_t firstUs = 0;
        int64_t lastUs = 0;
        int64_t minPeriodUs = 0; // meaningful when count > 1
        int64_t maxPeriodUs = 0;
        // Data bytes that changed, one byte of masks per quarter-second epoch: byte 0 for the epoch
        // of changeEpoch, byte 1 for the one before, and so on.
        uint32_t recentChanges = 0;
        uint32_t changeEpoch = 0;
        uint32_t countAtMark = 0; // low bits of count when the rate window opened
        float rate = 0; // frames/s in the last closed window
        uint8_t length = 0;
        uint8_t data[8] = {}; // bytes past the length are 0

        uint32_t Identifier() const { return uint32_t(key); }
        bool IsExtended() const { return (key >> 32) & 1; }
        bool IsRemote() const { return (key >> 33) & 1; }
        bool IsSend() const { return (key >> 34) & 1; }
        bool HasPeriod() const { return count > 1; }
        int64_t MeanPeriodUs() const { return count > 1 ? (lastUs - firstUs) / int64_t(count - 1) : 0; }
    };

    // Frames of identifiers that found no room, counted together.
    struct Others {
        uint64_t count = 0;
        uint32_t countAtMark = 0;
        float rate = 0;
        int64_t lastUs = 0;
    };

    static uint64_t KeyOf(const CanFrame& frame)
    {
        const uint32_t id = (uint32_t(frame.byId[0]) << 24) | (uint32_t(frame.byId[1]) << 16)
            | (uint32_t(frame.byId[2]) << 8) | uint32_t(frame.byId[3]);
        return uint64_t(id) | (uint64_t(frame.bExtended ? 1 : 0) << 32)
            | (uint64_t(frame.bRemote ? 1 : 0) << 33) | (uint64_t(frame.bSend ? 1 : 0) << 34);
    }

    IdStatistics();

    // Counts a frame seen at timeUs. Returns the time since the previous frame of the same
    // direction and identifier (kNoTime for its first, and for frames counted as others).
    int64_t Add(const CanFrame& frame, int64_t timeUs);

    // Closes the rate window when at least kRateWindowUs have passed since it opened (the first
    // call only opens it). Returns true when rates were updated.
    bool Advance(int64_t nowUs);

    // Forgets every identifier and total; the rate window stays where it is.
    void Clear();

    // The clock was restarted: deltaUs is added to every stored time, so periods measured across
    // the restart stay true. Highlights of changed bytes end.
    void ShiftTimes(int64_t deltaUs);

    int Size() const { return int(m_entries.size()); }
    const Entry& At(int i) const { return m_entries[size_t(i)]; }
    const Others& OtherIdentifiers() const { return m_others; }
    // Index of the entry of key, -1 without one.
    int Find(uint64_t key) const;

    // Data bytes of the entry (bit i for byte i) that changed within about the last second
    // before nowUs (between 0.79 and 1.05 s: the highlight runs in quarter-second epochs).
    static uint8_t ChangedBytes(const Entry& entry, int64_t nowUs);

    // Totals, over everything counted since the last Clear.
    uint64_t ReceivedFrames() const { return m_received; }
    uint64_t SentFrames() const { return m_sent; }
    // Received frames per second, and bus load in percent of bitRate, over the last closed window.
    double ReceiveRate() const { return m_receiveRate; }
    double BusLoadPercent(int bitRate) const;
    // Grows with every frame counted, Clear and time shift: a view repaints when it changed.
    uint64_t Changes() const { return m_received + m_sent + m_changes; }

private:
    Entry& NewEntry(uint64_t key, int64_t timeUs, const CanFrame& frame, uint64_t maskedData);
    void UpdateRates(int64_t elapsedUs);

    static size_t SlotOf(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)); }

    std::vector<Entry> m_entries;
    QHash<uint64_t, uint32_t> m_index; // key -> entry
    // Entries found lately, by a hash of their key: most traffic is a few identifiers interleaved,
    // which are found here without a look into the index.
    static constexpr int kSlotBits = 10;
    std::vector<uint32_t> m_recent;
    uint64_t m_lastKey = ~uint64_t(0); // never a real key: bits 35-63 of a key are 0
    uint32_t m_lastEntry = 0;
    Others m_others;

    uint64_t m_received = 0;
    uint64_t m_sent = 0;
    uint64_t m_bits = 0;
    uint64_t m_receivedAtMark = 0;
    uint64_t m_bitsAtMark = 0;
    int64_t m_markUs = kNoTime;
    double m_receiveRate = 0;
    uint64_t m_windowBits = 0;
    int64_t m_windowUs = 0;
    uint64_t m_changes = 0; // with the frame counts: what Changes() says
};
