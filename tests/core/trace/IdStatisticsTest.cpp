// Statistics per identifier against streams of known periods, the bytes that changed, the bound on
// identifiers, and what Clear and a clock restart do.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "trace/IdStatistics.h"

namespace {

// Feeds hand-built frames with chosen microsecond times to IdStatistics and compares its entries
// with values worked out apart from it. The identifier goes into the frame highest byte first, and
// EntryOf looks an entry up through the key of a frame with the same identifier, direction, format
// and type, so the data can be left out there. No clock is read: time moves only through the
// values given to Add, Advance and ShiftTimes. Counts and periods are up to date straight after
// Add, while a rate changes only when Advance closes a window.
CanFrame Frame(uint32_t id, std::initializer_list<uint8_t> data = {}, bool send = false,
    bool extended = false, bool remote = false)
{
    CanFrame f;
    f.bSend = send;
    f.bExtended = extended;
    f.bRemote = remote;
    f.byId[0] = uint8_t(id >> 24);
    f.byId[1] = uint8_t(id >> 16);
    f.byId[2] = uint8_t(id >> 8);
    f.byId[3] = uint8_t(id);
    f.nLen = uint8_t(data.size());
    std::copy(data.begin(), data.end(), f.byData);
    return f;
}

const IdStatistics::Entry& EntryOf(const IdStatistics& stats, const CanFrame& frame)
{
    const int at = stats.Find(IdStatistics::KeyOf(frame));
    EXPECT_GE(at, 0);
    // EXPECT_GE records a failed lookup but goes on, so the clamp keeps Find's -1 from reaching At
    // as an index.
    return stats.At(std::max(at, 0));
}

// A stream of one identifier whose gaps repeat a pattern.
struct Stream {
    const char* name;
    uint32_t id;
    bool extended;
    std::vector<int64_t> gapsUs; // repeated
    int64_t firstUs;
};

TEST(IdStatistics, StreamsOfKnownPeriodsInterleaved)
{
    const std::vector<Stream> streams = {
        { "Steady10ms", 0x100, false, { 10000 }, 0 },
        { "Jitter20to30ms", 0x200, false, { 20000, 30000, 25000 }, 3000 },
        { "Extended100ms", 0x18FF0102, true, { 100000 }, 7000 },
    };
    constexpr int64_t kEndUs = 2000000;
    struct Event {
        int64_t t;
        size_t stream;
    };
    std::vector<Event> events;
    for (size_t s = 0; s < streams.size(); ++s) {
        int64_t t = streams[s].firstUs;
        // The step runs after the push, so gap i lies between event i and the next one, and the
        // pattern starts over at its end. Jitter20to30ms gives 3000, 23000, 53000, 78000, 98000
        // and so on; a time at or past kEndUs is not added.
        for (size_t i = 0; t < kEndUs; t += streams[s].gapsUs[i++ % streams[s].gapsUs.size()])
            events.push_back({ t, s });
    }
    // Merges the streams into one time order, so each identifier's gaps are measured with frames
    // of the others in between.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });

    IdStatistics stats;
    // Opens the rate window at 0. The later Advance(1000000) then closes exactly one second, and
    // the rate equals the plain number of frames in it.
    stats.Advance(0);
    std::vector<int64_t> lastSeen(streams.size(), IdStatistics::kNoTime);
    std::vector<uint64_t> firstSecond(streams.size(), 0);
    bool closedFirstSecond = false;
    for (const Event& e : events) {
        // The window must close before the first frame at or after 1 s is added, or that frame
        // would count in it. Steady10ms has frames at 0 to 990000 in the window, which makes 100;
        // its frame at 1000000 belongs to the next one.
        if (!closedFirstSecond && e.t >= 1000000) {
            ASSERT_TRUE(stats.Advance(1000000));
            closedFirstSecond = true;
            for (size_t s = 0; s < streams.size(); ++s) {
                SCOPED_TRACE(streams[s].name);
                const auto& entry = EntryOf(stats, Frame(streams[s].id, {}, false, streams[s].extended));
                EXPECT_FLOAT_EQ(entry.rate, float(firstSecond[s]));
            }
        }
        const Stream& s = streams[e.stream];
        // The second byte is the time in milliseconds cut to 8 bits, so 260 ms gives 4. The data
        // thus varies along a stream while the first byte stays 0xAA.
        const uint8_t seq = uint8_t(lastSeen[e.stream] == IdStatistics::kNoTime ? 0 : e.t / 1000);
        const int64_t delta = stats.Add(Frame(s.id, { 0xAA, seq }, false, s.extended), e.t);
        // The time since the previous frame of the same identifier, none for the first.
        EXPECT_EQ(delta,
            lastSeen[e.stream] == IdStatistics::kNoTime ? IdStatistics::kNoTime : e.t - lastSeen[e.stream]);
        lastSeen[e.stream] = e.t;
        if (e.t < 1000000)
            ++firstSecond[e.stream];
    }
    ASSERT_EQ(stats.Size(), int(streams.size()));

    for (size_t s = 0; s < streams.size(); ++s) {
        const Stream& st = streams[s];
        SCOPED_TRACE(st.name);
        const auto& entry = EntryOf(stats, Frame(st.id, {}, false, st.extended));
        const auto count = uint64_t(
            std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.stream == s; }));
        EXPECT_EQ(entry.count, count);
        EXPECT_EQ(entry.Identifier(), st.id);
        EXPECT_EQ(entry.IsExtended(), st.extended);
        EXPECT_FALSE(entry.IsSend());
        // Two seconds are long enough for every gap of each pattern to occur, so the extremes of
        // the pattern are those of the stream.
        EXPECT_EQ(entry.minPeriodUs, *std::min_element(st.gapsUs.begin(), st.gapsUs.end()));
        EXPECT_EQ(entry.maxPeriodUs, *std::max_element(st.gapsUs.begin(), st.gapsUs.end()));
        // The gaps add up to the last time less the first, and there is one gap fewer than frames.
        // For Steady10ms that is 1990000 / 199 = 10000.
        EXPECT_EQ(entry.MeanPeriodUs(), (lastSeen[s] - st.firstUs) / int64_t(count - 1));
        EXPECT_EQ(entry.lastUs, lastSeen[s]);
        EXPECT_EQ(entry.length, 2);
        EXPECT_EQ(entry.data[0], 0xAA);
    }
    EXPECT_EQ(stats.ReceivedFrames(), events.size());
    EXPECT_EQ(stats.SentFrames(), 0u);
}

