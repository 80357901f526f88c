// A capture file is read only when it is a regular file: a FIFO or a device chosen by mistake is
// refused at once with a reason, never waited on.
#include <gtest/gtest.h>

#include <QFile>

#include "CaptureTestSupport.h"
#include "FifoWatch.h"
#include "capture/CaptureReader.h"

namespace {

// Runs ReadCaptureFile on one path in a temporary directory, once for each sort of thing that path
// can lead to. The test body first creates that thing, or nothing, and then reads. The regular and
// the missing file check their own outcome and return from inside the switch, while the FIFO and
// device cases break out of it and share the refusal checks at the end.
enum class Kind { Regular, Fifo, LinkToFifo, LinkToDevice, Missing };

const char* Name(Kind k)
{
    switch (k) {
    case Kind::Regular:
        return "RegularFile";
    case Kind::Fifo:
        return "Fifo";
    case Kind::LinkToFifo:
        return "LinkToFifo";
    case Kind::LinkToDevice:
        return "LinkToDevice";
    case Kind::Missing:
        return "Missing";
    }
    // The switch has no default, so compilers can warn about a kind without a name.
    return "?";
}

void PrintTo(Kind k, std::ostream* os)
{
    *os << Name(k);
}

class CaptureFileKinds : public ::testing::TestWithParam<Kind> {
protected:
    // Made anew for each case and removed with it, along with the FIFO and links inside.
    QTemporaryDir dir;
};

TEST_P(CaptureFileKinds, OnlyARegularFileIsRead)
{
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("trace.log"));
    const std::string line = "(1700000000.000000) can0 123#11\n";
    CaptureReadResult read;
    switch (GetParam()) {
    case Kind::Regular:
        WriteAll(path.toStdString(), line);
        read = ReadCaptureFile(path.toStdString());
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.frames.size(), 1u);
        return;
    case Kind::Fifo:
    case Kind::LinkToFifo: {
        // For the link case the FIFO gets another name, because the link itself must sit at the
        // path being read.
        const QString fifo = GetParam() == Kind::Fifo ? path : dir.filePath(QStringLiteral("pipe"));
        FifoWatch watch(fifo);
        ASSERT_TRUE(watch.Made());
        if (GetParam() == Kind::LinkToFifo) {
            ASSERT_TRUE(QFile::link(fifo, path));
        }
        read = ReadCaptureFile(path.toStdString());
        EXPECT_FALSE(watch.HadToRelease()) << "the reader waited for a writer on the FIFO";
        break;
    }
    case Kind::LinkToDevice:
        // /dev/zero never reaches an end, so reading it to the end would not return.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        read = ReadCaptureFile(path.toStdString());
        break;
    case Kind::Missing:
        read = ReadCaptureFile(path.toStdString());
        EXPECT_FALSE(read.ok());
        // The reason must name the path that could not be read.
        EXPECT_NE(read.error.find(path.toStdString()), std::string::npos) << read.error;
        return;
    }
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.error.find("不是普通文件"), std::string::npos) << read.error;
    EXPECT_TRUE(read.frames.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CaptureFileKinds,
    ::testing::Values(Kind::Regular, Kind::Fifo, Kind::LinkToFifo, Kind::LinkToDevice, Kind::Missing),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::string(Name(info.param)); });

} // namespace
