// Frame lengths on the wire with worst-case bit stuffing, and the load they make, against values
// worked out by hand from bits = g + 8n + 13 + floor((g + 8n - 1) / 4), g = 34 standard, 54 extended.
#include <gtest/gtest.h>

#include "channel/CanFrame.h"
#include "trace/BusLoad.h"
#include "trace/IdStatistics.h"

namespace {

struct BitsCase {
    const char* name;
    bool extended;
    bool remote;
    int length;
    int bits;
};

class FrameBitsTest : public ::testing::TestWithParam<BitsCase> { };

TEST_P(FrameBitsTest, WorstCaseStuffedLength)
{
    const BitsCase& c = GetParam();
    EXPECT_EQ(BusLoad::FrameBits(c.extended, c.remote, c.length), c.bits);
}

INSTANTIATE_TEST_SUITE_P(HandComputed, FrameBitsTest,
    ::testing::Values(
        // 34 + 0 + 13 + floor(33 / 4) = 47 + 8
        BitsCase { "StandardEmpty", false, false, 0, 55 },
        // 34 + 8 + 13 + floor(41 / 4) = 55 + 10
        BitsCase { "StandardOneByte", false, false, 1, 65 },
        // 34 + 64 + 13 + floor(97 / 4) = 111 + 24
        BitsCase { "StandardEightBytes", false, false, 8, 135 },
        // 54 + 0 + 13 + floor(53 / 4) = 67 + 13
        BitsCase { "ExtendedEmpty", true, false, 0, 80 },
        // 54 + 64 + 13 + floor(117 / 4) = 131 + 29
        BitsCase { "ExtendedEightBytes", true, false, 8, 160 },
        // A remote frame carries no data field, whatever its length code says.
        BitsCase { "StandardRemoteLengthEight", false, true, 8, 55 },
        BitsCase { "ExtendedRemoteLengthEight", true, true, 8, 80 },
        // A length code above 8 still means 8 bytes.
        BitsCase { "LengthFifteenIsEight", false, false, 15, 135 }),
    [](const ::testing::TestParamInfo<BitsCase>& info) { return std::string(info.param.name); });

struct CapacityCase {
    const char* name;
    int bitRate;
    bool extended;
    int length;
    double framesPerSecond;
};

class BusCapacityTest : public ::testing::TestWithParam<CapacityCase> { };

// The bit rate divided by the frame lengths worked out above.
TEST_P(BusCapacityTest, FramesPerSecondAtFullLoad)
{
    const CapacityCase& c = GetParam();
    EXPECT_NEAR(BusLoad::FramesPerSecond(c.bitRate, c.extended, false, c.length), c.framesPerSecond, 0.01);
}

INSTANTIATE_TEST_SUITE_P(HandComputed, BusCapacityTest,
    ::testing::Values(
        // 500,000 / 135
        CapacityCase { "StandardEightBytesAt500k", 500000, false, 8, 3703.70 },
        // 1,000,000 / 160
        CapacityCase { "ExtendedEightBytesAt1M", 1000000, true, 8, 6250.0 },
        // 125,000 / 55
        CapacityCase { "StandardEmptyAt125k", 125000, false, 0, 2272.73 },
        CapacityCase { "NoBitRate", 0, false, 8, 0.0 }),
    [](const ::testing::TestParamInfo<CapacityCase>& info) { return std::string(info.param.name); });

TEST(BusLoad, PercentOfTheBitRate)
{
    // 1000 eight-byte standard frames in one second at 500 kbit/s: 135,000 of 500,000 bits.
    EXPECT_DOUBLE_EQ(BusLoad::Percent(135000, 1000000, 500000), 27.0);
    // The same bits in half a second at 1 Mbit/s.
    EXPECT_DOUBLE_EQ(BusLoad::Percent(135000, 500000, 1000000), 27.0);
    EXPECT_DOUBLE_EQ(BusLoad::Percent(135000, 0, 500000), 0.0);
    EXPECT_DOUBLE_EQ(BusLoad::Percent(135000, 1000000, 0), 0.0);
}

CanFrame Frame(bool send, bool extended, bool remote, int length)
{
    CanFrame f;
    f.bSend = send;
    f.bExtended = extended;
    f.bRemote = remote;
    f.nLen = uint8_t(length);
    return f;
}

TEST(BusLoad, StatisticsCountBothDirectionsOverTheClosedWindow)
{
    // Both directions occupy the bus: the converter puts what it is sent onto it.
    IdStatistics stats;
    stats.Advance(0);
    for (int i = 0; i < 100; ++i) {
        stats.Add(Frame(false, false, false, 8), 1000 * i); // 135 bits each
        stats.Add(Frame(true, true, false, 0), 1000 * i); // 80 bits each
        stats.Add(Frame(false, true, true, 4), 1000 * i); // 80 bits each
    }
    ASSERT_TRUE(stats.Advance(1000000));
    // 100 * (135 + 80 + 80) = 29,500 bits in one second.
    EXPECT_DOUBLE_EQ(stats.BusLoadPercent(125000), 23.6);
    EXPECT_DOUBLE_EQ(stats.BusLoadPercent(500000), 5.9);
    EXPECT_DOUBLE_EQ(stats.ReceiveRate(), 200.0);
    // Nothing in the next second: the load and rate fall to zero.
    ASSERT_TRUE(stats.Advance(2000000));
    EXPECT_DOUBLE_EQ(stats.BusLoadPercent(500000), 0.0);
    EXPECT_DOUBLE_EQ(stats.ReceiveRate(), 0.0);
}

} // namespace
