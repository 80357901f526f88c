/*
 * Checks numbered test frames in both directions. A generator turns a layout and a sequence number
 * into a record, which is compared byte for byte; the record is then decoded into a frame, and the
 * checker must get the number back and find the filler intact. A second test damages the filler
 * and expects the number to survive.
 */
#include <gtest/gtest.h>

#include <array>

#include "../../../tools/brelvo-sim/SimFrames.h"
#include "channel/CanCodec.h"

namespace {

using Record = std::array<uint8_t, kRecordSize>;

struct GeneratedCase {
    const char* name;
    NumberedFrameLayout pattern;
    uint32_t sequence;
    Record expected;
};

class GeneratedRecord : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedRecord, LayoutAndRoundTrip)
{
    const FrameGenerator generator(GetParam().pattern);
    Record record{};
    generator.Write(GetParam().sequence, record.data());
    EXPECT_EQ(record, GetParam().expected);

    // What a receiver decodes from it checks out as the same number with intact filler.
    const CanFrame frame = DecodeRecord(record.data());
    EXPECT_EQ(frame.nLen, GetParam().pattern.dataLength);
    EXPECT_EQ(frame.bExtended != 0, GetParam().pattern.extended);
    EXPECT_EQ(frame.bRemote != 0, GetParam().pattern.remote);
    const FrameCheck check = CheckGeneratedFrame(frame);
    // The number takes four data bytes; a shorter frame carries only its top bytes, so none can be
    // read back.
    EXPECT_EQ(check.hasSequence, GetParam().pattern.dataLength >= 4);
    if (check.hasSequence)
        EXPECT_EQ(check.sequence, GetParam().sequence);
    // Also holds for frames of up to four bytes, which have no filler to compare.
    EXPECT_TRUE(check.fillerIntact);
}

// Byte 0 holds the length plus 0x80 for extended and 0x40 for remote, bytes 1 to 4 the identifier
// and the rest the data, high byte first. Filler at data position p is the number's low byte plus
// p, modulo 256: 0xFE + 4 gives 0x02.
const GeneratedCase kGenerated[] = {
    {"StandardDataEightBytes", {0x100, false, false, 8}, 0x01020304,
     {0x08, 0x00, 0x00, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x09, 0x0A, 0x0B}},
    {"ExtendedRemote", {0x18FF0102, true, true, 8}, 0,
     {0xC8, 0x18, 0xFF, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x04, 0x05, 0x06, 0x07}},
    {"FillerWrapsByte", {0x7FF, false, false, 6}, 0xFFFFFFFE,
     {0x06, 0x00, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x02, 0x03, 0x00, 0x00}},
    {"FourBytesSequenceOnly", {0x1, true, false, 4}, 0xA0B0C0D0,
     {0x84, 0x00, 0x00, 0x00, 0x01, 0xA0, 0xB0, 0xC0, 0xD0, 0x00, 0x00, 0x00, 0x00}},
    {"TwoBytesCarryTopOfSequence", {0x123, false, false, 2}, 0x11223344,
     {0x02, 0x00, 0x00, 0x01, 0x23, 0x11, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"EmptyRemoteFrame", {0xFFFFFFFF, false, true, 0}, 77,
     {0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

INSTANTIATE_TEST_SUITE_P(Table, GeneratedRecord, ::testing::ValuesIn(kGenerated),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckGeneratedFrame, DamagedFillerIsReportedAtEveryPosition)
{
    const FrameGenerator generator({0x100, false, false, 8});
    for (int damaged = 4; damaged < 8; ++damaged) {
        Record record{};
        generator.Write(1000, record.data());
        // Data starts at record byte 5. For 1000 (0x3E8) the filler at position 4 is 0xEC and
        // becomes 0xED; positions 0 to 3 are the number itself.
        record[5 + damaged] ^= 0x01;
        const FrameCheck check = CheckGeneratedFrame(DecodeRecord(record.data()));
        EXPECT_TRUE(check.hasSequence);
        EXPECT_EQ(check.sequence, 1000u);
        EXPECT_FALSE(check.fillerIntact) << "byte " << damaged;
    }
}

}  // namespace
