// The log folder's disk fills up, or the folder turns read-only, while a busy link logs: nothing
// crashes, lines wait in the queue up to its bound, and logging goes on once the disk takes
// writes again. The folder is a small tmpfs or a read-only bind mount the test makes (root only;
// skipped elsewhere).
#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

#include "FaultSupport.h"
#include "channel/CanCodec.h"
#include "log/CLoggerEntity.h"

namespace {

// Frames received as the link would decode them: n records in one read.
void Receive(CConnection& conn, int n)
{
    std::vector<uint8_t> bytes(size_t(n) * 13);
    for (int i = 0; i < n; ++i) {
        uint8_t* r = bytes.data() + size_t(i) * 13;
        r[0] = 8;
        r[4] = 0x21;
        r[5] = uint8_t(i);
    }
    conn.DecodeReceived(bytes.data(), int(bytes.size()));
}

bool Mount(const QStringList& args)
{
    QString out;
    const bool ok = RunCommand(QStringList { QStringLiteral("mount") } + args, &out);
    if (!ok)
        std::fprintf(stderr, "mount %s: %s\n", qPrintable(args.join(QLatin1Char(' '))), qPrintable(out));
    return ok;
}

// Every line of every log file is whole: a failed write leaves no piece of a line behind.
bool AllLinesWhole(const QString& folder)
{
    const QDir root(folder);
    for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dayDir(root.filePath(day));
        for (const QString& name : dayDir.entryList({ QStringLiteral("*.txt") }, QDir::Files)) {
            QFile f(dayDir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = f.readAll();
            if (!text.isEmpty() && !text.endsWith("\r\n"))
                return false;
        }
    }
    return true;
}

class LogDiskFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small or read-only folder needs root";
        ASSERT_TRUE(temp.isValid());
        folder = temp.filePath(QStringLiteral("logs"));
        ASSERT_TRUE(QDir().mkpath(folder));
        conn.SetName("Disk.show");
        conn.SetHexSend(true); // data as hex digits: a data byte 0A is not a line end
        conn.Initialise(QStringLiteral("1"), QString());
    }
    void TearDown() override
    {
        conn.StopLogging();
        if (mounted)
            RunCommand({ QStringLiteral("umount"), QStringLiteral("-l"), folder });
    }
    CLoggerEntity& Logger() { return *static_cast<CLoggerEntity*>(conn.Logger()); }
    bool WaitQueueEmpty()
    {
        return WaitFor([&] { return Logger().QueuedCount() == 0; }, kFaultWaitMs);
    }

    QTemporaryDir temp;
    QString folder;
    CConnection conn;
    bool mounted = false;
};

TEST_F(LogDiskFault, FullDiskKeepsLinesQueuedUntilSpaceReturns)
{
    if (!Mount({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
            QStringLiteral("size=1m"), QStringLiteral("tmpfs"), folder }))
        GTEST_SKIP() << "cannot mount a tmpfs here";
    mounted = true;
    // Another file takes every free byte: blocks first, then single bytes to the last one.
    const QString filler = folder + QStringLiteral("/filler");
    {
        const int fd = ::open(filler.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(4096, 'x');
        for (int i = 0; i < 4096 && ::write(fd, block.data(), block.size()) > 0; ++i) { }
        for (int i = 0; i < 8192 && ::write(fd, block.data(), 1) == 1; ++i) { }
        ::close(fd);
    }
    Logger().SetPassInterval(std::chrono::milliseconds(100));
    conn.StartLogging(folder.toStdString());

    constexpr int kWhileFull = 3000;
    Receive(conn, kWhileFull);
    // Passes come every 100 ms and fail: nothing reaches the file, not even a piece of a line.
    EXPECT_FALSE(WaitFor([&] { return LogLines(folder) > 0 || !AllLinesWhole(folder); }, 2000));
    EXPECT_LE(Logger().QueuedCount(), CLoggerEntity::kMaxQueuedItems);

    ASSERT_TRUE(QFile::remove(filler));
    ASSERT_TRUE(WaitQueueEmpty()) << Logger().QueuedCount();
    constexpr int kAfter = 500;
    Receive(conn, kAfter);
    conn.StopLogging();
    EXPECT_TRUE(AllLinesWhole(folder));
    // Every line waited for the space: none was lost.
    EXPECT_EQ(LogLines(folder), kWhileFull + kAfter);
}

TEST_F(LogDiskFault, ReadOnlyFolderQueuesUpToTheBoundAndResumes)
{
    if (!Mount({ QStringLiteral("--bind"), folder, folder }))
        GTEST_SKIP() << "cannot bind-mount here";
    mounted = true;
    ASSERT_TRUE(Mount({ QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder }));
    conn.StartLogging(folder.toStdString());

    Receive(conn, 3000);
    EXPECT_EQ(Logger().QueuedCount(), 3000u);
    Receive(conn, 3000); // beyond the bound: the newest are dropped
    EXPECT_EQ(Logger().QueuedCount(), CLoggerEntity::kMaxQueuedItems);
    EXPECT_EQ(conn.RecvCount(), 6000); // the link itself counts everything

    ASSERT_TRUE(Mount({ QStringLiteral("-o"), QStringLiteral("remount,bind,rw"), folder }));
    ASSERT_TRUE(WaitQueueEmpty()) << Logger().QueuedCount();
    Receive(conn, 500);
    conn.StopLogging();
    EXPECT_TRUE(AllLinesWhole(folder));
    EXPECT_EQ(LogLines(folder), qint64(CLoggerEntity::kMaxQueuedItems) + 500);
}

} // namespace
