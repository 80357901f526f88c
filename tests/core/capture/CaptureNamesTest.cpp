// Interface names made from window names, batch file names and the names of rolled-over parts.
#include <gtest/gtest.h>

#include "capture/CaptureNames.h"

namespace {

TEST(CaptureNames, InterfaceNameIsSafeForCanTools)
{
    struct Case {
        const char* window;
        int number;
        const char* name;
    };
    const std::vector<Case> cases = {
        { "brelvo0.show", 3, "brelvo0" },
        { "Motor_Left-2.show", 0, "Motor_Left-2" },
        { "\xE6\xB5\x8B\xE8\xAF\x95.show", 7, "brelvo7" }, // "测试": nothing usable left
        { "1\xE5\x8F\xB7.show", 0, "brelvo1" }, // "1号": must not start with a digit
        { "a b.c(d)", 0, "abcd" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ.show", 0, "ABCDEFGHIJKLMNO" }, // 15 characters at most
        { "", 12, "brelvo12" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(SafeInterfaceName(c.window, c.number), c.name);
    }
}

TEST(CaptureNames, RolledPartsKeepTheExtension)
{
    EXPECT_EQ(RolledFilePath("/d/trace.log", 1), "/d/trace.log");
    EXPECT_EQ(RolledFilePath("/d/trace.log", 2), "/d/trace_002.log");
    EXPECT_EQ(RolledFilePath("/d/trace.log", 1234), "/d/trace_1234.log");
    EXPECT_EQ(RolledFilePath("/d.x/trace", 3), "/d.x/trace_003");
    EXPECT_EQ(RolledFilePath("/d/.hidden", 2), "/d/.hidden_002");
}

TEST(CaptureNames, BatchFileIsTheWindowNameInTheFolder)
{
    EXPECT_EQ(CaptureFilePath("/c", "Motor.show", CaptureFormat::VectorAsc), "/c/Motor.asc");
    EXPECT_EQ(CaptureFilePath("/c/", "\xE6\xB5\x8B.show", CaptureFormat::Pcap), "/c/\xE6\xB5\x8B.pcap");
}

} // namespace
