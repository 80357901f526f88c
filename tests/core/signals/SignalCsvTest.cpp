// The signal CSV: golden bytes for frames of several messages (one line per signal present,
// quoting of texts with commas, quotes and line ends, UTF-8 texts, J1939 source addresses), and
// the value texts every view shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandBuiltDatabases.h"
#include "capture/CaptureExport.h"
#include "signals/SignalCsv.h"
#include "signals/SignalText.h"

namespace {

using namespace hand_built;

std::shared_ptr<const SignalDatabases> CsvDatabases()
{
    SignalDef gear = Signal("Gear", 16, 3);
    gear.valueTexts = { { 0, "P 驻车" }, { 3, "D, \"sport\"" }, { 4, "two\nlines" } };
    SignalDef mode = Signal("Mode", 0, 2);
    mode.isMultiplexer = true;
    return Databases({ {
        Message(0x100, false, "EngineData",
            { Signal("Speed", 0, 16, 0.1, 0, "rpm"), gear, Signal("Temp", 24, 8, 1, -40, "°C") }),
        Message(0x200, false, "Flow", { mode, Multiplexed(Signal("Rate", 8, 8, 0.5, 0, "l,min"), 0, 1) }),
        Message(0x0CF00400, true, "EEC1", { Signal("Rpm", 24, 16, 0.125, 0, "rpm") }, true),
    } });
}

CapturedFrame At(int64_t timeUs, const CanFrame& frame)
{
    return CapturedFrame { frame, timeUs, 0 };
}

TEST(SignalCsv, OneLinePerSignalOfEachFrame)
{
    const std::vector<CapturedFrame> frames = {
        // Speed 0x3039 = 12345 -> 1234.5; Gear 3 -> its quoted text; Temp 0x50 = 80 - 40
        At(1700000000123456, Frame(0x100, false, { 0x39, 0x30, 0x03, 0x50 })),
        // a frame no database knows, and a remote frame of a known message: no lines
        At(1700000000200000, Frame(0x123, false, { 1, 2 })),
        At(1700000000300000, Frame(0x100, false, {}, false, true)),
        // sent; three bytes: Temp is not in the frame; Gear 4: a text with a line end; Speed 0
        At(1700000000400000, Frame(0x100, false, { 0, 0, 0x04 }, true)),
        // Mode 1 selects Rate (0x15 = 21 -> 10.5 in "l,min"); Mode 2 selects nothing
        At(1700000000500000, Frame(0x200, false, { 0x01, 0x15 })),
        At(1700000000600000, Frame(0x200, false, { 0x02, 0x15 })),
        // J1939 from source address 0x3A; 0x3E80 = 16000 -> 2000; Gear 0 in UTF-8
        At(1700000000700000, Frame(0x18F0043A, true, { 0, 0, 0, 0x80, 0x3E })),
        At(1700000000800000, Frame(0x100, false, { 0x01, 0x00, 0x00, 0x00 })),
    };
    SignalCsvWriter writer(CsvDatabases());
    const std::string csv = FormatCapture(writer, frames, 0);
    EXPECT_EQ(csv,
        "time,direction,message,signal,value,unit,text\n"
        "1700000000.123456,Rx,EngineData,Speed,1234.5,rpm,\n"
        "1700000000.123456,Rx,EngineData,Gear,3,,\"D, \"\"sport\"\"\"\n"
        "1700000000.123456,Rx,EngineData,Temp,40,°C,\n"
        "1700000000.400000,Tx,EngineData,Speed,0,rpm,\n"
        "1700000000.400000,Tx,EngineData,Gear,4,,\"two\nlines\"\n"
        "1700000000.500000,Rx,Flow,Mode,1,,\n"
        "1700000000.500000,Rx,Flow,Rate,10.5,\"l,min\",\n"
        "1700000000.600000,Rx,Flow,Mode,2,,\n"
        "1700000000.700000,Rx,EEC1 (SA 0x3A),Rpm,2000,rpm,\n"
        "1700000000.800000,Rx,EngineData,Speed,0.1,rpm,\n"
        "1700000000.800000,Rx,EngineData,Gear,0,,P 驻车\n"
        "1700000000.800000,Rx,EngineData,Temp,-40,°C,\n");
    EXPECT_EQ(writer.Values(), 12u);
}

TEST(SignalCsv, AFileWithoutFramesHasItsHeader)
{
    SignalCsvWriter writer(CsvDatabases());
    EXPECT_EQ(FormatCapture(writer, {}, 0), "time,direction,message,signal,value,unit,text\n");
}

// ---------------------------------------------------------------------------------------------
struct ValueTextCase {
    const char* name;
    SignalDef signal;
    double physical;
    uint64_t raw;
    const char* value;
    const char* rawText;
};

void PrintTo(const ValueTextCase& c, std::ostream* os)
{
    *os << c.name;
}

SignalDef Typed(ValueType type, bool isSigned = false)
{
    SignalDef s;
    s.valueType = type;
    s.isSigned = isSigned;
    return s;
}

class SignalValueTextTest : public ::testing::TestWithParam<ValueTextCase> { };

TEST_P(SignalValueTextTest, ReadsAsThePersonExpects)
{
    const ValueTextCase& c = GetParam();
    EXPECT_EQ(PhysicalValueText(c.signal, c.physical), c.value);
    EXPECT_EQ(RawValueText(c.signal, c.raw), c.rawText);
}

INSTANTIATE_TEST_SUITE_P(Values, SignalValueTextTest,
    ::testing::Values(
        ValueTextCase { "ScalingRoundingHidden", Typed(ValueType::kInteger), 3 * 0.1, 3, "0.3", "3" },
        ValueTextCase { "NegativeZero", Typed(ValueType::kInteger, true), -0.0, 0, "0", "0" },
        ValueTextCase { "SignedRaw", Typed(ValueType::kInteger, true), -10, uint64_t(-10), "-10", "-10" },
        ValueTextCase { "LargestUnsignedRaw", Typed(ValueType::kInteger), 18446744073709551615.0,
            UINT64_MAX, "1.84467440737096e+19", "18446744073709551615" },
        ValueTextCase { "FifteenDigits", Typed(ValueType::kInteger), 123456789012345, 0, "123456789012345", "0" },
        // 0x40490FDB is the single nearest pi
        ValueTextCase { "FloatSignal", Typed(ValueType::kFloat), 3.1415927410125732, 0x40490FDB, "3.141593",
            "3.141593" },
        // 0x3FF8000000000000 is 1.5
        ValueTextCase { "DoubleSignal", Typed(ValueType::kDouble), 1.5, 0x3FF8000000000000, "1.5", "1.5" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
