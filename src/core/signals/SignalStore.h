#pragma once
// The decoded signals of one window, as its views read them: one entry per signal seen, with its
// last value, the smallest and largest value seen and how often it came. The connection feeds it
// every frame once (AddFrame: look-up, decode, update); views and plots read entries and never
// decode again. Per frame it does a hash look-up, the decode and a few stores: no allocation once
// a signal has been seen, no string work (a value text is a pointer into the database).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "channel/CanFrame.h"
#include "signals/SignalDatabases.h"
#include "signals/SignalDecoder.h"
#include "signals/SignalSeries.h"

struct SignalEntry {
    const MessageDef* message = nullptr;
    const SignalDef* signal = nullptr;
    uint32_t database = 0; // index in SignalDatabases::Files()
    uint32_t identifier = 0; // of the last frame (a J1939 message matches many: its source address shows)
    uint64_t raw = 0; // last raw value (see DecodedSignal::raw)
    double physical = 0; // last physical value
    const std::string* text = nullptr; // last value text, nullptr when the value has none
    double minimum = 0; // smallest and largest physical value seen
    double maximum = 0;
    uint64_t count = 0; // frames that carried the signal
    int64_t timeUs = 0; // of the last frame, on the connection's link clock
    bool sent = false; // the last frame was sent (not received)
    bool outOfRange = false; // the last value was outside the signal's range
};

class SignalStore {
public:
    // The databases to decode with (nullptr or empty: none). Clears the store: its entries point
    // into the databases they came from.
    void SetDatabases(std::shared_ptr<const SignalDatabases> databases);
    const std::shared_ptr<const SignalDatabases>& Databases() const { return m_databases; }
    // A database is loaded: frames are worth handing to AddFrame.
    bool Active() const { return m_active; }

    // Decodes a frame (remote frames carry no data and are passed over) and updates its signals'
    // entries. False when no database knows the frame.
    bool AddFrame(const CanFrame& frame, int64_t timeUs);
    // Updates entries from a decode already made (what AddFrame does after DecodeSignals).
    void Update(const DatabaseMatch& match, std::span<const DecodedSignal> values, uint32_t identifier,
        int64_t timeUs, bool sent);

    // In the order the signals were first seen.
    const std::vector<SignalEntry>& Entries() const { return m_entries; }
    // Goes up whenever an entry changed or the store was cleared: a view refreshes when it differs
    // from the value it last drew.
    uint64_t ChangeCount() const { return m_changes; }
    // Forgets every entry and every plotted value (the databases and the plotted signals stay).
    void Clear();

    // Plotting: every new value of a plotted signal is also handed to its series, at wall-clock
    // time (the frame's link time + the time base). Signals are numbered as SignalDatabases
    // numbers them (SignalIndex). With nothing plotted a frame costs one test more. Other
    // databases end every series.
    // Starts plotting a signal (or returns its series); nullptr when no such signal is loaded.
    SignalSeries* Plot(uint32_t signal);
    void Unplot(uint32_t signal);
    const SignalSeries* Series(uint32_t signal) const;
    // The wall-clock time of link time 0, in µs since 1970 (the connection's LinkClock start).
    void SetTimeBase(int64_t wallStartUs) { m_timeBaseUs = wallStartUs; }
    // The number of an entry's signal among the databases' signals.
    uint32_t SignalIndex(const SignalEntry& entry) const;

private:
    std::shared_ptr<const SignalDatabases> m_databases;
    bool m_active = false;
    std::vector<SignalEntry> m_entries;
    // Per signal of the databases (numbered as SignalDatabases numbers them): its entry, or -1.
    std::vector<int32_t> m_slots;
    std::vector<DecodedSignal> m_decoded; // the decode buffer, MaxSignalsPerMessage() long
    // Recent look-ups, by identifier: a bus carries a few hundred identifiers over and over, and
    // a hit here costs a few instructions where the databases' look-up costs a hash and a search.
    struct CachedMatch {
        uint64_t key = UINT64_MAX; // identifier | extended << 32
        DatabaseMatch match; // also remembers "no database knows it"
    };
    std::array<CachedMatch, 512> m_matches;
    uint64_t m_changes = 0;
    // Per signal of the databases: its series while plotted; empty while nothing is plotted.
    std::vector<std::unique_ptr<SignalSeries>> m_series;
    size_t m_plotted = 0;
    int64_t m_timeBaseUs = 0;
};
