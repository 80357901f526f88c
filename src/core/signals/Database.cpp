#include "signals/Database.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr uint32_t kMaxDataBits = 64 * 8; // CAN FD frames carry up to 64 bytes

uint32_t Key(uint32_t id, bool extended)
{
    return id | (extended ? 0x80000000u : 0u);
}

// Where the signal's bits lie, for the decoder's 8-byte loads. bytesNeeded stays 0 for a signal
// that cannot be in any frame (length 0 or above 64, bits beyond 64 bytes).
SignalLayout LayoutOf(const SignalDef& s)
{
    SignalLayout layout;
    const uint32_t length = s.length;
    if (length == 0 || length > 64 || s.startBit >= kMaxDataBits)
        return layout;
    // Out of range only where the range says something (minimum < maximum).
    const double slack = std::fabs(s.factor) * 1e-6;
    const bool ranged = s.minimum < s.maximum;
    layout.low = ranged ? s.minimum - slack : -std::numeric_limits<double>::infinity();
    layout.high = ranged ? s.maximum + slack : std::numeric_limits<double>::infinity();
    uint32_t first = 0; // bit positions counted so that the signal runs from first to last
    uint32_t last = 0;
    if (s.byteOrder == ByteOrder::kIntel) {
        // Bit i is bit i % 8 of byte i / 8; the start bit is the least significant.
        first = s.startBit;
        last = first + length - 1;
    } else {
        // Counted from the most significant bit of byte 0 down ("bit 0" is bit 7 of byte 0), the
        // signal runs from its most significant bit to its least significant one without a gap.
        first = (s.startBit / 8) * 8 + (7 - s.startBit % 8);
        last = first + length - 1;
    }
    if (last >= kMaxDataBits)
        return layout;
    layout.firstByte = uint8_t(first / 8);
    layout.bytesNeeded = uint8_t(last / 8 + 1);
    layout.mask = length == 64 ? ~uint64_t(0) : (uint64_t(1) << length) - 1;
    layout.signBit = s.isSigned && length < 64 ? uint64_t(1) << (length - 1) : 0;
    const uint32_t lowInLoad = first % 8; // offset of the signal's first bit in the 64 loaded bits
    const uint32_t end = lowInLoad + length; // one past its last bit
    if (end > 64)
        layout.spill = uint8_t(end - 64);
    if (s.byteOrder == ByteOrder::kIntel)
        layout.shift = uint8_t(lowInLoad);
    else
        layout.shift = layout.spill ? 0 : uint8_t(64 - end); // big-endian load: bit 63 comes first
    return layout;
}

// Orders the signals so that every switch comes before the signals it selects, keeping file
// order otherwise, and numbers the switches. A signal in a loop of switches, or one that needs
// a switch beyond the kMaxSwitches numbered, is left out: it can never be decoded.
void PrepareMultiplexing(MessageDef& m)
{
    const size_t n = m.signals.size();
    m.switchSlots.assign(n, MessageDef::kNoSlot);
    m.decodeOrder.resize(n);
    const bool multiplexed = std::any_of(m.signals.begin(), m.signals.end(),
        [](const SignalDef& s) { return s.switchIndex >= 0 || s.IsMultiplexed(); });
    if (!multiplexed) { // most messages: every signal in file order
        for (size_t i = 0; i < n; ++i)
            m.decodeOrder[i] = uint32_t(i);
        return;
    }
    uint32_t slots = 0;
    for (const SignalDef& s : m.signals) {
        if (s.switchIndex < 0 || size_t(s.switchIndex) >= n)
            continue;
        uint32_t& slot = m.switchSlots[size_t(s.switchIndex)];
        if (slot == MessageDef::kNoSlot && slots < MessageDef::kMaxSwitches)
            slot = slots++;
    }
    // Depth of each signal in the tree of switches, each worked out once (a chain of n switches
    // costs n steps, not n * n).
    constexpr int64_t kUnknown = -3, kVisiting = -2, kUnusable = -1;
    std::vector<int64_t> depth(n, kUnknown);
    std::vector<size_t> path;
    for (size_t i = 0; i < n; ++i) {
        path.clear();
        size_t at = i;
        int64_t d = kUnusable;
        for (;;) {
            if (depth[at] >= kUnusable) {
                d = depth[at];
                break;
            }
            if (depth[at] == kVisiting) // a loop of switches
                break;
            const SignalDef& s = m.signals[at];
            if (s.switchIndex < 0) { // a multiplexed signal needs a switch
                d = depth[at] = s.IsMultiplexed() ? kUnusable : 0;
                break;
            }
            const size_t sw = size_t(s.switchIndex);
            if (sw >= n || m.switchSlots[sw] == MessageDef::kNoSlot) {
                depth[at] = kUnusable;
                break;
            }
            depth[at] = kVisiting;
            path.push_back(at);
            at = sw;
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            d = d == kUnusable ? kUnusable : d + 1;
            depth[*it] = d;
        }
    }
    std::vector<std::pair<int64_t, uint32_t>> byDepth; // depth, index
    byDepth.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (depth[i] >= 0)
            byDepth.emplace_back(depth[i], uint32_t(i));
    }
    std::stable_sort(
        byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m.decodeOrder.clear();
    for (const auto& [depth, index] : byDepth)
        m.decodeOrder.push_back(index);
}

