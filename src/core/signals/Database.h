#pragma once
// A signal database: the messages a CAN bus carries and, for each, the signals packed into its data
// bytes, with how to scale them and name their values. Read from a ".dbc" file by ReadDbc
// (DbcReader.h), then immutable, so one database is shared by every window that uses it, also
// across threads, without locks.
//
// The texts (names, units, comments, value texts) are UTF-8, whatever the file's encoding was.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class ByteOrder : uint8_t {
    kIntel, // "@1": little endian; the start bit is the least significant bit
    kMotorola, // "@0": big endian; the start bit is the MOST significant bit, numbered as in the file
               // (bit 7 of byte 0 is 7, bit 0 of byte 1 is 8: the "sawtooth" numbering)
};

enum class ValueType : uint8_t {
    kInteger, // the bits are an integer (two's complement when signed)
    kFloat, // SIG_VALTYPE_ 1: the 32 bits are an IEEE 754 single
    kDouble, // SIG_VALTYPE_ 2: the 64 bits are an IEEE 754 double
};

// Raw switch values from low to high, both included ("SG_MUL_VAL_ … 3-5").
struct SwitchRange {
    uint64_t low = 0;
    uint64_t high = 0;
    bool operator==(const SwitchRange&) const = default;
};

// A text for one raw value ("VAL_ 100 Gear 0 \"P\" 1 \"R\" -1 \"SNA\";"). The raw value is the
// integer the signal's bits hold, so a signed signal's texts have negative keys; an unsigned
// value above INT64_MAX is kept as its 64-bit two's complement pattern, as DecodedSignal::raw is.
struct ValueText {
    int64_t raw = 0;
    std::string text;
};

// How a signal's bits are fetched quickly from a frame, derived from start bit, length and byte
// order when the Database is built (never read from the file). The decoder loads 8 bytes from
// firstByte at once (little endian for Intel, big endian for Motorola), shifts and masks.
struct SignalLayout {
    uint8_t firstByte = 0; // lowest byte index holding a bit of the signal
    uint8_t bytesNeeded = 0; // the frame needs at least this many data bytes (0: never decodable)
    uint8_t shift = 0; // right shift of the 8-byte load that puts the lowest bit at bit 0
    uint8_t spill = 0; // the signal spans 9 bytes: bits taken from the 9th byte (0: it does not)
    uint64_t mask = 0; // the signal's length in ones
    uint64_t signBit = 0; // the top bit of a signed signal shorter than 64 bits (0: no extension)
    // The range out-of-range values lie outside of: [minimum, maximum] widened by a millionth of
    // a step (rounding at a limit is not out of range); -inf..+inf when the file gives no range.
    double low = 0;
    double high = 0;
};

struct SignalDef {
    std::string name;
    uint32_t startBit = 0; // as written in the file; see ByteOrder
    uint8_t length = 1; // bits, 1 to 64
    ByteOrder byteOrder = ByteOrder::kIntel;
    bool isSigned = false; // "-" in the file: two's complement
    ValueType valueType = ValueType::kInteger;
    double factor = 1; // physical = raw * factor + offset
    double offset = 0;
    double minimum = 0; // the range the value should stay in; only meaningful when minimum < maximum
    double maximum = 0;
    std::string unit;
    std::vector<std::string> receivers; // node names; "Vector__XXX" (no receiver) left out
    std::string comment; // CM_ SG_
    std::vector<ValueText> valueTexts; // sorted by raw value, one text per value
    std::optional<double> startValue; // GenSigStartValue (a raw value), or its default

    // Multiplexing. A signal is in a frame when it has no switch, or when its switch is in the
    // frame and the switch's raw value lies in one of switchRanges. Simple multiplexing ("M" and
    // "m3") has one switch per message; extended multiplexing ("m3M" and SG_MUL_VAL_) lets a
    // multiplexed signal be a switch itself, and names each signal's switch and ranges.
    // A multiplexed signal (multiplexValue or switchRanges given) without a switch is never decoded.
    bool isMultiplexer = false; // "M" or "mNM": other signals depend on this one's value
    std::optional<uint64_t> multiplexValue; // N of "mN" / "mNM", as written
    int32_t switchIndex = -1; // index in MessageDef::signals of the switch, -1: none
    std::vector<SwitchRange> switchRanges; // raw values of the switch that select this signal
                                           // ({N, N} for a plain "mN")
    bool IsMultiplexed() const { return multiplexValue.has_value() || !switchRanges.empty(); }
    // This signal is in a frame whose switch holds switchRaw (it has a switch).
    bool SelectedBy(uint64_t switchRaw) const
    {
        for (const SwitchRange& r : switchRanges) {
            if (switchRaw >= r.low && switchRaw <= r.high)
                return true;
        }
        return false;
    }

    SignalLayout layout; // derived when the Database is built

    // The text for a raw value (DecodedSignal::raw), nullptr when it has none.
    const std::string* TextOf(int64_t raw) const;
};

