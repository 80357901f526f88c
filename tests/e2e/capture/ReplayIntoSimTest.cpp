// A trace of the simulator's numbered frames, captured to a file as they arrived, is replayed
// through a window's link into a verifying simulator: every frame arrives once, in order, intact,
// at its original spacing. The spacing error is measured where the replay sends (the frames' write
// to the link) and printed; it is not asserted, the machine is shared.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>

#include "../sim/SimProcess.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureSession.h"
#include "capture/ReplayPlayer.h"
#include "channel/CConnection.h"
#include "channel/CanCodec.h"
#include "channel/RecordAssembler.h"
#include "trace/LinkClock.h"

namespace {

constexpr int kFrames = 2000;
constexpr const char* kRate = "500"; // one frame per 2 ms tick of the simulator

// Receives the simulator's frames on a plain socket and captures them with the time of each read.
std::string CaptureFromSimulator(CaptureFormat format, const QString& folder)
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    SimProcess sim(SimArgs({ "--connect", "127.0.0.1:{PORT}", "--rate", kRate, "--count", "2000", "--id",
                               "18FF0102", "--extended", "--stats", "0", "--timeout", "60" },
        server.serverPort()));
    EXPECT_TRUE(sim.Started());
    if (!WaitFor([&] { return server.hasPendingConnections(); }, kSimWaitMs))
        return {};
    std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());

    const std::string path
        = (folder + QStringLiteral("/sim") + QString::fromUtf8(FormatInfo(format).extension)).toStdString();
    CaptureSession session;
    EXPECT_TRUE(session.Start({ path, format, "brelvo0", 0 })) << session.LastError();
    LinkClock clock;
    RecordAssembler assembler;
    std::vector<TimedFrame> batch;
    int captured = 0;
    auto read = [&] {
        const QByteArray bytes = socket->readAll();
        const int64_t now = clock.NowUs(); // one time per read, taken before decoding
        batch.clear();
        assembler.Feed(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
            [&](const uint8_t* records, size_t length) {
                for (size_t at = 0; at < length; at += kRecordSize)
                    batch.push_back(TimedFrame { DecodeRecord(records + at), now });
            });
        session.Append(batch, clock.WallStartUs());
        captured += int(batch.size());
    };
    QObject::connect(socket.get(), &QTcpSocket::readyRead, read);
    read();
    EXPECT_TRUE(WaitFor([&] { return captured >= kFrames; }, kSimWaitMs)) << captured;
    session.Stop();
    EXPECT_EQ(session.Stats().framesWritten, uint64_t(kFrames));
    return path;
}

class ReplayIntoSim : public ::testing::TestWithParam<CaptureFormat> { };

TEST_P(ReplayIntoSim, ArrivesCompleteInOrderAtItsSpacing)
{
    QTemporaryDir dir;
    const std::string path = CaptureFromSimulator(GetParam(), dir.path());
    ASSERT_FALSE(path.empty());
    const CaptureReadResult trace = ReadCaptureFile(path);
    ASSERT_TRUE(trace.ok()) << trace.error;
    ASSERT_EQ(trace.frames.size(), size_t(kFrames));

    SimProcess peer(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--verify", "--expect", "2000",
        "--stats", "0", "--timeout", "90" }));
    const auto port = peer.WaitForPort();
    ASSERT_TRUE(port) << peer.Transcript();
    CConnection conn;
    conn.SetName("Replay.show");
    conn.Initialise(QStringLiteral("1"), QString());
    CommuCtrlData& c = conn.m_SaveData.m_CommuCtrlData;
    c.NetWorkMode = kTcpClient;
    c.RemoteIp[0] = 127;
    c.RemoteIp[3] = 1;
    c.RemotePort = *port;
    c.AutoConnect = 0;
    conn.StartLink();
    ASSERT_TRUE(WaitFor([&] { return conn.LinkUp() != 0; }, kSimWaitMs));

    ReplaySchedule schedule(trace, ReplayOptions {});
    std::vector<int64_t> due;
    for (size_t i = 0; i < schedule.FramesPerPass(); ++i)
        due.push_back(schedule.OffsetUs(i));
    ReplayPlayer player;
    QSignalSpy finished(&player, &ReplayPlayer::finished);
    QElapsedTimer clock;
    std::vector<int64_t> sentAt;
    clock.start();
    player.Start(std::move(schedule), [&](const std::vector<CanFrame>& frames) {
        const int64_t now = clock.nsecsElapsed() / 1000;
        sentAt.insert(sentAt.end(), frames.size(), now);
        return conn.SendFrames(frames);
    });
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, kSimWaitMs));
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    EXPECT_EQ(conn.SendCount(), kFrames);

    ASSERT_TRUE(peer.WaitForExit()) << peer.Transcript();
    auto summary = peer.Summary();
    EXPECT_EQ(summary["received"], uint64_t(kFrames)) << peer.Transcript();
    EXPECT_EQ(summary["lost"], 0u);
    EXPECT_EQ(summary["reordered"], 0u);
    EXPECT_EQ(summary["duplicated"], 0u);
    EXPECT_EQ(summary["corrupt"], 0u);
    conn.StopLink();

    // Spacing: for each gap between frames recorded apart, how far the replay's gap was from the
    // recorded one (divided by the speed, here 1).
    std::vector<int64_t> errors;
    for (size_t i = 1; i < sentAt.size(); ++i) {
        if (due[i] != due[i - 1])
            errors.push_back(std::abs((sentAt[i] - sentAt[i - 1]) - (due[i] - due[i - 1])));
    }
    ASSERT_FALSE(errors.empty());
    std::sort(errors.begin(), errors.end());
    const int64_t median = errors[errors.size() / 2];
    const int64_t p99 = errors[errors.size() * 99 / 100];
    std::printf("replay %s at 1x: %zu gaps, spacing error median %lld us, p99 %lld us, worst %lld us\n",
        FormatInfo(GetParam()).key, errors.size(), static_cast<long long>(median),
        static_cast<long long>(p99), static_cast<long long>(errors.back()));
    RecordProperty("spacing_error_median_us", int(median));
    RecordProperty("spacing_error_p99_us", int(p99));
}

INSTANTIATE_TEST_SUITE_P(Formats, ReplayIntoSim,
    ::testing::Values(CaptureFormat::CandumpLog, CaptureFormat::VectorAsc),
    [](const ::testing::TestParamInfo<CaptureFormat>& info) {
        return std::string(FormatInfo(info.param).key);
    });

} // namespace
