#pragma once
// The moment the kernel received what a read returns. A frame stamped when the event loop gets
// round to reading it carries every stall of the program (other windows busy, a loaded machine)
// as if the converter had been slow; the kernel's software receive stamp does not.
//
// Stamps are CLOCK_REALTIME (the only clock SO_TIMESTAMPNS gives). A link's times are monotonic
// since its start, so a stamp becomes a link time through the age it has at the read: realtime
// now minus the stamp, taken off the link time of the read. Both clocks run at the same rate
// (NTP slews them alike); they differ only by steps of the wall clock, and the age is taken over
// the short time from arrival to read, so only a step in between can spoil it. Such a time is
// clamped: never after the read, never before the link started.
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace KernelTime {

constexpr int64_t kNoStamp = -1;

// Asks the kernel to stamp what this socket receives. False where it cannot (every read then
// falls back to the time of the read).
bool EnableStamps(int fd);

// Has the kernel stamp every packet the process receives from now on, and waits until it does (a
// few milliseconds on an idle machine) or waitMs have been waited since the process first asked. The kernel switches stamping on from a
// work queue some time after the first socket asks for it, and the packets that arrive meanwhile
// get no stamp or one taken when they are read. A socket that asks stays open for the process's
// life, so stamping stays on while links come and go. True once the kernel stamps; a later call
// then returns at once.
bool StartStamping(int waitMs = 100);

// recv() that also returns the kernel's receive time of the newest byte returned (TCP: the last
// segment the read took; UDP: the datagram) in realtime nanoseconds, or kNoStamp without one. A
// stamp the kernel took during this very read (a packet it had not stamped on arrival) says
// nothing about the arrival and counts as none. The result and errno are recv()'s.
ssize_t Receive(int fd, void* buffer, size_t length, int64_t* stampNs);

int64_t RealtimeNowNs();

// The link time of something the kernel stamped at stampNs, read at readLinkUs of the link clock
// when the realtime clock showed readRealtimeNs. Without a stamp: the read's time.
int64_t ToLinkUs(int64_t stampNs, int64_t readLinkUs, int64_t readRealtimeNs);

} // namespace KernelTime
