// How well a window's send list keeps time: a CConnection on UDP runs a list of N rows, all with
// the same period, to a receiver on 127.0.0.1 that stamps every datagram with the monotonic clock
// in a thread of its own. Reported per case: median and 99th percentile of |interval - period|
// over every row's consecutive frames (as the receiver stamped them, and as the sender timed
// its writes), cycles the scheduler gave up because it was late, and
// drift (the largest difference over the rows between frames received and run time / period).
//
//   bench_sendlist_timing [--seconds S] [--periods 1,10,100] [--rows 1,50,500]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "channel/CConnection.h"
#include "channel/CanCodec.h"
#include "sendlist/DeadlineTimer.h"
#include "sendlist/SendListRunner.h"

namespace {

struct Stamp {
    uint32_t row;
    int64_t us;
};

// Receives datagrams of 13-byte records until stopped; every record gets its datagram's time.
class StampingReceiver {
public:
    StampingReceiver()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        int buffer = 16 << 20;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        timeval tv {0, 100000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_stamps.reserve(1 << 22);
        m_thread = std::thread([this] { Run(); });
    }
    ~StampingReceiver()
    {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    uint16_t Port() const { return m_port; }
    // Stops and hands over what was received.
    std::vector<Stamp> Take()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        m_thread = std::thread([] {});
        return std::move(m_stamps);
    }

private:
    void Run()
    {
        uint8_t buf[65536];
        while (!m_stop) {
            const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                continue;
            const int64_t now = MonotonicNowUs();
            for (ssize_t at = 0; at + kRecordSize <= n; at += kRecordSize) {
                const CanFrame f = DecodeRecord(buf + at);
                m_stamps.push_back({uint32_t(f.byId[2]) << 8 | f.byId[3], now});
            }
        }
    }

    int m_fd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop {false};
    std::vector<Stamp> m_stamps;
    std::thread m_thread;
};

double Percentile(std::vector<double>& v, double p)
{
    if (v.empty())
        return NAN;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

void RunCase(int periodMs, int rows, double seconds)
{
    StampingReceiver receiver;
    CConnection conn;
    conn.SetName("bench.show");
    conn.Initialise(QStringLiteral("1"), QStringLiteral("01"));
    CommuCtrlData& c = conn.m_SaveData.m_CommuCtrlData;
    c.NetWorkMode = kUdp;
    c.LocalPort = 0;
    c.RemoteIp[0] = 127;
    c.RemoteIp[3] = 1;
    c.RemotePort = receiver.Port();
    conn.StartLink();

    SendList list;
    for (int i = 0; i < rows; ++i) {
        SendListRow r;
        r.idText = QString::asprintf("%04x", i);
        r.dataText = QStringLiteral("11 22 33 44 55 66 77 88");
        r.periodText = QString::number(periodMs);
        list.rows.push_back(r);
    }
    // The sender's own times of the same frames (taken as each is written), to tell the
    // scheduler's timing from the receiving side's.
    std::vector<std::vector<int64_t>> sentTimes(static_cast<size_t>(rows));
    // Room for every time up front: growing 500 vectors at once (each doubles at the same count)
    // stalled the event loop for tens of milliseconds, and the list skipped cycles for it.
    for (auto& times : sentTimes)
        times.reserve(size_t(seconds * 1000.0 / periodMs) + 16);
    QObject::connect(&conn, &CConnection::framesTimed, [&](const QList<TimedFrame>& frames) {
        for (const TimedFrame& f : frames) {
            const uint32_t row = uint32_t(f.frame.byId[2]) << 8 | f.frame.byId[3];
            if (row < uint32_t(rows))
                sentTimes[row].push_back(f.timeUs);
        }
    });
    SendListRunner runner(conn);
    const int64_t start = MonotonicNowUs();
    runner.Start(list);
    // When cycles are skipped: the time since the start and how many, one line each on stderr.
    QTimer skipWatch;
    uint64_t skippedSeen = 0;
    QObject::connect(&skipWatch, &QTimer::timeout, &runner, [&] {
        const uint64_t skipped = runner.Schedule().Skipped();
        if (skipped != skippedSeen) {
            std::fprintf(stderr, "skipped %llu cycles at %.3f s\n", (unsigned long long)(skipped - skippedSeen),
                double(MonotonicNowUs() - start) / 1e6);
            skippedSeen = skipped;
        }
    });
    skipWatch.start(5);
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &runner, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    runner.Stop();
    const int64_t end = MonotonicNowUs();
    QThread::msleep(200);  // the last datagrams arrive
    const std::vector<Stamp> stamps = receiver.Take();

    std::vector<std::vector<int64_t>> perRow(static_cast<size_t>(rows));
    for (const Stamp& s : stamps) {
        if (s.row < uint32_t(rows))
            perRow[s.row].push_back(s.us);
    }
    std::vector<double> deviationsMs;
    const double expected = std::floor(double(end - start) / (periodMs * 1000.0)) + 1;
    double drift = 0;
    for (const auto& times : perRow) {
        for (size_t i = 1; i < times.size(); ++i)
            deviationsMs.push_back(std::fabs(double(times[i] - times[i - 1]) / 1000.0 - periodMs));
        drift = std::max(drift, std::fabs(double(times.size()) - expected));
    }
    std::vector<double> sentDeviationsMs;
    for (const auto& times : sentTimes) {
        for (size_t i = 1; i < times.size(); ++i)
            sentDeviationsMs.push_back(std::fabs(double(times[i] - times[i - 1]) / 1000.0 - periodMs));
    }
    const size_t total = stamps.size();
    const double median = Percentile(deviationsMs, 0.5);
    const double p99 = Percentile(deviationsMs, 0.99);
    const double sentMedian = Percentile(sentDeviationsMs, 0.5);
    const double sentP99 = Percentile(sentDeviationsMs, 0.99);
    std::printf("| %d ms | %d | %zu | %.3f | %.3f | %.3f | %.3f | %llu | %.0f |\n", periodMs, rows, total, median, p99,
                sentMedian, sentP99, (unsigned long long)runner.Schedule().Skipped(), drift);
    std::fflush(stdout);
    conn.StopLink();
}

std::vector<int> Numbers(const QString& text)
{
    std::vector<int> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.push_back(part.toInt());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double seconds = 5;
    std::vector<int> periods {1, 10, 100};
    std::vector<int> rowCounts {1, 50, 500};
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--periods"))
            periods = Numbers(args[i + 1]);
        else if (args[i] == QLatin1String("--rows"))
            rowCounts = Numbers(args[i + 1]);
    }
    std::printf("| period | rows | frames received | median dev ms (receiver) | p99 dev ms (receiver) | "
                "median dev ms (sender) | p99 dev ms (sender) | skipped cycles | drift (frames) |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int p : periods) {
        for (int r : rowCounts)
            RunCase(p, r, seconds);
    }
    return 0;
}
