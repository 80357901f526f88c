#include "signals/SignalEncoder.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "signals/ByteLoads.h"
#include "signals/SignalDecoder.h"

namespace {

constexpr size_t kMaxData = 64;

// What the conversion needs, from a SignalStep or from a SignalDef and its layout.
struct Scale {
    double factor;
    double offset;
    double low; // the range, widened as SignalLayout says
    double high;
    uint64_t mask;
    bool isSigned;
    ValueType valueType;
};

inline RawEncoding ToRaw(const Scale& s, double physical)
{
    RawEncoding out;
    if (physical < s.low) {
        out.problem = EncodeProblem::kBelowMinimum;
        return out;
    }
    if (physical > s.high) {
        out.problem = EncodeProblem::kAboveMaximum;
        return out;
    }
    // A factor of 0 makes every raw value the offset: 0 is as good as any.
    const double number = s.factor == 0 ? 0.0 : (physical - s.offset) / s.factor;
    switch (s.valueType) {
    case ValueType::kFloat: {
        if (number < -FLT_MAX) {
            out.problem = std::isinf(number) && std::isinf(physical) ? EncodeProblem::kNone
                                                                     : EncodeProblem::kBelowRawRange;
        } else if (number > FLT_MAX) {
            out.problem = std::isinf(number) && std::isinf(physical) ? EncodeProblem::kNone
                                                                     : EncodeProblem::kAboveRawRange;
        }
        if (!out.Ok())
            return out;
        out.raw = std::bit_cast<uint32_t>(float(number));
        return out;
    }
    case ValueType::kDouble:
        out.raw = std::bit_cast<uint64_t>(number);
        return out;
    case ValueType::kInteger:
        break;
    }
    if (std::isnan(number)) {
        out.problem = EncodeProblem::kNotANumber;
        return out;
    }
    const double rounded = std::nearbyint(number); // to nearest, ties to even
    const int length = 64 - std::countl_zero(s.mask);
    if (s.isSigned) {
        const double limit = std::ldexp(1.0, length - 1);
        if (rounded < -limit)
            out.problem = EncodeProblem::kBelowRawRange;
        else if (rounded >= limit)
            out.problem = EncodeProblem::kAboveRawRange;
        else
            out.raw = uint64_t(int64_t(rounded));
    } else {
        if (rounded < 0)
            out.problem = EncodeProblem::kBelowRawRange;
        else if (rounded >= std::ldexp(1.0, length))
            out.problem = EncodeProblem::kAboveRawRange;
        else
            out.raw = uint64_t(rounded);
    }
    return out;
}

// Writes the bits of raw at a place given by a SignalStep or a SignalLayout into data padded to
// kMaxData + 8 bytes, so an 8-byte store never leaves it: the decoder's Extract backwards.
template <typename Place> inline void Put(const Place& s, ByteOrder order, uint64_t raw, uint8_t* padded)
{
    uint8_t* p = padded + s.firstByte;
    const uint64_t field = raw & s.mask;
    if (order == ByteOrder::kIntel) {
        // Bit i of the field is bit shift + i of the little-endian load; what passes bit 63 is
        // the low bits of the 9th byte.
        StoreLittle(p, (LoadLittle(p) & ~(s.mask << s.shift)) | (field << s.shift));
        if (s.spill) {
            const uint8_t low = uint8_t((1u << s.spill) - 1);
            p[8] = uint8_t((p[8] & ~low) | (uint8_t(field >> (64 - s.shift)) & low));
        }
    } else if (s.spill) {
        // The field's top bits are the low bits of the big-endian load, its lowest `spill` bits
        // the top bits of the 9th byte.
        StoreBig(p, (LoadBig(p) & ~(s.mask >> s.spill)) | (field >> s.spill));
        const uint8_t top = uint8_t(0xFF << (8 - s.spill));
        p[8] = uint8_t((p[8] & ~top) | (uint8_t(field << (8 - s.spill)) & top));
    } else {
        StoreBig(p, (LoadBig(p) & ~(s.mask << s.shift)) | (field << s.shift));
    }
}

Scale ScaleOf(const SignalStep& s)
{
    return { s.factor, s.offset, s.low, s.high, s.mask, s.isSigned, s.valueType };
}

Scale ScaleOf(const SignalDef& s)
{
    return { s.factor, s.offset, s.layout.low, s.layout.high, s.layout.mask, s.isSigned, s.valueType };
}

// Both encoders: `valueOf(step, raw&)` gives a signal's raw value or its problem.
template <typename ValueOf>
MessageEncoding Encode(const MessageDef& message, uint8_t* data, ValueOf valueOf)
{
    MessageEncoding result;
    const size_t length = std::min<size_t>(message.dlc, kMaxData);
    uint8_t padded[kMaxData + 8] = {};
    uint64_t switchRaw[MessageDef::kMaxSwitches];
    uint64_t switchPresent = 0; // bit per switch slot
    for (const SignalStep& s : message.steps) {
        if (s.bytesNeeded > length || s.bytesNeeded == 0)
            continue;
        if (s.switchSlot != SignalStep::kNoSlot) {
            if (!((switchPresent >> s.switchSlot) & 1)
                || !message.signals[s.signal].SelectedBy(switchRaw[s.switchSlot]))
                continue;
        }
        uint64_t raw = 0;
        const EncodeProblem problem = valueOf(s, raw);
        if (problem != EncodeProblem::kNone) {
            result.problem = problem;
            result.signal = s.signal;
            return result;
        }
        Put(s, s.byteOrder, raw, padded);
        if (s.ownSlot != SignalStep::kNoSlot) {
            // What the decoder will read back: the signal's bits, sign-extended.
            const uint64_t bits = raw & s.mask;
            switchRaw[s.ownSlot] = (bits ^ s.signBit) - s.signBit;
            switchPresent |= uint64_t(1) << s.ownSlot;
        }
    }
    if (length != 0) // a message of no bytes may come with no buffer at all
        std::memcpy(data, padded, length);
    result.length = length;
    return result;
}

} // namespace

