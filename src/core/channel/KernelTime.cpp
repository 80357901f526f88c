#include "channel/KernelTime.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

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
    const int64_t beforeNs = RealtimeNowNs();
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
    // Only what was queued before the read can be returned, so a later stamp was taken by the read.
    if (*stampNs >= beforeNs)
        *stampNs = kNoStamp;
    return n;
}

bool StartStamping(int waitMs)
{
    // One socket per process asks for stamps and stays open, so stamping stays on while links
    // come and go. Links are made on one thread, but a lock costs nothing here.
    static std::mutex lock;
    static int fd = -1;
    static sockaddr_in self {};
    static bool on = false;
    static int waited = 0; // in all calls together: a call never waits again what one before did
    const std::lock_guard<std::mutex> hold(lock);
    if (on)
        return true;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof self;
        if (!EnableStamps(fd) || ::bind(fd, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length) != 0)
            return false; // fd stays: the next call does not try again
    } else if (self.sin_port == 0) {
        return false;
    }
    // A datagram to itself over loopback is queued before sendto returns; once it comes with a
    // stamp of its arrival, the kernel stamps every packet.
    for (; waited <= waitMs; ++waited) {
        const char probe = 0;
        if (::sendto(fd, &probe, 1, 0, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 1)
            return false;
        char in;
        int64_t stampNs;
        if (Receive(fd, &in, 1, &stampNs) == 1 && stampNs != kNoStamp)
            return on = true;
        ::usleep(1000);
    }
    return false;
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
