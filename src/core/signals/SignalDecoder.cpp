/*
 * Extracts signal values from a frame's bytes by running through the message's precomputed steps.
 * DecodeSignals copies the data into a zero-padded buffer, takes each step's bits with Extract,
 * then scales them and looks up their text. A switch's raw value is remembered in its slot, so its
 * step must come before those it selects.
 */
#include "signals/SignalDecoder.h"

#include <cstring>

#include "signals/ByteLoads.h"

namespace {

constexpr size_t kMaxData = 64;

// The signal's bits from data padded to kMaxData + 8 bytes, so an 8-byte load never leaves it.
inline uint64_t Extract(const SignalStep& s, const uint8_t* padded)
{
    const uint8_t* p = padded + s.firstByte;
    uint64_t v;
    if (s.byteOrder == ByteOrder::kIntel) {
        v = LoadLittle(p) >> s.shift;
        // A field can straddle nine bytes: 64 bits at shift 4 leave 60 in the load, and the 9th
        // byte supplies the top 4.
        if (s.spill)
            v |= uint64_t(p[8]) << (64 - s.shift);
    } else {
        v = LoadBig(p);
        if (s.spill)
            v = (v << s.spill) | (uint64_t(p[8]) >> (8 - s.spill));
        else
            v >>= s.shift;
    }
    v &= s.mask;
    // For an 8-bit signed field signBit is 0x80: 0xFF ^ 0x80 is 0x7F, and minus 0x80 gives -1.
    return (v ^ s.signBit) - s.signBit; // two's complement for a signed signal, nothing otherwise
}

} // namespace

double RawNumber(const SignalDef& signal, uint64_t raw)
{
    switch (signal.valueType) {
    case ValueType::kFloat: {
        float f;
        const uint32_t bits = uint32_t(raw);
        std::memcpy(&f, &bits, 4);
        return double(f);
    }
    case ValueType::kDouble: {
        double d;
        std::memcpy(&d, &raw, 8);
        return d;
    }
    case ValueType::kInteger:
        break;
    }
    return signal.isSigned ? double(int64_t(raw)) : double(raw);
}

size_t DecodeSignals(
    const MessageDef& message, const uint8_t* data, size_t length, std::span<DecodedSignal> out)
{
    if (length > kMaxData)
        length = kMaxData;
    uint8_t padded[kMaxData + 8];
    if (length != 0) // an empty frame may come with no buffer at all
        std::memcpy(padded, data, length);
    // Loads near the end of a short frame then read zeros instead of uninitialised bytes.
    std::memset(padded + length, 0, sizeof padded - length);

    uint64_t switchRaw[MessageDef::kMaxSwitches];
    uint64_t switchPresent = 0; // bit per switch slot
    size_t written = 0;
    for (const SignalStep& s : message.steps) {
        if (written == out.size())
            break;
        if (s.bytesNeeded > length || s.bytesNeeded == 0)
            continue;
        if (s.switchSlot != SignalStep::kNoSlot) {
            // switchRaw is uninitialised until its slot's bit is set, so the bit is tested first.
            if (!((switchPresent >> s.switchSlot) & 1)
                || !message.signals[s.signal].SelectedBy(switchRaw[s.switchSlot]))
                continue;
        }
        const uint64_t raw = Extract(s, padded);
        if (s.ownSlot != SignalStep::kNoSlot) {
            switchRaw[s.ownSlot] = raw;
            switchPresent |= uint64_t(1) << s.ownSlot;
        }
        DecodedSignal& d = out[written++];
        d.signal = s.signal;
        d.raw = raw;
        const double number = s.valueType == ValueType::kInteger
            ? (s.isSigned ? double(int64_t(raw)) : double(raw))
            : RawNumber(message.signals[s.signal], raw);
        d.physical = number * s.factor + s.offset;
        d.text = s.hasTexts ? message.signals[s.signal].TextOf(int64_t(raw)) : nullptr;
        // A NaN fails both comparisons and so is not flagged.
        d.outOfRange = d.physical < s.low || d.physical > s.high;
    }
    return written;
}