TEST(IdStatistics, DirectionTypeAndFormatEachHaveTheirOwnEntry)
{
    IdStatistics stats;
    // Each Add comes 10 us after the one before. The first round runs from 10 to 80 and the second
    // from 90 to 160, so a combination returns after 8 * 10 = 80 us.
    int64_t t = 0;
    for (bool send : { false, true })
        for (bool extended : { false, true })
            for (bool remote : { false, true })
                EXPECT_EQ(
                    stats.Add(Frame(0x123, { 1 }, send, extended, remote), t += 10), IdStatistics::kNoTime);
    EXPECT_EQ(stats.Size(), 8);
    // A second round finds each entry again: its gap is the round's length.
    for (bool send : { false, true })
        for (bool extended : { false, true })
            for (bool remote : { false, true })
                EXPECT_EQ(stats.Add(Frame(0x123, { 1 }, send, extended, remote), t += 10), 80);
    EXPECT_EQ(stats.Size(), 8);
    EXPECT_EQ(stats.SentFrames(), 8u);
    EXPECT_EQ(stats.ReceivedFrames(), 8u);
}

TEST(IdStatistics, ChangedBytesAreHighlightedForAboutOneSecond)
{
    IdStatistics stats;
    const CanFrame key = Frame(0x7FF);
    stats.Add(Frame(0x7FF, { 0x11, 0x22, 0x33 }), 0);
    // The first frame of an identifier changed nothing.
    EXPECT_EQ(IdStatistics::ChangedBytes(EntryOf(stats, key), 0), 0);

    stats.Add(Frame(0x7FF, { 0x11, 0x23, 0x33 }), 100000);
    // Bit i stands for data byte i: 0b010 is byte 1, which went from 0x22 to 0x23 at 100000. It is
    // still marked 0.7 s later and no longer 1.2 s later.
    EXPECT_EQ(IdStatistics::ChangedBytes(EntryOf(stats, key), 100000), 0b010);
    EXPECT_EQ(IdStatistics::ChangedBytes(EntryOf(stats, key), 800000), 0b010);
    EXPECT_EQ(IdStatistics::ChangedBytes(EntryOf(stats, key), 1300000), 0);

    // Byte 0 keeps changing, byte 2 changes once: byte 2 goes dark after its second.
    stats.Add(Frame(0x7FF, { 0x12, 0x23, 0x34 }), 2000000);
    // Byte 0 changes every 100 ms up to 3500000, the moment of the check, while byte 2 last
    // changed 1.5 s before it.
    for (int i = 1; i <= 15; ++i)
        stats.Add(Frame(0x7FF, { uint8_t(0x12 + i), 0x23, 0x34 }), 2000000 + 100000 * i);
    EXPECT_EQ(IdStatistics::ChangedBytes(EntryOf(stats, key), 3500000), 0b001);

    // A longer frame: the new bytes count as changed, even when they are zero.
    stats.Add(Frame(0x7FF, { 0x21, 0x23, 0x34, 0x00, 0x00 }), 3600000);
    // Bits 3 and 4 are the new bytes. Bit 0 is still set although this frame repeats 0x21, because
    // byte 0 changed only 100 ms earlier.
    EXPECT_EQ(IdStatistics::ChangedBytes(EntryOf(stats, key), 3600000), 0b11001);
    EXPECT_EQ(EntryOf(stats, key).length, 5);
}

