#pragma once
// Numbered frames: the pattern the simulator generates and the link test sends, and how a receiver
// checks them.
//
// Frames of 4 to 8 data bytes carry the 32-bit sequence number, most significant byte first, in
// data bytes 0 to 3, and the low byte of (sequence + index) in every further data byte, so loss,
// reordering and damaged payloads can all be told apart. A damaged filler byte (bytes 4 to 7)
// marks the frame corrupted; damage to the number itself shows as a sequence error (a gap and a
// late or duplicate number) unless it also breaks the filler (the low byte feeds every filler).
//
// Frames of 1 to 3 data bytes cannot hold 32 bits, so the checked layout shares the bytes between
// a shorter number and a check of it, most significant bit first:
//   1 byte:  7-bit number, then 1 even-parity bit       (wraps after 128 frames)
//   2 bytes: 12-bit number, then a 4-bit CRC (x^4+x+1)  (wraps after 4096 frames)
//   3 bytes: 16-bit number, then an 8-bit CRC (x^8+x^2+x+1, start value FF) (wraps after 65536)
// Every single flipped bit fails the check, so damage is still seen; a frame whose check fails is
// counted corrupted and its number is not trusted. The tracker follows the wrap (SequenceTracker).
// The simulator keeps its original short frames (the top bytes of the 32-bit number, unchecked),
// so its output stays what scripts already expect.
//
// At every length the receiver also compares the identifier, its type and the data length with
// what was sent: a frame with our identifier but another length or a remote flag is corrupted.
#include <cstdint>

#include "channel/CanFrame.h"

enum class ShortLayout : uint8_t {
    SequenceHead, // 1-3 bytes: the first bytes of the 32-bit number, not checked (the simulator's)
    Checked, // 1-3 bytes: a shorter number and its check (the link test's)
};

struct NumberedFrameLayout {
    uint32_t identifier = 0x100;
    bool extended = false;
    bool remote = false;
    int dataLength = 8; // 0 to 8
    ShortLayout shortLayout = ShortLayout::SequenceHead;
};

// Bits of sequence number a frame of this layout carries: 32 from 4 bytes on, 7/12/16 at 1/2/3 bytes
// in the checked layout, 0 where no number fits.
int SequenceBits(const NumberedFrameLayout& pattern);

class FrameGenerator {
public:
    explicit FrameGenerator(const NumberedFrameLayout& pattern);
    // Writes the 13-byte record of frame `sequence` at `out`.
    void Write(uint32_t sequence, uint8_t* out) const;
    // Frame `sequence` as the connection sends it.
    CanFrame Frame(uint32_t sequence) const;
    const uint8_t* Template() const { return m_template; }

private:
    uint8_t m_template[kRecordSize] = {};
    int m_dataLength = 0;
    ShortLayout m_shortLayout = ShortLayout::SequenceHead;
};

// What a received frame says about the generator that made it.
struct FrameCheck {
    bool hasSequence = false; // the frame carries a number that can be trusted
    uint32_t sequence = 0;
    bool fillerIntact = true; // the filler bytes or the check match the number
};
// Frames of 4 or more data bytes (the simulator's check).
FrameCheck CheckGeneratedFrame(const CanFrame& frame);
// A frame of the given layout's length and layout; short checked frames report a failed check as
// fillerIntact false and hasSequence false.
FrameCheck CheckGeneratedFrame(const CanFrame& frame, const NumberedFrameLayout& layout);

// The identifier bytes of a frame as one number.
inline uint32_t FrameIdentifier(const CanFrame& frame)
{
    return (uint32_t(frame.byId[0]) << 24) | (uint32_t(frame.byId[1]) << 16) | (uint32_t(frame.byId[2]) << 8)
        | uint32_t(frame.byId[3]);
}
