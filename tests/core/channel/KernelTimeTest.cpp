// A kernel receive stamp (realtime) turned into a link time (monotonic since the link started),
// and a socket that does not stamp giving no stamp.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "channel/KernelTime.h"

namespace {

struct ToLinkCase {
    const char* name;
    int64_t stampNs;
    int64_t readLinkUs;
    int64_t readRealtimeNs;
    int64_t expectedUs;
};

void PrintTo(const ToLinkCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int64_t kWallNs = 1'750'000'000'000'000'000; // some moment of 2025, in ns since 1970

class ToLinkUs : public ::testing::TestWithParam<ToLinkCase> { };

TEST_P(ToLinkUs, GivesTheTimeOfArrivalOnTheLinkClock)
{
    const ToLinkCase& c = GetParam();
    EXPECT_EQ(KernelTime::ToLinkUs(c.stampNs, c.readLinkUs, c.readRealtimeNs), c.expectedUs);
}

INSTANTIATE_TEST_SUITE_P(Stamps, ToLinkUs,
    ::testing::Values(
        // Arrived 200 ms before a read at 5 s of the link: 4.8 s.
        ToLinkCase { "ArrivedBeforeTheRead", kWallNs - 200'000'000, 5'000'000, kWallNs, 4'800'000 },
        ToLinkCase { "NoStampIsTheReadTime", KernelTime::kNoStamp, 5'000'000, kWallNs, 5'000'000 },
        // The wall clock was set back between arrival and read: the stamp lies after the read.
        ToLinkCase {
            "StampAfterTheReadIsTheReadTime", kWallNs + 3'000'000'000, 5'000'000, kWallNs, 5'000'000 },
        // The wall clock was set forward by an hour: the age is longer than the link has run.
        ToLinkCase {
            "StampBeforeTheLinkStartIsTheStart", kWallNs - 3'600'000'000'000, 5'000'000, kWallNs, 0 }),
    [](const ::testing::TestParamInfo<ToLinkCase>& info) { return std::string(info.param.name); });

TEST(KernelTimeReceive, SocketWithoutStampsGivesNoStamp)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, pair), 0);
    ASSERT_EQ(::write(pair[1], "abc", 3), 3);
    char buffer[8];
    int64_t stamp = 0;
    EXPECT_EQ(KernelTime::Receive(pair[0], buffer, sizeof buffer, &stamp), 3);
    EXPECT_EQ(stamp, KernelTime::kNoStamp);
    // Nothing waits: recv's own result, and still no stamp.
    stamp = 0;
    EXPECT_EQ(KernelTime::Receive(pair[0], buffer, sizeof buffer, &stamp), -1);
    EXPECT_EQ(stamp, KernelTime::kNoStamp);
    ::close(pair[0]);
    ::close(pair[1]);
}

} // namespace
