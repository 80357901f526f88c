// The capture worker: every frame handed in reaches the file in order, files roll over at the set
// size and each part is readable by itself, a file that cannot be written stops the capture with a
// message and leaves only whole frames behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <unistd.h>

#include "CaptureTestSupport.h"
#include "WaitFor.h"
#include "capture/CaptureNames.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureSession.h"

namespace {

// n frames of every kind, 50 µs apart.
std::vector<CapturedFrame> Stream(size_t n)
{
    // The eight sample kinds repeat in turn, so a stream mixes standard, extended, remote and
    // empty frames, and any run of eight neighbours holds each kind once.
    const auto kinds = SampleFrames();
    std::vector<CapturedFrame> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        CapturedFrame c = kinds[i % kinds.size()];
        // The sample's own time is replaced, which keeps the stream strictly rising: frame 17530
        // ends in .999956 and frame 17531 in .000006 of the next second, so longer streams also
        // cross a second boundary.
        c.timeUs = kBaseUs + int64_t(i) * 50;
        // Remote frames carry no data and an empty data frame has no byte to change, so both keep
        // the sample as it is. The value wraps after 255, and frames 256 apart are then told apart
        // by their times alone.
        if (!c.frame.bRemote && c.frame.nLen > 0)
            c.frame.byData[0] = uint8_t(i); // every frame differs from its neighbours
        out.push_back(c);
    }
    return out;
}

// Hands the frames over in order, batch by batch, and the last call takes only what is left: 50000
// frames in batches of 97 make 515 full calls and one of 45. A batch of 0 would never advance.
void AppendInBatches(CaptureSession& session, const std::vector<CapturedFrame>& frames, size_t batch)
{
    for (size_t at = 0; at < frames.size(); at += batch)
        session.Append(frames.data() + at, std::min(batch, frames.size() - at));
}

// Every frame of every file, in file order.
std::vector<CapturedFrame> ReadParts(const std::vector<std::string>& files, CaptureFormat format)
{
    // The parts are joined in the order of the list, so comparing the result with the stream also
    // proves that no frame was lost, doubled or moved where one file ends and the next begins.
    std::vector<CapturedFrame> all;
    for (const std::string& file : files) {
        const CaptureReadResult read = ReadCaptureFile(file, format);
        // These checks do not end the function, because a fatal gtest assertion can only return
        // from a void function. After a failure the remaining files are still read and the final
        // comparison shows what is missing.
        EXPECT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.skipped, 0u) << file;
        all.insert(all.end(), read.frames.begin(), read.frames.end());
    }
    return all;
}

// Runs each test below once per capture format, with GetParam() giving the format. gtest builds a
// new fixture for every test, so each run writes into a temporary folder of its own.
class CaptureSessionFormats : public ::testing::TestWithParam<CaptureFormat> {
protected:
    std::string PathOf(const char* name) const
    {
        return dir.filePath(QString::fromUtf8(name) + QString::fromUtf8(FormatInfo(GetParam()).extension))
            .toStdString();
    }
    // Outlives the session, which is a local of the test body, so the folder is removed only after
    // the session is gone.
    QTemporaryDir dir;
};

TEST_P(CaptureSessionFormats, EveryFrameReachesTheFileInOrder)
{
    CaptureSession session;
    ASSERT_TRUE(session.Start({ PathOf("trace"), GetParam(), "brelvo0", kDefaultRollOverBytes }))
        << session.LastError();
    const auto frames = Stream(50000);
    AppendInBatches(session, frames, 97);
    // Stop() has to come before the counters and files are looked at: the frames are written by a
    // worker, and the checks below count on everything queued having reached the file by the time
    // this returns.
    session.Stop();
    EXPECT_TRUE(session.LastError().empty()) << session.LastError();
    const CaptureStats stats = session.Stats();
    EXPECT_EQ(stats.framesWritten, frames.size());
    EXPECT_EQ(stats.framesDropped, 0u);
    EXPECT_EQ(stats.files, 1);
    // Direction is compared only where the format stores it. Elsewhere sent frames come back as
    // received ones, and comparing it would fail for every sent frame.
    const bool direction = FormatInfo(GetParam()).keepsDirection;
    EXPECT_EQ(Describe(ReadParts(session.Files(), GetParam()), direction), Describe(frames, direction));
}

