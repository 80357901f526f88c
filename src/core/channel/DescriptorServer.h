#pragma once
// A listening socket that hands out the accepted descriptors themselves: a QTcpSocket made around
// one would read the stream before anyone could see the kernel's receive times, and a StreamSocket
// that adopts one writes each reply straight to the kernel.
#include <QTcpServer>
#include <deque>
#include <unistd.h>

class DescriptorServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    ~DescriptorServer() override
    {
        for (int fd : m_accepted)
            ::close(fd);
    }
    bool HasAccepted() const { return !m_accepted.empty(); }
    int TakeAccepted()
    {
        if (m_accepted.empty())
            return -1;
        const int fd = m_accepted.front();
        m_accepted.pop_front();
        return fd;
    }

protected:
    // QTcpServer emits newConnection after each call.
    void incomingConnection(qintptr fd) override { m_accepted.push_back(int(fd)); }

private:
    std::deque<int> m_accepted;
};
