#pragma once
// A socketcand client of the bridge for the benchmarks, in a thread of its own with plain blocking
// sockets (so its work is not charged to the program's event loop): opens a bus in raw mode, then
// reads frame lines and checks that the sequence numbers in their first four data bytes (the
// simulator's numbered frames) follow one another.
#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class Reader {
public:
    Reader(uint16_t port, std::string bus)
        : m_thread([this, port, bus] { Run(port, bus); })
    {
    }
    ~Reader()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Ready() const { return m_ready; }
    bool Ended() const { return m_ended; }
    uint64_t Received() const { return m_received; }
    uint64_t OutOfOrder() const { return m_outOfOrder; }
    void Stop() { m_stop = true; }

private:
    bool ReadReply(int fd, const char* expected)
    {
        std::string got;
        char c;
        while (got.empty() || got.back() != '>') {
            if (::recv(fd, &c, 1, 0) != 1)
                return false;
            got.push_back(c);
        }
        return got == expected;
    }

    void Run(uint16_t port, const std::string& bus)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::string open = "< open " + bus + " >";
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !ReadReply(fd, "< hi >")
            || ::send(fd, open.data(), open.size(), 0) != ssize_t(open.size()) || !ReadReply(fd, "< ok >")
            || ::send(fd, "< rawmode >", 11, 0) != 11 || !ReadReply(fd, "< ok >")) {
            std::fprintf(stderr, "reader: handshake failed\n");
            m_ended = true;
            ::close(fd);
            return;
        }
        m_ready = true;
        std::vector<char> buffer(1 << 16);
        size_t held = 0;
        uint32_t expected = 0;
        while (!m_stop) {
            pollfd p { fd, POLLIN, 0 };
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer.data() + held, buffer.size() - held, 0);
            if (n <= 0)
                break;
            held += size_t(n);
            size_t start = 0;
            for (size_t i = 0; i < held; ++i) {
                if (buffer[i] != '>')
                    continue;
                // "< frame ID SEC.USEC DATA >": DATA starts after the third space past "< frame".
                const char* line = buffer.data() + start;
                const char* end = buffer.data() + i;
                const char* data = line;
                for (int spaces = 0; data < end && spaces < 4; ++data)
                    spaces += *data == ' ';
                if (end - data >= 8) {
                    const uint32_t seq = uint32_t(std::stoul(std::string(data, 8), nullptr, 16));
                    if (seq != expected)
                        ++m_outOfOrder;
                    expected = seq + 1;
                    ++m_received;
                }
                start = i + 1;
            }
            std::memmove(buffer.data(), buffer.data() + start, held - start);
            held -= start;
        }
        m_ended = true;
        ::close(fd);
    }

    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_ready { false };
    std::atomic<bool> m_ended { false };
    std::atomic<uint64_t> m_received { 0 };
    std::atomic<uint64_t> m_outOfOrder { 0 };
    std::thread m_thread;
};