TEST_P(CaptureSessionFormats, RollsOverAtTheSizeAndEachPartIsReadable)
{
    // Small enough to force several parts in every format. A pcap packet here takes 32 bytes, so
    // 65536 bytes hold the 24-byte header and 2047 packets, and 20000 frames need ten files.
    constexpr uint64_t kLimit = 64 * 1024;
    CaptureSession session;
    ASSERT_TRUE(session.Start({ PathOf("trace"), GetParam(), "brelvo0", kLimit }));
    const auto frames = Stream(20000);
    AppendInBatches(session, frames, 1000);
    session.Stop();
    const std::vector<std::string> files = session.Files();
    // At least three parts means there is a first, a middle and a last one. It is an ASSERT
    // because the checks below would prove little about rolling over with fewer files.
    ASSERT_GE(files.size(), 3u);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        // Part numbers start at 1 and the first part keeps the plain name, so index 0 is the path
        // given to Start() and index 1 has _002 before the extension.
        EXPECT_EQ(files[i], RolledFilePath(PathOf("trace"), int(i) + 1));
        const uint64_t size = QFileInfo(QString::fromStdString(files[i])).size();
        // A file ends before the frame that would take it past the size; only a trailer may follow.
        EXPECT_LE(size, kLimit + 32);
        // A part that has a successor must be nearly full, above 65280 bytes, or it was closed too
        // early. The last part holds whatever remained and can be of any size up to the limit.
        if (i + 1 < files.size()) {
            EXPECT_GT(size, kLimit - 256);
        }
    }
    const bool direction = FormatInfo(GetParam()).keepsDirection;
    EXPECT_EQ(Describe(ReadParts(files, GetParam()), direction), Describe(frames, direction));
}

TEST_P(CaptureSessionFormats, FrameWithoutRoomInTheFormatIsCountedNotChanged)
{
    // Every third frame a standard one with identifier 00001230, as the send fields make of "123".
    auto frames = Stream(3000);
    // Indexes 0, 3, 6 and so on make 1000 of the 3000 frames. As 3 and 8 share no factor, every
    // sample kind gets the wide identifier in turn, remote and empty frames included.
    for (size_t i = 0; i < frames.size(); i += 3) {
        frames[i].frame.bExtended = 0;
        SetIdentifier(frames[i].frame, 0x1230);
    }
    CaptureSession session;
    ASSERT_TRUE(session.Start({ PathOf("wide"), GetParam(), "brelvo0", 0 })) << session.LastError();
    AppendInBatches(session, frames, 100);
    session.Stop();
    // The two CSV formats write the identifier as a plain number and keep all 3000 frames. The
    // others have eleven bits for a standard identifier, which 0x1230 exceeds, so they keep 2000
    // and count 1000.
    const bool wide = GetParam() == CaptureFormat::Csv || GetParam() == CaptureFormat::PythonCanCsv;
    std::vector<CapturedFrame> kept;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (wide || i % 3 != 0)
            kept.push_back(frames[i]);
    }
    const CaptureStats stats = session.Stats();
    EXPECT_EQ(stats.framesWritten, kept.size());
    EXPECT_EQ(stats.framesOutOfRange, frames.size() - kept.size());
    const bool direction = FormatInfo(GetParam()).keepsDirection;
    EXPECT_EQ(Describe(ReadParts(session.Files(), GetParam()), direction), Describe(kept, direction));
}

// The generator turns the format's key into the test name. FormatName() replaces each '-' by '_'
// because gtest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Formats, CaptureSessionFormats, ::testing::ValuesIn(kAllCaptureFormats),
    [](const ::testing::TestParamInfo<CaptureFormat>& info) { return FormatName(info.param); });

TEST(CaptureSession, FramesTimedByTheLinkClockGetWallClockTimes)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("t.log")).toStdString();
    CaptureSession session;
    ASSERT_TRUE(session.Start({ path, CaptureFormat::CandumpLog, "w", 0 }));
    // These times count from the link's own zero, not from 1970. The second argument of Append()
    // is the wall-clock time of that zero, so 1500000 becomes 1700000001.623456 in the file.
    std::vector<TimedFrame> timed(2);
    timed[0].frame = SampleFrames()[0].frame;
    timed[0].timeUs = 0;
    timed[1].frame = SampleFrames()[1].frame;
    timed[1].timeUs = 1500000;
    session.Append(timed, kBaseUs);
    session.Stop();
    const CaptureReadResult read = ReadCaptureFile(path);
    // Fatal, since the two lines after it index the frames.
    ASSERT_EQ(read.frames.size(), 2u);
    EXPECT_EQ(read.frames[0].timeUs, kBaseUs);
    EXPECT_EQ(read.frames[1].timeUs, kBaseUs + 1500000);
}

TEST(CaptureSession, FileThatCannotBeCreatedFailsTheStart)
{
    // The folder "missing" is never made, so the file cannot be opened. Start() itself has to
    // report this, and the message must name the path.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("missing/t.log")).toStdString();
    CaptureSession session;
    EXPECT_FALSE(session.Start({ path, CaptureFormat::CandumpLog, "w", 0 }));
    EXPECT_FALSE(session.IsRunning());
    EXPECT_NE(session.LastError().find(path), std::string::npos) << session.LastError();
}

