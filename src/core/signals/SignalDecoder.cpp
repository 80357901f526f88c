#include "signals/SignalDecoder.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kMaxData = 64;

inline uint64_t LoadLittle(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

inline uint64_t LoadBig(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

// The signal's bits from data padded to kMaxData + 8 bytes, so an 8-byte load never leaves it.
inline uint64_t Extract(const SignalDef& s, const uint8_t* padded)
{
    const SignalLayout& l = s.layout;
    const uint8_t* p = padded + l.firstByte;
    uint64_t v;
    if (s.byteOrder == ByteOrder::kIntel) {
        v = LoadLittle(p) >> l.shift;
        if (l.spill)
            v |= uint64_t(p[8]) << (64 - l.shift);
    } else {
        v = LoadBig(p);
        if (l.spill)
            v = (v << l.spill) | (uint64_t(p[8]) >> (8 - l.spill));
        else
            v >>= l.shift;
    }
    v &= l.mask;
    if (s.isSigned && s.length < 64) {
        const uint64_t sign = uint64_t(1) << (s.length - 1);
        v = (v ^ sign) - sign;
    }
    return v;
}

inline bool Selected(const SignalDef& s, uint64_t switchRaw)
{
    for (const SwitchRange& r : s.switchRanges) {
        if (switchRaw >= r.low && switchRaw <= r.high)
            return true;
    }
    return false;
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

size_t DecodeSignals(const MessageDef& message, const uint8_t* data, size_t length, std::span<DecodedSignal> out)
{
    if (length > kMaxData)
        length = kMaxData;
    uint8_t padded[kMaxData + 8];
    std::memcpy(padded, data, length);
    std::memset(padded + length, 0, sizeof padded - length);

    uint64_t switchRaw[MessageDef::kMaxSwitches];
    uint64_t switchPresent = 0; // bit per switch slot
    size_t written = 0;
    const SignalDef* signals = message.signals.data();
    const uint32_t* slots = message.switchSlots.data();
    for (const uint32_t index : message.decodeOrder) {
        if (written == out.size())
            break;
        const SignalDef& s = signals[index];
        if (s.switchIndex >= 0) {
            const uint32_t slot = slots[s.switchIndex];
            if (!((switchPresent >> slot) & 1) || !Selected(s, switchRaw[slot]))
                continue;
        }
        if (s.layout.bytesNeeded == 0 || s.layout.bytesNeeded > length)
            continue;
        const uint64_t raw = Extract(s, padded);
        if (slots[index] != MessageDef::kNoSlot) {
            switchRaw[slots[index]] = raw;
            switchPresent |= uint64_t(1) << slots[index];
        }
        DecodedSignal& d = out[written++];
        d.signal = index;
        d.raw = raw;
        d.physical = RawNumber(s, raw) * s.factor + s.offset;
        d.text = s.valueTexts.empty() ? nullptr : s.TextOf(int64_t(raw));
        // A value a millionth of a step beyond a limit is rounding, not out of range.
        const double slack = std::fabs(s.factor) * 1e-6;
        d.outOfRange = s.minimum < s.maximum && (d.physical < s.minimum - slack || d.physical > s.maximum + slack);
    }
    return written;
}
