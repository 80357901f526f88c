#pragma once
// When each frame of a recorded trace is sent again: at its original spacing divided by a speed
// factor, or all at once, once or over and over. A pure calculator: the caller says how much time
// has passed and takes the frames due by then, so a timer (ReplayPlayer), a headless runner or a
// test can drive it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/CaptureReader.h"

struct ReplayOptions {
    static constexpr double kAsFastAsPossible = 0;
    static constexpr double kMinSpeed = 0.1;
    static constexpr double kMaxSpeed = 10;

    double speed = 1; // kMinSpeed to kMaxSpeed (clamped), or kAsFastAsPossible
    bool loop = false;
    std::vector<std::string> interfaces; // frames of these interfaces only; empty: every frame
    // Which recorded directions go out. A capture of a link holds what it received and what it
    // sent; sending both again would send the echoed frames twice.
    bool received = true;
    bool sent = true;
};

class ReplaySchedule {
public:
    // Between the last frame of a pass and the first of the next, a looped replay waits the
    // trace's mean spacing, but at least this long (so a trace of one instant does not spin).
    static constexpr int64_t kMinLoopGapUs = 1000;

    ReplaySchedule() = default;
    // The frames of the trace that the options select (interfaces and directions), in file order.
    ReplaySchedule(const CaptureReadResult& trace, const ReplayOptions& options);
    ReplaySchedule(std::vector<CapturedFrame> frames, const ReplayOptions& options);

    // Appends to `out` the frames due by elapsedUs (microseconds since the replay started), at most
    // maxFrames, as frames to send (bSend 1); returns how many.
    size_t TakeDue(int64_t elapsedUs, std::vector<CanFrame>& out, size_t maxFrames);
    // When the next frame is due, in microseconds since the start; -1 once finished.
    int64_t NextDueUs() const;
    bool Finished() const { return m_finished; }

    size_t FramesPerPass() const { return m_frames.size(); }
    size_t PositionInPass() const { return m_position; } // frames of the current pass handed out
    uint64_t Pass() const { return m_pass; } // passes completed
    uint64_t FramesHandedOut() const { return m_handedOut; }
    bool AsFastAsPossible() const { return m_asFast; }
    // Microseconds from the start of a pass to its frame i.
    int64_t OffsetUs(size_t i) const { return m_offsetsUs[i]; }

private:
    void Plan(const ReplayOptions& options);
    void Add(const CapturedFrame& captured, const ReplayOptions& options);

    std::vector<CanFrame> m_frames;
    std::vector<int64_t> m_timesUs; // as recorded
    std::vector<int64_t> m_offsetsUs; // from the pass start, never decreasing
    int64_t m_passLengthUs = 0;
    int64_t m_passStartUs = 0;
    bool m_loop = false;
    bool m_asFast = false;
    bool m_finished = true;
    size_t m_position = 0;
    uint64_t m_pass = 0;
    uint64_t m_handedOut = 0;
};
