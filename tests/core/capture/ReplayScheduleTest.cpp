// Replay timing: when each frame is due at each speed, looping, the interface choice; the player
// that drives it with a timer never sends a frame early and stops when the link cannot send.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include "CaptureTestSupport.h"
#include "WaitFor.h"
#include "capture/ReplayPlayer.h"
#include "capture/ReplaySchedule.h"

namespace {

// Three frames recorded 1 ms and then 2 ms apart.
std::vector<CapturedFrame> Trace()
{
    // The first data byte, 1 to 3, tells the frames apart in the tests below. At original speed
    // they are due at 0, 1000 and 3000 µs.
    return { MakeFrame(kBaseUs, 0x100, false, false, false, { 1 }),
        MakeFrame(kBaseUs + 1000, 0x101, false, false, false, { 2 }),
        MakeFrame(kBaseUs + 3000, 0x102, false, false, false, { 3 }) };
}

// The due times of one pass, in microseconds from its start, read without taking any frame out of
// the schedule.
std::vector<int64_t> Offsets(const ReplaySchedule& s)
{
    std::vector<int64_t> out;
    for (size_t i = 0; i < s.FramesPerPass(); ++i)
        out.push_back(s.OffsetUs(i));
    return out;
}

TEST(ReplaySchedule, SpacingFollowsTheSpeedWithinItsLimits)
{
    struct Case {
        const char* name;
        double speed;
        std::vector<int64_t> offsets;
    };
    // Offsets are the recorded ones divided by the speed, which is held between 0.1 and 10: at 100
    // the last frame is due at 3000 / 10 = 300, at 0.01 at 3000 / 0.1 = 30000. As fast as possible
    // is a value of its own, outside those limits, and makes everything due at 0.
    const std::vector<Case> cases = {
        { "Original", 1, { 0, 1000, 3000 } },
        { "Twice", 2, { 0, 500, 1500 } },
        { "Half", 0.5, { 0, 2000, 6000 } },
        { "AboveTenIsTen", 100, { 0, 100, 300 } },
        { "BelowATenthIsATenth", 0.01, { 0, 10000, 30000 } },
        { "AsFastAsPossible", ReplayOptions::kAsFastAsPossible, { 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayOptions options;
        options.speed = c.speed;
        EXPECT_EQ(Offsets(ReplaySchedule(Trace(), options)), c.offsets);
    }
}

// TakeDue adds to the list and returns how many it added, so one list collects the whole pass over
// several calls.
TEST(ReplaySchedule, HandsOutWhatIsDueAsFramesToSend)
{
    ReplaySchedule s(Trace(), ReplayOptions {});
    std::vector<CanFrame> out;
    EXPECT_EQ(s.TakeDue(0, out, 10), 1u);
    EXPECT_EQ(s.NextDueUs(), 1000);
    // One microsecond before the second frame's time nothing may come out.
    EXPECT_EQ(s.TakeDue(999, out, 10), 0u);
    EXPECT_EQ(s.TakeDue(5000, out, 1), 1u) << "at most as many as asked";
    EXPECT_EQ(s.TakeDue(5000, out, 10), 1u);
    EXPECT_TRUE(s.Finished());
    EXPECT_EQ(s.NextDueUs(), -1);
    ASSERT_EQ(out.size(), 3u);
    for (size_t i = 0; i < out.size(); ++i) {
        // The trace holds received frames; they are handed out marked as sent.
        EXPECT_EQ(out[i].bSend, 1);
        EXPECT_EQ(out[i].byData[0], i + 1);
    }
}

TEST(ReplaySchedule, LoopStartsAgainAfterTheMeanSpacing)
{
    ReplayOptions options;
    options.loop = true;
    ReplaySchedule s(Trace(), options);
    std::vector<CanFrame> out;
    // Taking the last frame ends the pass at once, so Pass() is already 1 although the next frame
    // is not due until 4500.
    EXPECT_EQ(s.TakeDue(3000, out, 10), 3u);
    EXPECT_EQ(s.Pass(), 1u);
    EXPECT_FALSE(s.Finished());
    EXPECT_EQ(s.NextDueUs(), 4500); // 3000 + the mean spacing of 1500
    // A pass takes 4500 µs, so the second has its frames at 4500, 5500 and 7500, and the first
    // frame of the third is due at exactly 9000.
    EXPECT_EQ(s.TakeDue(9000, out, 100), 4u); // the second pass, and the third begins at 9000
    EXPECT_EQ(s.Pass(), 2u);
    EXPECT_EQ(s.FramesHandedOut(), 7u);
    EXPECT_EQ(out[3].byData[0], 1);
}

// The second frame is recorded 5 ms before the first. Its offset is held at 0 instead of going
// negative, and the third still counts from the first frame, 3000 and not 8000.
TEST(ReplaySchedule, FramesKeepTheirOrderWhenTimesGoBack)
{
    auto trace = Trace();
    trace[1].timeUs = kBaseUs - 5000;
    EXPECT_EQ(Offsets(ReplaySchedule(trace, ReplayOptions {})), (std::vector<int64_t> { 0, 0, 3000 }));
}

TEST(ReplaySchedule, OnlyTheChosenInterfaces)
{
    CaptureReadResult trace;
    trace.interfaces = { "can0", "can1" };
    trace.frames = Trace();
    // An index into the trace's interfaces, so this frame belongs to "can1".
    trace.frames[1].iface = 1;
    ReplayOptions options;
    options.interfaces = { "can1" };
    ReplaySchedule s(trace, options);
    ASSERT_EQ(s.FramesPerPass(), 1u);
    std::vector<CanFrame> out;
    // The chosen frame was recorded 1 ms into the trace but is due at 0: time counts from the
    // first frame that passes the choice.
    s.TakeDue(0, out, 10);
    EXPECT_EQ(out.at(0).byData[0], 2);
    // An empty choice means all interfaces, not none.
    options.interfaces = {};
    EXPECT_EQ(ReplaySchedule(trace, options).FramesPerPass(), 3u);
}

TEST(ReplaySchedule, OnlyTheChosenDirections)
{
    // Received 1, sent 2, received 3, 1 ms apart.
    CaptureReadResult trace;
    trace.interfaces = { "can0" };
    trace.frames = { MakeFrame(kBaseUs, 0x100, false, false, false, { 1 }),
        MakeFrame(kBaseUs + 1000, 0x100, false, false, true, { 2 }),
        MakeFrame(kBaseUs + 2000, 0x100, false, false, false, { 3 }) };
    struct Case {
        const char* name;
        bool received;
        bool sent;
        std::vector<uint8_t> data; // first data byte of each frame sent, in order
        std::vector<int64_t> offsets;
    };
    // Leaving out a frame does not close its gap: received 1 and 3 stay 2000 µs apart. The sent
    // frame, alone, moves to 0.
    const std::vector<Case> cases = {
        { "Received", true, false, { 1, 3 }, { 0, 2000 } },
        { "Sent", false, true, { 2 }, { 0 } },
        { "Both", true, true, { 1, 2, 3 }, { 0, 1000, 2000 } },
        { "Neither", false, false, {}, {} },
    };
    for (const Case& c : cases) {
        ReplayOptions options;
        options.received = c.received;
        options.sent = c.sent;
        ReplaySchedule s(trace, options);
        EXPECT_EQ(Offsets(s), c.offsets) << c.name;
        std::vector<CanFrame> out;
        // Far past the last offset of 2000, so one call takes the whole pass.
        s.TakeDue(1'000'000, out, 10);
        std::vector<uint8_t> data;
        for (const CanFrame& f : out) {
            data.push_back(f.byData[0]);
            EXPECT_EQ(f.bSend, 1) << c.name << ": every replayed frame is sent";
        }
        EXPECT_EQ(data, c.data) << c.name;
    }
}

// Without frames there is nothing to wait for, and the next due time is the same -1 as after a
// finished pass.
TEST(ReplaySchedule, EmptyTraceIsFinishedAtOnce)
{
    ReplaySchedule s(std::vector<CapturedFrame> {}, ReplayOptions {});
    EXPECT_TRUE(s.Finished());
    EXPECT_EQ(s.NextDueUs(), -1);
}

// ---------------------------------------------------------------------------------------------

TEST(ReplayPlayer, SendsEveryFrameInOrderAndNeverEarly)
{
    // The steps are uneven on purpose of the formula: frames are due at 0, 3400, 6800, 9000 µs and
    // so on, the last at 117000.
    std::vector<CapturedFrame> trace;
    for (int i = 0; i < 40; ++i)
        trace.push_back(
            MakeFrame(kBaseUs + i * 3000 + (i % 3) * 400, 0x200, false, false, false, { uint8_t(i) }));
    ReplaySchedule schedule(trace, ReplayOptions {});
    // Copied out beforehand, because the schedule is moved into the player below.
    std::vector<int64_t> due;
    for (size_t i = 0; i < schedule.FramesPerPass(); ++i)
        due.push_back(schedule.OffsetUs(i));

    ReplayPlayer player;
    QSignalSpy finished(&player, &ReplayPlayer::finished);
    QElapsedTimer clock;
    std::vector<int64_t> sentAt;
    std::vector<uint8_t> order;
    // Started before the player, so a measured time can only be later than the player's own count.
    // A frame that looks early here really was early.
    clock.start();
    player.Start(std::move(schedule), [&](const std::vector<CanFrame>& frames) {
        for (const CanFrame& f : frames) {
            sentAt.push_back(clock.nsecsElapsed() / 1000);
            order.push_back(f.byData[0]);
        }
        // True tells the player that the frames went out and it may go on.
        return true;
    });
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_EQ(order.size(), trace.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i], i);
        // Only earliness is a failure. How late a frame may go is left open, since a timer can
        // fire late on a busy machine.
        EXPECT_GE(sentAt[i], due[i]) << "frame " << i << " went early";
    }
}

TEST(ReplayPlayer, EndsWhenTheLinkCannotSendOrOnStop)
{
    // A looped schedule never finishes by itself, so the end in both blocks can only come from the
    // refused send or from Stop.
    ReplayOptions looped;
    looped.loop = true;
    {
        ReplayPlayer player;
        QSignalSpy finished(&player, &ReplayPlayer::finished);
        player.Start(ReplaySchedule(Trace(), looped), [](const std::vector<CanFrame>&) { return false; });
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        // The second argument carries the reason: a text when sending failed, empty after Stop.
        EXPECT_FALSE(finished.at(0).at(1).toString().isEmpty());
        EXPECT_FALSE(player.IsRunning());
    }
    {
        ReplayPlayer player;
        QSignalSpy finished(&player, &ReplayPlayer::finished);
        // Counts calls, not frames; the lambda's ++sends > 0 is just a way to count and return
        // true.
        int sends = 0;
        player.Start(
            ReplaySchedule(Trace(), looped), [&](const std::vector<CanFrame>&) { return ++sends > 0; });
        ASSERT_TRUE(WaitFor([&] { return sends >= 5; }));
        player.Stop();
        // Checked without waiting, so Stop has to emit finished before it returns, and once only.
        ASSERT_EQ(finished.count(), 1);
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        EXPECT_TRUE(finished.at(0).at(1).toString().isEmpty());
    }
}

} // namespace
