/*
 * Keeps running counts for each key and for the whole connection. Add looks for the entry by the
 * previous key, then in m_recent, then in m_index, and updates its periods and change masks.
 * Advance turns counts into rates by subtracting the counts saved at the last mark. m_recent,
 * m_index and m_lastEntry hold positions in m_entries, which only grows until Clear, so Clear has
 * to reset the lookups along with the entries.
 */
#include "trace/IdStatistics.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "trace/BusLoad.h"

namespace {

constexpr int kEpochShift = 18; // 2^18 us: a quarter second, a little more
constexpr unsigned kHighlightEpochs = 4;

uint32_t EpochOf(int64_t timeUs)
{
    return uint32_t(uint64_t(timeUs >> kEpochShift));
}

// Masks keeping the first n data bytes of a little-endian 64-bit load of the data.
constexpr std::array<uint64_t, 9> kLengthMask = { 0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFULL,
    0xFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFULL, ~0ULL };

// One bit per byte of x that is not zero (bit i for byte i).
uint8_t NonZeroBytes(uint64_t x)
{
    // Adding 0x7F to the low seven bits of a byte sets its top bit if any of them is set, and
    // cannot carry into the next byte. OR with x covers a byte of 0x80.
    const uint64_t high = (((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | x) & 0x8080808080808080ULL;
    // The multiplication gathers the eight flags in the top byte: x = 0x00FF01 gives 0x03.
    return uint8_t(((high >> 7) * 0x0102040810204080ULL) >> 56);
}

// The recent-change masks as seen from epoch `now`: older epochs move up, those past the
// highlight fall out.
uint32_t AgedChanges(uint32_t changes, uint32_t since, uint32_t now)
{
    // A `now` before `since` wraps to a huge age and gives 0. The age test also keeps the shift
    // below 32 bits: a change mask of 0x05 becomes 0x0500 after one epoch.
    const uint32_t age = now - since;
    return age >= kHighlightEpochs ? 0 : changes << (8 * age);
}

constexpr std::array<std::array<uint16_t, 9>, 2> BitsTable(bool remote)
{
    std::array<std::array<uint16_t, 9>, 2> t {};
    for (int ext = 0; ext < 2; ++ext)
        for (int len = 0; len <= 8; ++len)
            t[size_t(ext)][size_t(len)] = uint16_t(BusLoad::FrameBits(ext != 0, remote, len));
    return t;
}
constexpr auto kDataFrameBits = BitsTable(false);
constexpr auto kRemoteFrameBits = BitsTable(true);

} // namespace

// UINT32_MAX marks an empty slot: it fails the size test in Add.
IdStatistics::IdStatistics()
    : m_recent(size_t(1) << kSlotBits, UINT32_MAX)
{
}

int64_t IdStatistics::Add(const CanFrame& frame, int64_t timeUs)
{
    const int len = std::min<int>(frame.nLen, 8);
    if (frame.bSend)
        ++m_sent;
    else
        ++m_received;
    m_bits += (frame.bRemote ? kRemoteFrameBits : kDataFrameBits)[frame.bExtended ? 1 : 0][size_t(len)];

    const uint64_t key = KeyOf(frame);
    uint64_t data;
    std::memcpy(&data, frame.byData, 8);
    // Bytes past the length are zeroed so that leftovers there do not count as changes.
    data &= kLengthMask[size_t(len)];

    if (key != m_lastKey) {
        uint32_t& slot = m_recent[SlotOf(key)];
        // Different keys can share a slot, so the stored key must be compared as well.
        if (slot < m_entries.size() && m_entries[slot].key == key) {
            m_lastEntry = slot;
        } else {
            const auto it = m_index.constFind(key);
            if (it == m_index.constEnd()) {
                // When the table is full, m_lastKey and m_lastEntry stay as they were and still
                // belong together.
                if (m_entries.size() >= size_t(kMaxIdentifiers)) {
                    ++m_others.count;
                    m_others.lastUs = timeUs;
                    return kNoTime;
                }
                // `slot` refers into m_recent, so it survives the growth of m_entries. NewEntry
                // has set m_lastEntry by the time it is copied.
                NewEntry(key, timeUs, frame, data);
                slot = m_lastEntry;
                return kNoTime;
            }
            m_lastEntry = slot = it.value();
        }
        m_lastKey = key;
    }
    Entry* e = &m_entries[m_lastEntry];

    const int64_t period = timeUs - e->lastUs;
    // The second frame gives the first period, which must replace the initial zeros or the minimum
    // would stay 0.
    if (e->count == 1) {
        e->minPeriodUs = e->maxPeriodUs = period;
    } else {
        e->minPeriodUs = std::min(e->minPeriodUs, period);
        e->maxPeriodUs = std::max(e->maxPeriodUs, period);
    }
    ++e->count;
    e->lastUs = timeUs;

    uint64_t old;
    std::memcpy(&old, e->data, 8);
    // The second part marks bytes gained or lost with the length: going from 2 to 3 bytes sets bit
    // 2 even if the new byte is 0.
    const uint64_t diff = (old ^ data) | (kLengthMask[e->length] ^ kLengthMask[size_t(len)]);
    if (diff != 0) {
        const uint32_t epoch = EpochOf(timeUs);
        e->recentChanges = AgedChanges(e->recentChanges, e->changeEpoch, epoch) | NonZeroBytes(diff);
        e->changeEpoch = epoch;
        std::memcpy(e->data, &data, 8);
        e->length = uint8_t(len);
    }
    return period;
}

IdStatistics::Entry& IdStatistics::NewEntry(
    uint64_t key, int64_t timeUs, const CanFrame& frame, uint64_t maskedData)
{
    const uint32_t at = uint32_t(m_entries.size());
    Entry& e = m_entries.emplace_back();
    e.key = key;
    e.count = 1;
    e.firstUs = e.lastUs = timeUs;
    e.changeEpoch = EpochOf(timeUs);
    e.length = uint8_t(std::min<int>(frame.nLen, 8));
    std::memcpy(e.data, &maskedData, 8);
    m_index.insert(key, at);
    m_lastKey = key;
    m_lastEntry = at;
    return e;
}

int IdStatistics::Find(uint64_t key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? -1 : int(it.value());
}

uint8_t IdStatistics::ChangedBytes(const Entry& entry, int64_t nowUs)
{
    const uint32_t masks = AgedChanges(entry.recentChanges, entry.changeEpoch, EpochOf(nowUs));
    // Folds the four epochs into the low byte: 0x0401 gives 0x05.
    return uint8_t(masks | masks >> 8 | masks >> 16 | masks >> 24);
}

bool IdStatistics::Advance(int64_t nowUs)
{
    // A time before the mark reopens the window there instead of giving a negative duration.
    if (m_markUs == kNoTime || nowUs < m_markUs) {
        m_markUs = nowUs;
        return false;
    }
    const int64_t elapsed = nowUs - m_markUs;
    if (elapsed < kRateWindowUs)
        return false;
    UpdateRates(elapsed);
    m_markUs = nowUs;
    ++m_changes;
    return true;
}

void IdStatistics::UpdateRates(int64_t elapsedUs)
{
    const double perSecond = 1e6 / double(elapsedUs);
    for (Entry& e : m_entries) {
        const uint32_t now = uint32_t(e.count);
        // The 32-bit subtraction stays right when the low bits wrap: from 0xFFFFFFFE to 1 is 3
        // frames. With 50 frames in 1250000 us the rate is 40.
        e.rate = float(double(now - e.countAtMark) * perSecond);
        e.countAtMark = now;
    }
    const uint32_t others = uint32_t(m_others.count);
    m_others.rate = float(double(others - m_others.countAtMark) * perSecond);
    m_others.countAtMark = others;

    m_receiveRate = double(m_received - m_receivedAtMark) * perSecond;
    m_receivedAtMark = m_received;
    m_windowBits = m_bits - m_bitsAtMark;
    m_bitsAtMark = m_bits;
    m_windowUs = elapsedUs;
}

double IdStatistics::BusLoadPercent(int bitRate) const
{
    return BusLoad::Percent(m_windowBits, m_windowUs, bitRate);
}

void IdStatistics::Clear()
{
    m_entries.clear();
    m_index.clear();
    std::fill(m_recent.begin(), m_recent.end(), UINT32_MAX);
    // Without this, the next frame of the same key would skip the lookup and index the emptied
    // m_entries.
    m_lastKey = ~uint64_t(0);
    m_others = Others {};
    // Must run before the counts are zeroed: with 15 frames and m_changes at 2, Changes() goes
    // from 17 to 18.
    m_changes += 1 + m_received + m_sent; // Changes() keeps growing across the clear
    m_received = m_sent = m_bits = 0;
    m_receivedAtMark = m_bitsAtMark = 0;
    m_receiveRate = 0;
    m_windowBits = 0;
}

void IdStatistics::ShiftTimes(int64_t deltaUs)
{
    for (Entry& e : m_entries) {
        e.firstUs += deltaUs;
        e.lastUs += deltaUs;
        // changeEpoch is still on the old clock, so these masks could no longer be aged.
        e.recentChanges = 0;
    }
    m_others.lastUs += deltaUs;
    // kNoTime is a marker, not a time; shifting it would make an unopened window look open.
    if (m_markUs != kNoTime)
        m_markUs += deltaUs;
    ++m_changes;
}
