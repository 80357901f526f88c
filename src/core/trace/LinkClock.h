#pragma once
// One clock per connection: microseconds on the monotonic clock since the link was started, plus
// the wall-clock time at that start, so a frame's time can be shown relative ("12.345678") or as
// the time of day, and written into captures as an absolute time. The frame list, the statistics,
// captures and tests all read the same clock.
#include <QElapsedTimer>
#include <chrono>
#include <cstdint>

#include "channel/CanFrame.h"

class LinkClock {
public:
    LinkClock() { Start(); }
    // Restarts the clock: time 0 is now.
    void Start()
    {
        m_monotonic.start();
        m_wallStartUs = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
    }
    // Microseconds since Start().
    int64_t NowUs() const { return m_monotonic.nsecsElapsed() / 1000; }
    // Wall-clock time at Start(), in microseconds since 1970-01-01 00:00 UTC.
    int64_t WallStartUs() const { return m_wallStartUs; }
    // A time of this clock as wall-clock microseconds since the epoch.
    int64_t ToWallUs(int64_t linkUs) const { return m_wallStartUs + linkUs; }

private:
    QElapsedTimer m_monotonic;
    int64_t m_wallStartUs = 0;
};

// A frame with the moment it was sent or read, in microseconds of its connection's LinkClock.
struct TimedFrame {
    CanFrame frame;
    int64_t timeUs = 0;
};
