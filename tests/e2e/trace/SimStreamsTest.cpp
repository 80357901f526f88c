// Statistics of a window fed by several simulators at once, each generating one identifier at a
// known rate: every frame counted under its identifier, mean periods near what was generated,
// every rate window's rate the frames it held over its length, and the time column and Δt of the
// list agreeing with them.
#include <gtest/gtest.h>

#include <algorithm>

#include "../sim/SimProcess.h"
#include "WaitFor.h"
#include "channel/CConnection.h"

namespace {

struct Generated {
    const char* id; // as brelvo-sim takes it
    bool extended;
    int rate; // frames/s
    uint32_t value;
};

TEST(SimStreams, EachIdentifierHasItsCountPeriodAndRate)
{
    // Three seconds of each stream, so a whole rate window lies inside all of them.
    const std::vector<Generated> streams = {
        { "100", false, 100, 0x100 },
        { "18FF0102", true, 50, 0x18FF0102 },
        { "7FF", false, 20, 0x7FF },
    };
    constexpr int kSeconds = 3;

    CConnection conn;
    conn.SetName("Streams.show");
    conn.SetHexSend(true);
    CommuCtrlData& commu = conn.m_SaveData.m_CommuCtrlData;
    commu.NetWorkMode = kUdp;
    commu.LocalPort = 0;
    commu.RemoteIp[0] = 127;
    commu.RemoteIp[3] = 1;
    commu.RemotePort = 9;
    conn.Initialise(QStringLiteral("1"), QStringLiteral("01"));
    conn.StartLink();
    ASSERT_NE(conn.BoundPort(), 0);
    const QString to = QStringLiteral("127.0.0.1:%1").arg(conn.BoundPort());

    std::vector<std::unique_ptr<SimProcess>> sims;
    for (const Generated& g : streams) {
        QStringList args = { QStringLiteral("--udp"), QStringLiteral("0"), QStringLiteral("--to"), to,
            QStringLiteral("--rate"), QString::number(g.rate), QStringLiteral("--count"),
            QString::number(g.rate * kSeconds), QStringLiteral("--id"), QString::fromLatin1(g.id),
            QStringLiteral("--batch"), QStringLiteral("1"), QStringLiteral("--stats"), QStringLiteral("0"),
            QStringLiteral("--timeout"), QStringLiteral("30") };
        if (g.extended)
            args << QStringLiteral("--extended");
        sims.push_back(std::make_unique<SimProcess>(args));
        ASSERT_TRUE(sims.back()->Started());
    }

    const IdStatistics& stats = conn.Statistics();
    auto entryOf = [&](const Generated& g) -> const IdStatistics::Entry* {
        CanFrame f;
        f.bExtended = g.extended;
        f.byId[0] = uint8_t(g.value >> 24);
        f.byId[1] = uint8_t(g.value >> 16);
        f.byId[2] = uint8_t(g.value >> 8);
        f.byId[3] = uint8_t(g.value);
        const int at = stats.Find(IdStatistics::KeyOf(f));
        return at < 0 ? nullptr : &stats.At(at);
    };

    // Each time a rate window closes: the link's clock and every stream's count and rate, read at
    // once. A window's rate must be the frames counted in it over its length. (Against the
    // generated rate a one-second window proves little on a loaded machine: a simulator that
    // stalls sends its backlog in a rush, which moves frames from one window into the next.)
    struct Mark {
        int64_t us;
        std::vector<uint64_t> counts;
        std::vector<float> rates;
    };
    std::vector<Mark> marks;
    QObject::connect(
        &conn, &CConnection::statisticsAdvanced, &conn,
        [&] {
            Mark m { conn.Clock().NowUs(), {}, {} };
            for (const Generated& g : streams) {
                const IdStatistics::Entry* e = entryOf(g);
                m.counts.push_back(e ? e->count : 0);
                m.rates.push_back(e ? e->rate : 0);
            }
            marks.push_back(m);
        },
        Qt::DirectConnection);

    const uint32_t total = (100 + 50 + 20) * kSeconds;
    ASSERT_TRUE(WaitFor([&] { return uint32_t(conn.RecvCount()) >= total; }, kSimWaitMs));
    // Two more windows close after the last frame: every frame lies in a window that closed, and
    // the last window holds none, so its rates must have fallen to 0.
    const size_t marksAtEnd = marks.size();
    ASSERT_TRUE(WaitFor([&] { return marks.size() > std::max<size_t>(marksAtEnd + 1, 2); }, kSimWaitMs));
    for (size_t i = 0; i < streams.size(); ++i) {
        SCOPED_TRACE(streams[i].id);
        bool judged = false;
        // The first window opened with the link, before any mark of ours.
        for (size_t k = 1; k < marks.size(); ++k) {
            const uint64_t frames = marks[k].counts[i] - marks[k - 1].counts[i];
            const double seconds = double(marks[k].us - marks[k - 1].us) / 1e6;
            // The marks are read a moment after the statistics read the clock; a loaded machine
            // may take the process off the core in between, so allow 10 % of a one-second window.
            EXPECT_NEAR(marks[k].rates[i], frames / seconds, 0.1 * frames / seconds + 1e-6) << "window " << k;
            judged = judged || frames > 0;
        }
        EXPECT_TRUE(judged) << "no window held a frame of the stream";
    }

    EXPECT_EQ(uint32_t(conn.RecvCount()), total);
    EXPECT_EQ(stats.Size(), int(streams.size()));

    for (const Generated& g : streams) {
        SCOPED_TRACE(g.id);
        const IdStatistics::Entry* e = entryOf(g);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, uint64_t(g.rate * kSeconds));
        EXPECT_EQ(e->length, 8);
        // The simulator paces by elapsed time in batches: single gaps vary, the mean is its rate's.
        const double period = 1e6 / g.rate;
        EXPECT_GT(double(e->MeanPeriodUs()), period * 0.75);
        EXPECT_LT(double(e->MeanPeriodUs()), period * 1.25);
        EXPECT_LE(e->minPeriodUs, e->MeanPeriodUs());
        EXPECT_GE(e->maxPeriodUs, e->MeanPeriodUs());
    }

    // The list's rows carry the same times: their gaps per identifier add up to the entry's span.
    const FrameRowStore& rows = conn.Rows();
    for (const Generated& g : streams) {
        SCOPED_TRACE(g.id);
        const IdStatistics::Entry* e = entryOf(g);
        int64_t sum = 0;
        int first = -1, last = -1;
        for (int r = 0; r < rows.Count(); ++r) {
            const CanFrame f = rows.FrameAt(r);
            if (IdStatistics::KeyOf(f) != e->key)
                continue;
            if (first < 0) {
                first = r;
                EXPECT_EQ(rows.DeltaUsAt(r), FrameRowStore::kNoDelta);
            } else {
                sum += rows.DeltaUsAt(r);
            }
            last = r;
        }
        ASSERT_GE(first, 0);
        EXPECT_EQ(rows.TimeUsAt(first), e->firstUs);
        EXPECT_EQ(rows.TimeUsAt(last), e->lastUs);
        EXPECT_EQ(sum, e->lastUs - e->firstUs);
    }
}

} // namespace
