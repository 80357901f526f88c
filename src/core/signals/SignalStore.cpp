/*
 * Keeps the newest state of each decoded signal and feeds the series of plotted ones. AddFrame
 * finds a frame's message through a small cache in front of the databases, decodes into the reused
 * buffer m_decoded and passes the values to Update, which writes the entries and appends to any
 * series. Slots and series share one numbering: the database's base, plus the message's first
 * signal, plus the signal's place in the message. SetDatabases sizes the tables for that
 * numbering, so it has to come before frames or plots; until then both are turned away.
 */
#include "signals/SignalStore.h"

void SignalStore::SetDatabases(std::shared_ptr<const SignalDatabases> databases)
{
    // Entries hold plain pointers into the old databases, so they go before the last reference to
    // those may be released below.
    m_entries.clear();
    m_active = databases && !databases->Empty();
    m_databases = m_active ? std::move(databases) : nullptr;
    m_slots.assign(m_active ? m_databases->SignalCount() : 0, -1);
    m_decoded.assign(m_active ? m_databases->MaxSignalsPerMessage() : 0, DecodedSignal {});
    // Cached matches point into the old databases too, and an identifier remembered as unknown may
    // be known to the new ones.
    m_matches.fill(CachedMatch {});
    m_series.clear();
    m_plotted = 0;
    ++m_changes;
}

void SignalStore::Clear()
{
    m_entries.clear();
    std::fill(m_slots.begin(), m_slots.end(), -1);
    // Each series is emptied in place, so a pointer obtained from Plot stays valid.
    for (const std::unique_ptr<SignalSeries>& series : m_series)
        if (series)
            series->Clear();
    ++m_changes;
}

SignalSeries* SignalStore::Plot(uint32_t signal)
{
    if (signal >= m_slots.size())
        return nullptr;
    // Sized for all signals at once, so Update can index it with any slot number it has already
    // checked.
    if (m_series.empty())
        m_series.resize(m_slots.size());
    std::unique_ptr<SignalSeries>& series = m_series[signal];
    if (!series) {
        series = std::make_unique<SignalSeries>();
        ++m_plotted;
    }
    return series.get();
}

void SignalStore::Unplot(uint32_t signal)
{
    if (signal >= m_series.size() || !m_series[signal])
        return;
    m_series[signal].reset();
    if (--m_plotted == 0)
        m_series.clear(); // the receive path tests only for an empty vector
}

const SignalSeries* SignalStore::Series(uint32_t signal) const
{
    return signal < m_series.size() ? m_series[signal].get() : nullptr;
}

uint32_t SignalStore::SignalIndex(const SignalEntry& entry) const
{
    // The entry must stem from the current databases. With base 100, firstSignal 20 and the
    // message's third signal, the number is 122.
    return m_databases->SignalBase(entry.database) + entry.message->firstSignal
        + uint32_t(entry.signal - entry.message->signals.data());
}

bool SignalStore::AddFrame(const CanFrame& frame, int64_t timeUs)
{
    if (!m_active || frame.bRemote)
        return false;
    const uint32_t id = IdentifierOf(frame);
    // Bit 32 keeps standard and extended frames with equal identifiers apart. A key never needs
    // more than 33 bits, so the initial UINT64_MAX matches no frame.
    const uint64_t key = uint64_t(id) | (uint64_t(frame.bExtended != 0) << 32);
    // The shifts fold the upper identifier bits into the 512 places: standard 0x200 gives 0x200 ^
    // 1 = 0x201, place 1, instead of sharing place 0 with identifier 0. Identifiers that still
    // collide overwrite each other, which costs only a new look-up.
    CachedMatch& cached
        = m_matches[(id ^ (id >> 9) ^ (id >> 18) ^ (frame.bExtended ? 0x155u : 0u)) % m_matches.size()];
    if (cached.key != key) {
        cached.match = m_databases->Find(id, frame.bExtended != 0);
        cached.key = key;
    }
    const DatabaseMatch match = cached.match;
    if (!match)
        return false;
    const size_t length = frame.nLen > 8 ? 8 : frame.nLen;
    const size_t n = DecodeSignals(*match.message, frame.byData, length, m_decoded);
    Update(match, std::span<const DecodedSignal>(m_decoded.data(), n), id, timeUs, frame.bSend != 0);
    return true;
}

void SignalStore::Update(const DatabaseMatch& match, std::span<const DecodedSignal> values,
    uint32_t identifier, int64_t timeUs, bool sent)
{
    if (values.empty() || !m_active)
        return;
    const MessageDef& message = *match.message;
    const size_t base = size_t(m_databases->SignalBase(match.database)) + message.firstSignal;
    for (const DecodedSignal& v : values) {
        const size_t slotIndex = base + v.signal;
        if (slotIndex >= m_slots.size() || v.signal >= message.signals.size())
            continue;
        int32_t& slot = m_slots[slotIndex];
        if (slot < 0) {
            // The slot takes the index the new entry is about to get, so this must precede the
            // push_back.
            slot = int32_t(m_entries.size());
            SignalEntry fresh;
            fresh.message = &message;
            fresh.signal = &message.signals[v.signal];
            fresh.database = match.database;
            fresh.minimum = fresh.maximum = v.physical;
            m_entries.push_back(fresh);
        }
        SignalEntry& e = m_entries[size_t(slot)];
        e.identifier = identifier;
        e.raw = v.raw;
        e.physical = v.physical;
        e.text = v.text;
        // A NaN (a float signal may carry one) is kept only until a number comes.
        if (v.physical < e.minimum || e.minimum != e.minimum)
            e.minimum = v.physical;
        if (v.physical > e.maximum || e.maximum != e.maximum)
            e.maximum = v.physical;
        ++e.count;
        e.timeUs = timeUs;
        e.sent = sent;
        e.outOfRange = v.outOfRange;
        if (!m_series.empty()) [[unlikely]] {
            if (SignalSeries* series = m_series[slotIndex].get())
                series->Append(m_timeBaseUs + timeUs, v.physical);
        }
    }
    ++m_changes;
}