TEST(IdStatistics, IdentifiersPastTheBoundAreCountedAsOthers)
{
    IdStatistics stats;
    for (uint32_t id = 0; id < uint32_t(IdStatistics::kMaxIdentifiers); ++id)
        stats.Add(Frame(id, {}, false, true), id);
    ASSERT_EQ(stats.Size(), IdStatistics::kMaxIdentifiers);
    // Five identifiers come twice each. Their second frames also return kNoTime, as no entry holds
    // an earlier time for them, and the count is of frames, 10, not of identifiers.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(stats.Add(Frame(0x1000000 + uint32_t(i % 5), {}, false, true), 100000 + i),
            IdStatistics::kNoTime);
    EXPECT_EQ(stats.Size(), IdStatistics::kMaxIdentifiers);
    EXPECT_EQ(stats.OtherIdentifiers().count, 10u);
    EXPECT_EQ(stats.OtherIdentifiers().lastUs, 100009);
    // The identifiers already kept go on being counted.
    EXPECT_EQ(stats.Add(Frame(5, {}, false, true), 200000), 200000 - 5);
    EXPECT_EQ(EntryOf(stats, Frame(5, {}, false, true)).count, 2u);
    // The 11 are the ten frames counted as others and the second frame of identifier 5.
    EXPECT_EQ(stats.ReceivedFrames(), uint64_t(IdStatistics::kMaxIdentifiers) + 11);
}

TEST(IdStatistics, RatesCoverTheLastClosedWindow)
{
    IdStatistics stats;
    EXPECT_FALSE(stats.Advance(0)); // opens the window
    // The last frame is at 4000 * 249 = 996000, so all 250 fall in the first window.
    for (int i = 0; i < 250; ++i)
        stats.Add(Frame(0x10), 4000 * i);
    EXPECT_FALSE(stats.Advance(999999)); // not a second yet
    EXPECT_FLOAT_EQ(EntryOf(stats, Frame(0x10)).rate, 0.0f);
    ASSERT_TRUE(stats.Advance(1000000));
    EXPECT_FLOAT_EQ(EntryOf(stats, Frame(0x10)).rate, 250.0f);
    // Half as many frames in a window of two seconds.
    for (int i = 0; i < 250; ++i)
        stats.Add(Frame(0x10), 1000000 + 8000 * i);
    // The rate is divided by the window's real length: 250 frames over 2 s give 125. The window
    // after it has no frames and brings the rate back to 0.
    ASSERT_TRUE(stats.Advance(3000000));
    EXPECT_FLOAT_EQ(EntryOf(stats, Frame(0x10)).rate, 125.0f);
    ASSERT_TRUE(stats.Advance(4000000));
    EXPECT_FLOAT_EQ(EntryOf(stats, Frame(0x10)).rate, 0.0f);
}

TEST(IdStatistics, ClearForgetsEverything)
{
    IdStatistics stats;
    stats.Add(Frame(1, { 1 }), 0);
    stats.Add(Frame(1, { 2 }), 10);
    const uint64_t changes = stats.Changes();
    stats.Clear();
    // The change counter must rise across Clear rather than start again, so that a caller
    // comparing it with a remembered value sees that the contents changed.
    EXPECT_GT(stats.Changes(), changes);
    EXPECT_EQ(stats.Size(), 0);
    EXPECT_EQ(stats.Find(IdStatistics::KeyOf(Frame(1))), -1);
    EXPECT_EQ(stats.ReceivedFrames(), 0u);
    EXPECT_EQ(stats.Add(Frame(1, { 1 }), 20), IdStatistics::kNoTime);
    EXPECT_EQ(EntryOf(stats, Frame(1)).count, 1u);
}

TEST(IdStatistics, PeriodsRunOnAcrossAClockRestart)
{
    IdStatistics stats;
    stats.Add(Frame(1), 5000000);
    stats.Add(Frame(1), 5100000);
    // The clock restarts 5.3 s after its start: 0 is now what was 5.3 s.
    stats.ShiftTimes(-5300000);
    // The stored time moves with the clock and may go below 0: 5100000 - 5300000 = -200000. The
    // next frame at 100000 is then 300000 after it, and the mean of both gaps is (100000 + 300000)
    // / 2.
    EXPECT_EQ(EntryOf(stats, Frame(1)).lastUs, -200000);
    EXPECT_EQ(stats.Add(Frame(1), 100000), 300000);
    const auto& e = EntryOf(stats, Frame(1));
    EXPECT_EQ(e.minPeriodUs, 100000);
    EXPECT_EQ(e.maxPeriodUs, 300000);
    EXPECT_EQ(e.MeanPeriodUs(), 200000);
}

} // namespace