// What the decoder needs of one signal, packed into one cache line. Each message keeps these in
// decode order (MessageDef::steps), so decoding a frame reads a few neighbouring lines instead of
// every signal's whole SignalDef. Derived when the Database is built.
struct SignalStep {
    static constexpr uint8_t kNoSlot = 0xFF;
    uint64_t mask = 0; // SignalLayout
    uint64_t signBit = 0;
    double factor = 1; // SignalDef
    double offset = 0;
    double low = 0; // SignalLayout
    double high = 0;
    uint32_t signal = 0; // index in MessageDef::signals
    uint8_t firstByte = 0; // SignalLayout
    uint8_t bytesNeeded = 0;
    uint8_t shift = 0;
    uint8_t spill = 0;
    uint8_t switchSlot = kNoSlot; // the slot of the switch that selects this signal
    uint8_t ownSlot = kNoSlot; // the slot this signal fills as a switch
    ByteOrder byteOrder = ByteOrder::kIntel;
    ValueType valueType = ValueType::kInteger;
    bool isSigned = false;
    bool hasTexts = false;
};

struct MessageDef {
    uint32_t id = 0; // without bit 31 (the file's marker of an extended identifier)
    bool extended = false; // a 29-bit identifier; extended 0x10 and standard 0x10 are two messages
    std::string name;
    uint8_t dlc = 0; // data length as written (up to 64 for CAN FD)
    std::string sender; // the transmitting node; "" for "Vector__XXX"
    std::string comment; // CM_ BO_
    int32_t cycleTimeMs = 0; // GenMsgCycleTime, or its default; 0: not sent periodically
    bool j1939 = false; // VFrameFormat "J1939PG", or an extended message of a ProtocolType "J1939" database
    std::vector<SignalDef> signals; // in file order

    // Derived when the Database is built:
    uint32_t firstSignal = 0; // position of signals[0] among all signals of the database, so
                              // (message, signal) has one small number
    std::vector<uint32_t> decodeOrder; // signal indexes, every switch before the signals it selects;
                                       // a signal whose switches form a loop is left out
    std::vector<uint32_t> switchSlots; // per signal: its slot among the message's switches, or kNoSlot
    std::vector<SignalStep> steps; // the signals of decodeOrder, as the decoder reads them
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    static constexpr size_t kMaxSwitches = 64; // switches a message may have; more are never decoded
};

// J1939 parameter group number of a 29-bit identifier: bits 8 to 25 (extended data page, data
// page, PDU format, PDU specific). When the PDU format (bits 16..23) is below 240 the PDU-specific
// byte is a destination address, not part of the group, and counts as 0.
inline uint32_t J1939Pgn(uint32_t id)
{
    uint32_t pgn = (id >> 8) & 0x3FFFF;
    if (((pgn >> 8) & 0xFF) < 240)
        pgn &= 0x3FF00;
    return pgn;
}
// The sender's source address, the lowest 8 bits of a J1939 identifier. A J1939 message matches
// frames from every source address (and priority), so the user is shown which one it was.
inline uint8_t J1939SourceAddress(uint32_t id)
{
    return uint8_t(id & 0xFF);
}

// A database as read: the messages and what the file says about itself.
struct DatabaseContent {
    std::vector<MessageDef> messages; // in file order
    std::string comment; // CM_ "…" for the database
    std::vector<std::pair<std::string, std::string>> nodeComments; // CM_ BU_: node, text
    bool j1939 = false; // ProtocolType "J1939"
};

class Database {
public:
    // Derives each signal's layout, each message's decode order and switch slots, and the indexes.
    // Messages that repeat an (identifier, frame format) already present lose to the first one
    // (the reader reports them; hand-built content just gets the first).
    explicit Database(DatabaseContent content);

    const std::vector<MessageDef>& Messages() const { return m_content.messages; }
    const std::string& Comment() const { return m_content.comment; }
    const std::vector<std::pair<std::string, std::string>>& NodeComments() const
    {
        return m_content.nodeComments;
    }
    bool IsJ1939() const { return m_content.j1939; }
    // Signals of all messages together (MessageDef::firstSignal counts in this).
    uint32_t SignalCount() const { return m_signalCount; }
    // The most signals any one message has: a decode buffer of this size always suffices.
    uint32_t MaxSignalsPerMessage() const { return m_maxSignals; }

    // The message of a frame: the exact (identifier, frame format) first, one hash look-up; then,
    // for an extended frame, the J1939 message of the same parameter group (any priority, source
    // address and, below PDU format 240, destination address). nullptr when none.
    const MessageDef* Find(uint32_t id, bool extended) const;
    // The message with this name, nullptr when none (names are unique in a sound file).
    const MessageDef* FindByName(std::string_view name) const;

private:
    DatabaseContent m_content;
    std::unordered_map<uint32_t, uint32_t> m_byId; // (id | extended << 31) -> message index
    std::unordered_map<uint32_t, uint32_t> m_byPgn; // PGN -> index of a J1939 message
    uint32_t m_signalCount = 0;
    uint32_t m_maxSignals = 0;
};