TEST(CaptureSession, FullDiskStopsTheCaptureWithAMessage)
{
    // /dev/full takes the open and refuses every write as a full disk does.
    CaptureSession session;
    // The spy is connected before Start(), so a failure reported at any later moment is recorded.
    QSignalSpy failed(&session, &CaptureSession::failed);
    ASSERT_TRUE(session.Start({ "/dev/full", CaptureFormat::CandumpLog, "w", 0 }));
    const auto frames = Stream(CaptureSession::kWakeFrames);
    session.Append(frames.data(), frames.size());
    // The write fails after Append() has handed the frames over, so the test waits up to ten
    // seconds for the signal instead of checking at once.
    ASSERT_TRUE(WaitFor([&] { return failed.count() == 1; }, 10000));
    EXPECT_FALSE(session.IsRunning());
    // The first argument of the first signal is the message shown to the user, and it must say
    // that the disk is full.
    EXPECT_NE(failed.at(0).at(0).toString().indexOf(QStringLiteral("磁盘已满")), -1);
    session.Append(frames.data(), frames.size()); // ignored once stopped
    session.Stop();
    EXPECT_EQ(session.Stats().framesWritten, 0u);
    // Neither the ignored Append() nor Stop() may replace the first error, so LastError() still
    // holds the text the signal carried.
    EXPECT_EQ(QString::fromStdString(session.LastError()), failed.at(0).at(0).toString());
}

TEST(CaptureSession, QueueBoundDropsAndCountsWhatDoesNotFit)
{
    QTemporaryDir dir;
    CaptureSession session;
    ASSERT_TRUE(session.Start(
        { dir.filePath(QStringLiteral("t.log")).toStdString(), CaptureFormat::CandumpLog, "w", 0 }));
    // One hand-over larger than the queue: the worker cannot take frames out meanwhile.
    const auto frames = Stream(CaptureSession::kMaxQueuedFrames + 10);
    session.Append(frames.data(), frames.size());
    session.Stop();
    const CaptureStats stats = session.Stats();
    // Even an empty queue has no room for the last ten frames. The sum below then makes sure each
    // frame is counted exactly once, either as written or as dropped.
    EXPECT_GE(stats.framesDropped, 10u);
    EXPECT_EQ(stats.framesWritten + stats.framesDropped, frames.size());
    EXPECT_EQ(ReadCaptureFile(session.Files().front()).frames.size(), stats.framesWritten);
}

// A small tmpfs fills up while a capture writes: everything in the file stays readable, and the
// frames it holds are the first ones handed in. Mounting needs root; skipped elsewhere.
class CaptureDiskFull : public ::testing::TestWithParam<CaptureFormat> {
protected:
    void SetUp() override
    {
        // GTEST_SKIP() in SetUp() returns from it and keeps the test body from running, but
        // TearDown() is still called.
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("small"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=48k"),
                QStringLiteral("tmpfs"), folder });
        // waitForFinished() also returns false when the mount program could not be started, so a
        // system without it skips the test too.
        if (!mount.waitForFinished(30000) || mount.exitCode() != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.readAllStandardError().toStdString();
        mounted = true;
    }
    void TearDown() override
    {
        // Set only after a successful mount, so a skipped test does not unmount a folder that
        // never was one. The lazy unmount (-l) detaches the file system even if something still
        // uses it, and it has to happen before the temporary folder is deleted.
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), folder });
    }
    QTemporaryDir dir;
    QString folder;
    bool mounted = false;
};

TEST_P(CaptureDiskFull, WhatWasWrittenStaysReadableToTheLastWholeFrame)
{
    const std::string path
        = (folder + QStringLiteral("/t") + QString::fromUtf8(FormatInfo(GetParam()).extension)).toStdString();
    CaptureSession session;
    QSignalSpy failed(&session, &CaptureSession::failed);
    ASSERT_TRUE(session.Start({ path, GetParam(), "brelvo0", 0 }));
    const auto frames = Stream(5000); // well over 48 KiB in every format
    AppendInBatches(session, frames, 100);
    ASSERT_TRUE(WaitFor([&] { return failed.count() == 1; }, 10000));
    session.Stop();
    const CaptureReadResult read = ReadCaptureFile(path, GetParam());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.skipped, 0u) << IssueText(read, read.issues.front());
    // Keeps the test from passing on an almost empty file, where the comparison of the first
    // frames would hold without proving anything.
    EXPECT_GT(read.frames.size(), 100u);
    // A frame cut off by the full disk must be neither in the file nor in the count. The file's
    // frames are then compared with the same number of frames from the start of the stream, so a
    // gap before the failure shows up as well.
    EXPECT_EQ(read.frames.size(), session.Stats().framesWritten);
    const bool direction = FormatInfo(GetParam()).keepsDirection;
    const std::vector<CapturedFrame> head(
        frames.begin(), frames.begin() + std::ptrdiff_t(read.frames.size()));
    EXPECT_EQ(Describe(read.frames, direction), Describe(head, direction));
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureDiskFull, ::testing::ValuesIn(kAllCaptureFormats),
    [](const ::testing::TestParamInfo<CaptureFormat>& info) { return FormatName(info.param); });

} // namespace
