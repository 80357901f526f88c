/*
 * Turns recorded times into due times and hands out frames against a clock the caller supplies.
 * Both constructors filter through Add and then call Plan, which fixes the frame offsets and the
 * length of a pass. TakeDue walks m_position through the pass and, when looping, moves
 * m_passStartUs on; NextDueUs reads the same state without changing it.
 */
#include "capture/ReplaySchedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max() / 2; // far enough to add a pass to

// Caps the sum at kNever. Comparing against kNever - b avoids overflow as long as b is not
// negative, which holds for the offsets and lengths passed here.
int64_t SaturatingAdd(int64_t a, int64_t b)
{
    return a > kNever - b ? kNever : a + b;
}

} // namespace

ReplaySchedule::ReplaySchedule(const CaptureReadResult& trace, const ReplayOptions& options)
{
    std::vector<bool> chosen(trace.interfaces.size(), options.interfaces.empty());
    for (size_t i = 0; i < trace.interfaces.size(); ++i) {
        if (std::find(options.interfaces.begin(), options.interfaces.end(), trace.interfaces[i])
            != options.interfaces.end())
            chosen[i] = true;
    }
    for (const CapturedFrame& captured : trace.frames) {
        // A frame whose interface index lies outside the trace's list is dropped, even when no
        // interfaces were asked for.
        if (captured.iface < chosen.size() && chosen[captured.iface])
            Add(captured, options);
    }
    Plan(options);
}

ReplaySchedule::ReplaySchedule(std::vector<CapturedFrame> frames, const ReplayOptions& options)
{
    m_frames.reserve(frames.size());
    m_timesUs.reserve(frames.size());
    for (const CapturedFrame& captured : frames)
        Add(captured, options);
    Plan(options);
}

void ReplaySchedule::Add(const CapturedFrame& captured, const ReplayOptions& options)
{
    if (!(captured.frame.bSend ? options.sent : options.received))
        return;
    m_frames.push_back(captured.frame);
    m_timesUs.push_back(captured.timeUs);
}

void ReplaySchedule::Plan(const ReplayOptions& options)
{
    for (CanFrame& f : m_frames) {
        // Add has already filtered on the recorded direction, so it can be overwritten now.
        f.bSend = 1;
        f.nIndex = 0;
    }
    m_loop = options.loop;
    // Written as a negation so that NaN, like zero and negative speeds, means as fast as possible.
    m_asFast = !(options.speed > 0);
    const double speed
        = m_asFast ? 1 : std::clamp(options.speed, ReplayOptions::kMinSpeed, ReplayOptions::kMaxSpeed);
    m_offsetsUs.assign(m_frames.size(), 0);
    int64_t previous = 0;
    for (size_t i = 0; i < m_frames.size() && !m_asFast; ++i) {
        // Frames keep their order: one recorded earlier than the frame before it goes right after it.
        const double scaled = (double(m_timesUs[i]) - double(m_timesUs[0])) / speed;
        const int64_t offset = scaled >= double(kNever) ? kNever
            : scaled <= 0                               ? 0
                                                        : int64_t(std::llround(scaled));
        // Times 0, 3000 and 2000 us at speed 2 give offsets 0, 1500 and 1500.
        previous = std::max(previous, offset);
        m_offsetsUs[i] = previous;
    }
    m_passLengthUs = 0;
    if (!m_asFast && !m_frames.empty()) {
        const int64_t span = m_offsetsUs.back();
        // Frames at offsets 0, 1000 and 4000 us have a mean gap of 2000, so the next pass starts
        // at 6000.
        const int64_t gap = m_frames.size() > 1 ? span / int64_t(m_frames.size() - 1) : 0;
        m_passLengthUs = SaturatingAdd(span, std::max(gap, kMinLoopGapUs));
    }
    m_passStartUs = 0;
    m_position = 0;
    m_pass = 0;
    m_handedOut = 0;
    m_finished = m_frames.empty();
}

size_t ReplaySchedule::TakeDue(int64_t elapsedUs, std::vector<CanFrame>& out, size_t maxFrames)
{
    size_t taken = 0;
    // In a looped replay as fast as possible every frame is due at once, and only maxFrames ends
    // this loop.
    while (taken < maxFrames && !m_finished) {
        if (SaturatingAdd(m_passStartUs, m_offsetsUs[m_position]) > elapsedUs)
            break;
        out.push_back(m_frames[m_position]);
        ++taken;
        ++m_handedOut;
        if (++m_position == m_frames.size()) {
            ++m_pass;
            if (!m_loop) {
                m_finished = true;
                break;
            }
            m_position = 0;
            // Advances by the planned length, not to elapsedUs, so late calls do not add up to
            // drift.
            m_passStartUs = SaturatingAdd(m_passStartUs, m_passLengthUs);
        }
    }
    return taken;
}

int64_t ReplaySchedule::NextDueUs() const
{
    return m_finished ? -1 : SaturatingAdd(m_passStartUs, m_offsetsUs[m_position]);
}
