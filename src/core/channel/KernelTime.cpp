#include "channel/KernelTime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/uio.h>

namespace KernelTime {

bool EnableStamps(int fd)
{
    const int on = 1;
    return fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}

ssize_t Receive(int fd, void* buffer, size_t length, int64_t* stampNs)
{
    iovec io { buffer, length };
    // Room for the stamp and, should the socket carry other options, a little more.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) + 64];
    msghdr msg {};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    *stampNs = kNoStamp;
    if (n <= 0)
        return n;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS
            && c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
            timespec ts;
            std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
            // A zero stamp means the packet was not stamped (stamping was switched on after it came).
            if (ts.tv_sec != 0 || ts.tv_nsec != 0)
                *stampNs = int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
        }
    }
    return n;
}

int64_t RealtimeNowNs()
{
    timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t ToLinkUs(int64_t stampNs, int64_t readLinkUs, int64_t readRealtimeNs)
{
    if (stampNs == kNoStamp)
        return readLinkUs;
    const int64_t ageUs = (readRealtimeNs - stampNs) / 1000;
    return std::clamp<int64_t>(readLinkUs - ageUs, std::min<int64_t>(0, readLinkUs), readLinkUs);
}

} // namespace KernelTime