void PrepareSteps(MessageDef& m)
{
    m.steps.clear();
    m.steps.reserve(m.decodeOrder.size());
    auto slot = [&](int64_t index) {
        return index >= 0 && m.switchSlots[size_t(index)] != MessageDef::kNoSlot
            ? uint8_t(m.switchSlots[size_t(index)])
            : SignalStep::kNoSlot;
    };
    for (const uint32_t index : m.decodeOrder) {
        const SignalDef& s = m.signals[index];
        const SignalLayout& l = s.layout;
        SignalStep step;
        step.mask = l.mask;
        step.signBit = l.signBit;
        step.factor = s.factor;
        step.offset = s.offset;
        step.low = l.low;
        step.high = l.high;
        step.signal = index;
        step.firstByte = l.firstByte;
        step.bytesNeeded = l.bytesNeeded;
        step.shift = l.shift;
        step.spill = l.spill;
        step.switchSlot = slot(s.switchIndex);
        step.ownSlot = slot(index);
        step.byteOrder = s.byteOrder;
        step.valueType = s.valueType;
        step.isSigned = s.isSigned;
        step.hasTexts = !s.valueTexts.empty();
        m.steps.push_back(step);
    }
}

} // namespace

const std::string* SignalDef::TextOf(int64_t raw) const
{
    const auto it = std::lower_bound(
        valueTexts.begin(), valueTexts.end(), raw, [](const ValueText& v, int64_t r) { return v.raw < r; });
    return it != valueTexts.end() && it->raw == raw ? &it->text : nullptr;
}

Database::Database(DatabaseContent content)
    : m_content(std::move(content))
{
    m_byId.reserve(m_content.messages.size());
    for (size_t i = 0; i < m_content.messages.size(); ++i) {
        MessageDef& m = m_content.messages[i];
        m.firstSignal = m_signalCount;
        m_signalCount += uint32_t(m.signals.size());
        m_maxSignals = std::max(m_maxSignals, uint32_t(m.signals.size()));
        for (SignalDef& s : m.signals)
            s.layout = LayoutOf(s);
        PrepareMultiplexing(m);
        PrepareSteps(m);
        if (!m_byId.emplace(Key(m.id, m.extended), uint32_t(i)).second)
            continue;
        if (m.j1939 && m.extended)
            m_byPgn.emplace(J1939Pgn(m.id), uint32_t(i));
    }
}

const MessageDef* Database::Find(uint32_t id, bool extended) const
{
    const auto exact = m_byId.find(Key(id, extended));
    if (exact != m_byId.end())
        return &m_content.messages[exact->second];
    if (!extended || m_byPgn.empty())
        return nullptr;
    const auto group = m_byPgn.find(J1939Pgn(id));
    return group != m_byPgn.end() ? &m_content.messages[group->second] : nullptr;
}

const MessageDef* Database::FindByName(std::string_view name) const
{
    for (const MessageDef& m : m_content.messages) {
        if (m.name == name)
            return &m;
    }
    return nullptr;
}
