#pragma once
// Turning physical values into a frame's data bytes: the reverse of SignalDecoder. A physical
// value becomes its raw value ((physical - offset) / factor, rounded to the nearest integer, ties
// to the even one; the nearest float or the double itself for float and double signals), is
// checked against the signal's range and against what its bits can hold, and is written at the
// signal's place in either byte order. Like the decoder it allocates nothing and uses the layout
// worked out when the database was built, so a message is encoded in a few dozen nanoseconds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "signals/Database.h"

enum class EncodeProblem : uint8_t {
    kNone,
    kNotANumber, // NaN for an integer signal
    kBelowMinimum, // below the signal's range (only where minimum < maximum)
    kAboveMaximum,
    kBelowRawRange, // smaller than the least raw value the signal's bits hold
    kAboveRawRange, // larger than the greatest (for a float signal: than the largest float)
};

struct RawEncoding {
    uint64_t raw = 0; // as DecodedSignal::raw keeps it: sign-extended for a signed signal
    EncodeProblem problem = EncodeProblem::kNone;
    bool Ok() const { return problem == EncodeProblem::kNone; }
};

// The raw value of a physical value, or why the signal cannot carry it.
RawEncoding PhysicalToRaw(const SignalDef& signal, double physical);
// The physical value of a raw value, exactly as the decoder gives it.
double RawToPhysical(const SignalDef& signal, uint64_t raw);
// The smallest and largest raw values the signal's bits hold, as numbers (for a float or double
// signal: the largest finite value, negative and positive).
double LowestRawNumber(const SignalDef& signal);
double HighestRawNumber(const SignalDef& signal);

// Writes the signal's bits of raw (the rest of raw is ignored) into data of `length` bytes,
// leaving every other bit as it was. Nothing happens when the signal does not lie inside them.
void WriteRaw(const SignalDef& signal, uint64_t raw, uint8_t* data, size_t length);

struct MessageEncoding {
    size_t length = 0; // bytes written: the message's length (at most 64)
    EncodeProblem problem = EncodeProblem::kNone;
    uint32_t signal = 0; // when refused: the signal (index in MessageDef::signals) whose value was
    bool Ok() const { return problem == EncodeProblem::kNone; }
};

// Encodes a whole frame of the message from one physical value per signal (indexes as in
// MessageDef::signals) into data, which has room for 64 bytes. The frame is the message's length;
// bits no signal takes are 0. The multiplexers decide which signals exist: switches are written
// first, and a multiplexed signal only when its switch was written and its value selects it; the
// values of the others are not looked at. Signals that overlap are written in decode order, the
// later one winning. The first value refused ends the encoding (data then holds no frame).
MessageEncoding EncodeMessage(const MessageDef& message, std::span<const double> physical, uint8_t* data);
// The same from raw values (DecodedSignal::raw), which are never refused.
MessageEncoding EncodeMessageRaw(const MessageDef& message, std::span<const uint64_t> raw, uint8_t* data);

// Whether a signal exists in a frame whose other signals hold these raw values (indexes as in
// MessageDef::signals): it has no switch, or its switch exists and selects it.
bool SignalPresent(const MessageDef& message, uint32_t signal, std::span<const uint64_t> raw);
