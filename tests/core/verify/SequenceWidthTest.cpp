// Short sequence numbers: the tracker follows their wrap like the 32-bit ones.
#include <gtest/gtest.h>

#include <vector>

#include "verify/SequenceTracker.h"

namespace {

struct WidthCase {
    const char* name;
    int bits;
    std::vector<uint32_t> sequence;
    uint64_t lost;
    uint64_t reordered;
    uint64_t duplicated;
};

class SequenceWidth : public ::testing::TestWithParam<WidthCase> { };

TEST_P(SequenceWidth, CountsAcrossTheWrap)
{
    SequenceTracker tracker(GetParam().bits);
    for (uint32_t n : GetParam().sequence)
        tracker.Add(n);
    EXPECT_EQ(tracker.Lost(), GetParam().lost);
    EXPECT_EQ(tracker.Reordered(), GetParam().reordered);
    EXPECT_EQ(tracker.Duplicated(), GetParam().duplicated);
}

std::vector<uint32_t> Run(uint32_t first, uint32_t count, uint32_t mask)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back((first + i) & mask);
    return out;
}

std::vector<uint32_t> Joined(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const WidthCase kCases[] = {
    { "SevenBitsThreeLaps", 7, Run(0, 3 * 128 + 5, 0x7F), 0, 0, 0 },
    { "SevenBitsGapAcrossWrap", 7, Joined(Run(0, 125, 0x7F), Run(130, 10, 0x7F)), 5, 0, 0 },
    { "SevenBitsSwapAcrossWrap", 7, Joined(Run(0, 127, 0x7F), { 0, 127, 1 }), 0, 1, 0 },
    { "SevenBitsRepeatJustBehind", 7, Joined(Run(0, 200, 0x7F), { 199 & 0x7F }), 0, 0, 1 },
    { "TwelveBitsGapAcrossWrap", 12, Joined(Run(0, 4090, 0xFFF), Run(4100, 3, 0xFFF)), 10, 0, 0 },
    { "SixteenBitsLaps", 16, Run(0, 2 * 65536 + 1, 0xFFFF), 0, 0, 0 },
    // More than half the range lost at once cannot be told from an old number: the limit of a
    // short number, documented with the pattern.
    { "SevenBitsRunLongerThanHalfIsMiscounted", 7, Joined(Run(0, 10, 0x7F), Run(10 + 100, 1, 0x7F)), 0, 0,
        1 },
};

INSTANTIATE_TEST_SUITE_P(Table, SequenceWidth, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
