/*
 * Builds numbered CAN frames and checks them on arrival. FrameGenerator has the codec lay out one
 * record at construction, keeps it as a template, and for each sequence number copies it and fills
 * in the data bytes. The checking side reads the number back and recomputes the remaining bits
 * from it. Short checked frames go through ShortWord() on both sides, while the longer layout is
 * spelled out once in Write() and once in CheckGeneratedFrame(), so those two must change
 * together.
 */
#include "verify/FramePattern.h"

#include <cstring>
#include <vector>

#include "channel/CanCodec.h"

namespace {

// In the checked layouts numberBits and checkBits add up to the 8, 16 or 24 data bits. poly leaves
// out the top term, which Crc() drops with its mask.
struct ShortShape {
    int numberBits;
    int checkBits;
    uint32_t poly;
    uint32_t init;
};

// Checked layouts of 1 to 3 bytes (index = data length).
constexpr ShortShape kShort[4]
    = { { 0, 0, 0, 0 }, { 7, 1, 0x1, 0x0 }, { 12, 4, 0x3, 0xF }, { 16, 8, 0x07, 0xFF } };

// CRC of `bits` bits of value, most significant first; with width 1 and poly 1 it is the parity.
uint32_t Crc(uint32_t value, int bits, uint32_t poly, int width, uint32_t init)
{
    const uint32_t mask = (uint32_t(1) << width) - 1;
    uint32_t crc = init & mask;
    for (int i = bits - 1; i >= 0; --i) {
        const uint32_t in = (value >> i) & 1u;
        const uint32_t top = (crc >> (width - 1)) & 1u;
        crc = (crc << 1) & mask;
        // The input bit is combined with the bit leaving at the top, so no zero bits have to be
        // appended after the value.
        if ((top ^ in) != 0)
            crc ^= poly;
    }
    return crc;
}

// Also guards the index into kShort, which has entries only up to length 3.
bool IsCheckedShort(int length, ShortLayout layout)
{
    return layout == ShortLayout::Checked && length >= 1 && length <= 3;
}

// Returns the data bytes as one number, with the sequence bits above the check. For length 1,
// sequence 129 is cut to 1, its parity bit is 1, and the word is 3.
uint32_t ShortWord(uint32_t sequence, int length)
{
    const ShortShape& s = kShort[length];
    const uint32_t number = sequence & ((uint32_t(1) << s.numberBits) - 1);
    return (number << s.checkBits) | Crc(number, s.numberBits, s.poly, s.checkBits, s.init);
}

} // namespace

int SequenceBits(const NumberedFrameLayout& pattern)
{
    if (pattern.dataLength >= 4)
        return 32;
    if (IsCheckedShort(pattern.dataLength, pattern.shortLayout))
        return kShort[pattern.dataLength].numberBits;
    return 0;
}

FrameGenerator::FrameGenerator(const NumberedFrameLayout& pattern)
    : m_dataLength(pattern.dataLength)
    , m_shortLayout(pattern.shortLayout)
{
    // The codec lays out the record (flags, identifier, length); the data bytes are filled per frame.
    FrameCtrlData fields;
    fields.FrameType = pattern.extended ? 1 : 0;
    fields.FrameGeshi = pattern.remote ? 1 : 0;
    // Most significant byte first, as FrameIdentifier() reads it back: 0x123 becomes 00 00 01 23.
    for (int i = 0; i < 4; ++i)
        fields.byFrameId[i] = static_cast<uint8_t>(pattern.identifier >> (24 - 8 * i));
    fields.nFrameIdLen = 4;
    // The codec builds no record from no data, so an empty frame is laid out with one byte and
    // its length then set to 0.
    fields.nFrameDataLen = static_cast<uint16_t>(pattern.dataLength > 0 ? pattern.dataLength : 1);
    std::vector<uint8_t> buffer;
    EncodeSendFields(fields, false, buffer, [](const CanFrame&) {});
    if (buffer.size() >= static_cast<size_t>(kRecordSize))
        std::memcpy(m_template, buffer.data(), kRecordSize);
    // The low four bits of the first byte hold the data length. This puts the real length back, 0
    // included, and keeps the flag bits.
    m_template[0] = static_cast<uint8_t>((m_template[0] & 0xF0) | m_dataLength);
    std::memset(m_template + 5, 0, 8);
}

void FrameGenerator::Write(uint32_t sequence, uint8_t* out) const
{
    std::memcpy(out, m_template, kRecordSize);
    uint8_t* data = out + 5;
    if (IsCheckedShort(m_dataLength, m_shortLayout)) {
        const uint32_t word = ShortWord(sequence, m_dataLength);
        for (int k = 0; k < m_dataLength; ++k)
            data[k] = static_cast<uint8_t>(word >> (8 * (m_dataLength - 1 - k)));
        return;
    }
    // Sequence 0x010203FE with 6 data bytes gives 01 02 03 FE 02 03: the fillers are the low bytes
    // of sequence + 4 and sequence + 5.
    for (int k = 0; k < m_dataLength; ++k)
        data[k] = k < 4 ? static_cast<uint8_t>(sequence >> (24 - 8 * k)) : static_cast<uint8_t>(sequence + k);
}

CanFrame FrameGenerator::Frame(uint32_t sequence) const
{
    uint8_t record[kRecordSize];
    Write(sequence, record);
    CanFrame frame = DecodeRecord(record);
    frame.bSend = 1;
    return frame;
}

FrameCheck CheckGeneratedFrame(const CanFrame& frame)
{
    FrameCheck check;
    // Too short for the number: hasSequence stays false but fillerIntact stays true, so the frame
    // does not count as damaged.
    if (frame.nLen < 4)
        return check;
    check.hasSequence = true;
    check.sequence = (uint32_t(frame.byData[0]) << 24) | (uint32_t(frame.byData[1]) << 16)
        | (uint32_t(frame.byData[2]) << 8) | uint32_t(frame.byData[3]);
    for (int k = 4; k < frame.nLen && k < 8; ++k) {
        if (frame.byData[k] != static_cast<uint8_t>(check.sequence + k))
            check.fillerIntact = false;
    }
    return check;
}

FrameCheck CheckGeneratedFrame(const CanFrame& frame, const NumberedFrameLayout& layout)
{
    // The shape follows the length of the received frame, not layout.dataLength, so a caller that
    // expects one length compares it first, as LinkTest::OnReceived() does.
    if (!IsCheckedShort(frame.nLen, layout.shortLayout))
        return CheckGeneratedFrame(frame);
    const int length = frame.nLen;
    uint32_t word = 0;
    for (int k = 0; k < length; ++k)
        word = (word << 8) | frame.byData[k];
    const ShortShape& s = kShort[length];
    const uint32_t number = word >> s.checkBits;
    FrameCheck check;
    // Rebuilding the whole word from its number tests the check bits. Word 3 holds number 1 and
    // matches; damaged to 2 it still holds number 1, which rebuilds to 3, so it fails.
    if (ShortWord(number, length) != word) {
        check.fillerIntact = false;
        return check;
    }
    check.hasSequence = true;
    check.sequence = number;
    return check;
}
