#pragma once
// Turning a frame's data bytes into its message's signal values. Exact: the raw bits are taken by
// position and byte order, sign-extended for signed signals, reinterpreted for float and double
// signals, and scaled in double. It allocates nothing: the values go into the caller's buffer, and
// everything that can be worked out per signal beforehand is in its SignalLayout.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "signals/Database.h"

struct DecodedSignal {
    uint32_t signal = 0; // index in MessageDef::signals
    // The raw value: the signal's bits, sign-extended to 64 bits for a signed signal (read it as
    // int64_t then), zero-extended otherwise; for a float or double signal, the IEEE bits.
    uint64_t raw = 0;
    double physical = 0; // raw * factor + offset (raw as its float or double value for those)
    const std::string* text = nullptr; // the value text of raw, nullptr when it has none
    bool outOfRange = false; // outside [minimum, maximum] (never when minimum >= maximum)
};

// The raw value as a number: signed, unsigned, or the float or double it encodes.
double RawNumber(const SignalDef& signal, uint64_t raw);

// Decodes data (length bytes, at most 64) with message and writes one entry per signal present
// into out, in decode order (switches before what they select). A signal is left out when the
// frame's data is too short to hold it (no value is better than a wrong one) and when its
// multiplexer does not select it. Returns the number written; out of size
// message.signals.size() (or Database::MaxSignalsPerMessage()) is always enough, a smaller one
// gets the first entries.
size_t DecodeSignals(
    const MessageDef& message, const uint8_t* data, size_t length, std::span<DecodedSignal> out);