RawEncoding PhysicalToRaw(const SignalDef& signal, double physical)
{
    return ToRaw(ScaleOf(signal), physical);
}

double RawToPhysical(const SignalDef& signal, uint64_t raw)
{
    return RawNumber(signal, raw) * signal.factor + signal.offset;
}

double LowestRawNumber(const SignalDef& signal)
{
    switch (signal.valueType) {
    case ValueType::kFloat:
        return -FLT_MAX;
    case ValueType::kDouble:
        return -DBL_MAX;
    case ValueType::kInteger:
        break;
    }
    return signal.isSigned ? -std::ldexp(1.0, signal.length - 1) : 0.0;
}

double HighestRawNumber(const SignalDef& signal)
{
    switch (signal.valueType) {
    case ValueType::kFloat:
        return FLT_MAX;
    case ValueType::kDouble:
        return DBL_MAX;
    case ValueType::kInteger:
        break;
    }
    // 2^length - 1 is a double up to 53 bits; above, the largest double below 2^length is the
    // most a double can ask for.
    const int bits = signal.isSigned ? signal.length - 1 : signal.length;
    const double top = std::ldexp(1.0, bits);
    return bits <= 53 ? top - 1 : std::nextafter(top, 0.0);
}

void WriteRaw(const SignalDef& signal, uint64_t raw, uint8_t* data, size_t length)
{
    const SignalLayout& l = signal.layout;
    if (l.bytesNeeded == 0 || l.bytesNeeded > std::min(length, kMaxData))
        return;
    uint8_t padded[kMaxData + 8] = {};
    const size_t used = std::min(length, kMaxData);
    std::memcpy(padded, data, used);
    Put(l, signal.byteOrder, raw, padded);
    std::memcpy(data, padded, used);
}

MessageEncoding EncodeMessage(const MessageDef& message, std::span<const double> physical, uint8_t* data)
{
    return Encode(message, data, [&](const SignalStep& s, uint64_t& raw) {
        const RawEncoding r = ToRaw(ScaleOf(s), s.signal < physical.size() ? physical[s.signal] : 0.0);
        raw = r.raw;
        return r.problem;
    });
}

MessageEncoding EncodeMessageRaw(const MessageDef& message, std::span<const uint64_t> raw, uint8_t* data)
{
    return Encode(message, data, [&](const SignalStep& s, uint64_t& out) {
        out = s.signal < raw.size() ? raw[s.signal] : 0;
        return EncodeProblem::kNone;
    });
}

bool SignalPresent(const MessageDef& message, uint32_t signal, std::span<const uint64_t> raw)
{
    const size_t length = std::min<size_t>(message.dlc, kMaxData);
    // A chain of switches is at most as long as the message has signals; one not in the decode
    // order (a loop, a missing switch) is never in a frame.
    for (size_t depth = 0; depth <= message.signals.size(); ++depth) {
        if (signal >= message.signals.size())
            return false;
        const SignalDef& s = message.signals[signal];
        if (s.layout.bytesNeeded == 0 || s.layout.bytesNeeded > length
            || std::find(message.decodeOrder.begin(), message.decodeOrder.end(), signal)
                == message.decodeOrder.end())
            return false;
        if (s.switchIndex < 0)
            return true;
        const uint32_t sw = uint32_t(s.switchIndex);
        if (sw >= raw.size() || !s.SelectedBy(raw[sw]))
            return false;
        signal = sw;
    }
    return false;
}
