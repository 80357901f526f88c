// The numbered-frame pattern at every data length: numbers come back as sent across their wrap,
// and a flipped bit in the checked bytes marks the frame damaged.
#include <gtest/gtest.h>

#include <vector>

#include "verify/FramePattern.h"

namespace {

class PatternLength : public ::testing::TestWithParam<int> {
protected:
    NumberedFrameLayout Layout() const { return { 0x123, false, false, GetParam(), ShortLayout::Checked }; }
};

TEST_P(PatternLength, NumbersRoundTripAcrossTheWrap)
{
    const NumberedFrameLayout layout = Layout();
    const int bits = SequenceBits(layout);
    ASSERT_GT(bits, 0);
    const uint64_t range = uint64_t(1) << bits;
    const FrameGenerator generator(layout);
    // Every number of a short range, around the wrap of a long one.
    std::vector<uint64_t> numbers;
    if (bits <= 16) {
        for (uint64_t n = 0; n < range + 3; ++n)
            numbers.push_back(n);
    } else {
        numbers = { 0, 1, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF, range, range + 1 };
    }
    for (uint64_t n : numbers) {
        const CanFrame frame = generator.Frame(static_cast<uint32_t>(n));
        ASSERT_EQ(frame.nLen, GetParam());
        const FrameCheck check = CheckGeneratedFrame(frame, layout);
        ASSERT_TRUE(check.hasSequence) << n;
        ASSERT_TRUE(check.fillerIntact) << n;
        ASSERT_EQ(check.sequence, static_cast<uint32_t>(n % range)) << n;
    }
}

TEST_P(PatternLength, FlippedBitInCheckedBytesIsSeen)
{
    const NumberedFrameLayout layout = Layout();
    const FrameGenerator generator(layout);
    const int length = GetParam();
    // Short frames check every bit; longer ones check the filler bytes after the number.
    const int firstChecked = length <= 3 ? 0 : 4;
    if (firstChecked >= length)
        GTEST_SKIP() << "four bytes hold the number alone";
    for (uint32_t n : { 0u, 77u, 0x1234u }) {
        for (int byte = firstChecked; byte < length; ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                CanFrame frame = generator.Frame(n);
                frame.byData[byte] ^= uint8_t(1u << bit);
                const FrameCheck check = CheckGeneratedFrame(frame, layout);
                EXPECT_FALSE(check.fillerIntact) << "number " << n << " byte " << byte << " bit " << bit;
                if (length <= 3) {
                    EXPECT_FALSE(check.hasSequence) << "a failed check leaves no trusted number";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, PatternLength, ::testing::Range(1, 9),
    [](const auto& info) { return "Bytes" + std::to_string(info.param); });

TEST(FramePattern, SimulatorShortFramesKeepTheirLayout)
{
    // The simulator's own short frames carry the top of the 32-bit number, unchecked.
    const FrameGenerator generator({ 0x123, false, false, 2 });
    const CanFrame frame = generator.Frame(0x11223344);
    EXPECT_EQ(frame.byData[0], 0x11);
    EXPECT_EQ(frame.byData[1], 0x22);
    EXPECT_FALSE(CheckGeneratedFrame(frame).hasSequence);
}

} // namespace
