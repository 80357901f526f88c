#pragma once
// When each frame of a link test is due to be written, and how late it was: frame k of a test at
// `rate` frames/s is due k / rate seconds after the test started. Lateness is what the sending side
// adds before the converter sees a frame (a busy event loop, a full send queue), so the test can
// tell it apart from the latency of the link.
#include <cstdint>

struct SendSchedule {
    int64_t startUs = 0; // the test's start, on the sender's link clock
    double rate = 0; // frames/s; 0 (as fast as the link takes them) has no schedule

    bool HasSchedule() const { return rate > 0; }
    // The first microsecond at which frame k (from 0) is due.
    int64_t DueUs(uint64_t k) const;
    // How long after it was due frame k was written at writeUs; 0 when on time.
    int64_t LatenessUs(uint64_t k, int64_t writeUs) const;
};
