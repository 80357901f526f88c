// The tools engineers analyse traces with read Brelvo's files and give back exactly the frames
// written: can-utils' log2asc and asc2log, python-can's can.LogReader, tshark. Brelvo's readers
// read what those tools write. Each test skips with a message when its tool is not installed
// (scripts/install-deps.sh installs them).
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "CaptureTestSupport.h"
#include "ToolProcess.h"
#include "capture/CaptureExport.h"
#include "capture/CaptureReader.h"

namespace {

// Splits at each newline without making an empty last line from a closing one: "a\nb\n" gives "a"
// and "b". Blank lines in between stay, and spaces are not trimmed, so a line that ends in a space
// has to match with it.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        // Without a closing newline, end is npos and the count becomes huge; substr clips it to
        // the rest of the text.
        out.push_back(text.substr(pos, end - pos));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// Times relative to the first frame, for tools that only keep the spacing.
std::vector<CapturedFrame> Relative(std::vector<CapturedFrame> frames)
{
    // The list is a copy, so the caller's frames keep their absolute times. The check for an empty
    // list has to come first, since front() needs at least one element.
    const int64_t first = frames.empty() ? 0 : frames.front().timeUs;
    for (CapturedFrame& c : frames)
        c.timeUs -= first;
    return frames;
}

// Gives each test a temporary directory of its own, so fixed names such as "ours.log" in different
// tests don't collide. Tests write there, run a tool on the file and compare what comes back with
// the frames they started from.
class RealTools : public ::testing::Test {
protected:
    // A fatal failure here makes gtest leave out the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Exports the frames into the test's directory and returns the path. A failed export marks the
    // test failed but does not end it, because gtest's ASSERT macros need a function that returns
    // void. The interface name "brelvo0" is fixed here, and the log2asc tests have to pass the
    // same name on their command line.
    std::string Write(CaptureFormat format, const std::vector<CapturedFrame>& frames, const char* name)
    {
        const std::string path = dir.filePath(QString::fromUtf8(name)).toStdString();
        EXPECT_EQ(ExportCapture(path, format, frames, "brelvo0").error, "");
        return path;
    }

    // The tool's path, or empty after marking the test skipped.
    static QString Tool(const char* name, const char* package)
    {
        // Looks through the PATH of the test process and gives an empty string when nothing is
        // found.
        const QString path = QStandardPaths::findExecutable(QString::fromUtf8(name));
        if (path.isEmpty())
            std::fprintf(stderr, "%s not found: install %s (scripts/install-deps.sh)\n", name, package);
        return path;
    }

    // Deletes the directory and what the test wrote in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------------------------
// can-utils

TEST_F(RealTools, Log2AscReadsOurCandumpLog)
{
    const QString log2asc = Tool("log2asc", "can-utils");
    // GTEST_SKIP returns from the function it stands in, so it has to be in the test body; inside
    // Tool it could not end the test.
    if (log2asc.isEmpty())
        GTEST_SKIP() << "log2asc not installed";
    const auto frames = SampleFrames();
    const std::string log = Write(CaptureFormat::CandumpLog, frames, "ours.log");
    // log2asc converts only the interfaces named after the options and numbers the channels in
    // that order. With a name other than the one in the log, it would write no frames.
    const ToolRun run
        = RunTool(log2asc, { QStringLiteral("-I"), QString::fromStdString(log), QStringLiteral("brelvo0") });
    // Both are asked for: a tool that never finished has no exit code worth reading. The tool's
    // own error text goes into the failure message.
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    // log2asc keeps the spacing from the first frame and the direction; its output is ASC as
    // Brelvo's reader takes it.
    const CaptureReadResult asc = ReadCapture(run.out, CaptureFormat::VectorAsc);
    // The count of skipped lines is checked apart from the frames, so that a line the reader could
    // not take shows up as such and not just as a difference between two lists.
    EXPECT_EQ(asc.skipped, 0u) << run.out;
    EXPECT_EQ(Describe(Relative(asc.frames), true), Describe(Relative(frames), true)) << run.out;
}

// The opposite direction to the log2asc test: Brelvo writes ASC, the tool turns it into a candump
// log, and Brelvo's candump reader takes that. A fault in either the ASC writer or the candump
// reader therefore fails here.
TEST_F(RealTools, Asc2LogReadsOurAsc)
{
    const QString asc2log = Tool("asc2log", "can-utils");
    if (asc2log.isEmpty())
        GTEST_SKIP() << "asc2log not installed";
    const auto frames = SampleFrames();
    const std::string asc = Write(CaptureFormat::VectorAsc, frames, "ours.asc");
    const ToolRun run = RunTool(asc2log, { QStringLiteral("-I"), QString::fromStdString(asc) });
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    // asc2log takes the date only in an en_US or de_DE locale, else the time of the run, so the
    // spacing is compared; it names channel 1 "can0".
    const CaptureReadResult log = ReadCapture(run.out, CaptureFormat::CandumpLog);
    EXPECT_EQ(log.skipped, 0u) << run.out;
    // The second argument brings each frame's direction into the comparison, so Rx and Tx have to
    // survive the conversion too.
    EXPECT_EQ(Describe(Relative(log.frames), true), Describe(Relative(frames), true)) << run.out;
    EXPECT_EQ(log.interfaces, std::vector<std::string> { "can0" });
}

// The same frames and the same expectation as without -f; only the line form between the two
// programs changes, so the ASC reader has to give classic frames from CANFD lines as well.
TEST_F(RealTools, Log2AscCanFdLinesAreReadAsTheirClassicFrames)
{
    const QString log2asc = Tool("log2asc", "can-utils");
    if (log2asc.isEmpty())
        GTEST_SKIP() << "log2asc not installed";
    const auto frames = SampleFrames();
    const std::string log = Write(CaptureFormat::CandumpLog, frames, "ours.log");
    // -f writes every frame as a CANFD line, as CAN FD channels log classic frames.
    const ToolRun run = RunTool(log2asc,
        { QStringLiteral("-f"), QStringLiteral("-I"), QString::fromStdString(log),
            QStringLiteral("brelvo0") });
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    // Shows that the tool really wrote CANFD lines. With ordinary lines the comparison below could
    // pass without testing anything new.
    ASSERT_NE(run.out.find(" CANFD "), std::string::npos) << run.out;
    const CaptureReadResult asc = ReadCapture(run.out, CaptureFormat::VectorAsc);
    EXPECT_EQ(asc.skipped, 0u) << run.out;
    EXPECT_EQ(Describe(Relative(asc.frames), true), Describe(Relative(frames), true)) << run.out;
}

// ASC that asc2log reads to the same frames, spaced the same, as Brelvo's reader.
struct Asc2LogCase {
    // Ends up in the test's name through the lambda at the end of the instantiation, so it has to
    // be unique and made of letters, digits and underscores.
    const char* name;
    // A whole ASC file, header lines included, since the header's "timestamps" word decides how
    // the time on each line is counted.
    const char* text;
};

// gtest finds this through the type's namespace and prints the case's name in messages instead of
// the struct's raw bytes.
void PrintTo(const Asc2LogCase& c, std::ostream* os)
{
    *os << c.name;
}

// RealTools already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class Asc2LogAgrees : public RealTools, public ::testing::WithParamInterface<Asc2LogCase> { };

// Reads one text along two paths: through asc2log and Brelvo's candump reader, and straight
// through Brelvo's ASC reader. There is no list of expected frames; the tool's reading is the
// reference.
TEST_P(Asc2LogAgrees, OnFramesAndTimes)
{
    const QString asc2log = Tool("asc2log", "can-utils");
    if (asc2log.isEmpty())
        GTEST_SKIP() << "asc2log not installed";
    const std::string path = dir.filePath(QStringLiteral("theirs.asc")).toStdString();
    WriteAll(path, GetParam().text);
    const ToolRun run = RunTool(asc2log, { QStringLiteral("-I"), QString::fromStdString(path) });
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    // asc2log writes error frames as lines the candump reader skips.
    const CaptureReadResult theirs = ReadCapture(run.out, CaptureFormat::CandumpLog);
    const CaptureReadResult ours = ReadCapture(GetParam().text, CaptureFormat::VectorAsc);
    // Two empty lists would also be equal, so a minimum of frames is asked for before they are
    // compared. The cases hold five and eight frame lines besides the error frames and events.
    ASSERT_GE(ours.frames.size(), 3u);
    EXPECT_EQ(Describe(Relative(ours.frames), true), Describe(Relative(theirs.frames), true)) << run.out;
}

// With relative times, a line's time adds to what went before, so error frames and events matter
// even though they give no frame. In the first case, 124 comes 0.5 s after 123 if the error
// frame's 0.2 s counts, and 0.3 s if it does not; the spacing shows whether both readers agree.
// The second case has absolute times, extended identifiers ending in x, names after the
// identifier, a second channel and a length code of c with 8 data bytes.
INSTANTIATE_TEST_SUITE_P(Cases, Asc2LogAgrees,
    ::testing::Values(Asc2LogCase { "RelativeTimesWithErrorFramesAndEvents",
                          "date Tue Nov 14 10:13:20.123 pm 2023\n"
                          "base hex  timestamps relative\n"
                          "Begin Triggerblock Tue Nov 14 10:13:20.123 pm 2023\n"
                          "   0.100000 1  123             Rx   d 1 11\n"
                          "   0.200000 1  ErrorFrame\n"
                          "   0.300000 1  124             Rx   d 1 22\n"
                          "   0.010000 Start of measurement\n"
                          "   0.400000 1  125             Rx   d 1 33\n"
                          "   0.000010 1  Statistic: D 0 R 0 XD 0 XR 0 E 0 O 0 B 0.00%\n"
                          "   0.100000 1  126             Tx   d 0\n"
                          "   0.250000 1  ErrorFrame\n"
                          "   0.000001 1  127             Rx   r 2\n"
                          "End TriggerBlock\n" },
        Asc2LogCase { "CanFdLinesOfClassicAndFdFrames",
            "date Tue Nov 14 10:13:20.123 pm 2023\n"
            "base hex  timestamps absolute\n"
            "   0.000000 CANFD   1 Rx        123                                   0 0 2  2 11 22   130000  "
            "130        0 0 0 0 0 0\n"
            "   0.000250 CANFD   1 Rx   12345678x                                  0 0 0  0   130000  130  "
            "     10 0 0 0 0 0\n"
            "   0.001000 CANFD   1 Rx        7FF                                   0 0 3  0   130000  130  "
            "     10 0 0 0 0 0\n"
            "   0.010000 CANFD   1 Tx   18FF0102x                                  0 0 8  8 11 22 33 44 55 "
            "66 77 88   130000  130        0 0 0 0 0 0\n"
            "   0.020000 CANFD   1 Rx        321                                   1 0 2  2 AA BB   130000  "
            "130     3000 0 0 0 0 0\n"
            "   0.060000 CANFD   2 Rx        1A0  EngineData                       0 0 3  3 01 02 03   "
            "130000  130        0 0 0 0 0 0\n"
            "   0.070000 CANFD   1 Rx        1A1                                   0 0 c  8 01 02 03 04 05 "
            "06 07 08   130000  130        0 0 0 0 0 0\n"
            "   0.080000 CANFD   1 Tx   1FFFFFFFx  Diag                            0 0 5  0   130000  130  "
            "     10 0 0 0 0 0\n" }),
    [](const ::testing::TestParamInfo<Asc2LogCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// python-can (Debian's python3-can, so Debian's interpreter)

const QString kPython = QStringLiteral("/usr/bin/python3");

// Importing the module in a separate process is the test: Python exits with an error when it is
// missing. The same interpreter path is used for the scripts, so a python-can installed for some
// other Python does not count.
bool PythonCanAvailable()
{
    const ToolRun run = RunTool(kPython, { QStringLiteral("-c"), QStringLiteral("import can") });
    if (!run.finished || run.exitCode != 0) {
        std::fprintf(stderr, "python-can not found for /usr/bin/python3: install python3-can\n");
        return false;
    }
    return true;
}

// How the script below prints a message.
std::string PythonLine(const CapturedFrame& c, bool direction)
{
    // Large enough for the part before the data: with a 16-digit time, an 8-digit identifier and
    // single digits for the rest it takes 32 characters. The data bytes go through the same buffer
    // one at a time, which is fine because the text has been copied into line by then.
    char text[64];
    std::snprintf(text, sizeof text, "%lld %d %d %X %d ", static_cast<long long>(c.timeUs), c.frame.bExtended,
        c.frame.bRemote, IdentifierOf(c.frame), c.frame.nLen);
    // The text ends in a space even when no data follows. A frame with no data then reads "... 0
    // Tx" with two spaces, which the writing script needs to find its seven fields, and without a
    // direction the line ends in a space just as the reading script prints it.
    std::string line = text;
    // A remote frame shows its length but no bytes, as both scripts expect.
    for (int i = 0; i < c.frame.nLen && !c.frame.bRemote; ++i) {
        std::snprintf(text, sizeof text, "%02X", c.frame.byData[i]);
        line += text;
    }
    return line + (direction ? (c.frame.bSend ? " Tx" : " Rx") : "");
}

// With -c, sys.argv[0] is "-c", so the arguments start at 1. The ASC reader has to be told to give
// absolute times; the option is passed for that format only. The time is a float in seconds and
// may lie just under the microsecond meant, so it is rounded; cutting it off could give one less.
// The printed form has to stay the same as PythonLine's.
const char* kReadScript = R"(
import sys, can
path, kind, direction = sys.argv[1], sys.argv[2], sys.argv[3] == '1'
options = {'relative_timestamp': False} if kind == 'asc' else {}
for m in can.LogReader(path, **options):
    data = '' if m.is_remote_frame else bytes(m.data).hex().upper()
    line = '%d %d %d %X %d %s' % (round(m.timestamp * 1e6), m.is_extended_id, m.is_remote_frame,
                                 m.arbitration_id, m.dlc, data)
    print(line + ((' Rx' if m.is_rx else ' Tx') if direction else ''))
)";

// One format in a python-can test, used for both directions: files Brelvo writes and files
// python-can writes.
struct PythonCase {
    CaptureFormat format;
    // python-can chooses its reader or writer by the file's suffix, so the suffix has to fit the
    // format.
    const char* file;
    // Names the test; the reading script also gets it, to know when the ASC option applies.
    const char* kind;
};

void PrintTo(const PythonCase& c, std::ostream* os)
{
    *os << c.file;
}

class PythonCanReads : public RealTools, public ::testing::WithParamInterface<PythonCase> { };

// Expected and actual lines are both text in one form, so every field is compared exactly, the
// time to the microsecond.
TEST_P(PythonCanReads, OurFile)
{
    if (!PythonCanAvailable())
        GTEST_SKIP() << "python3-can not installed";
    const PythonCase& c = GetParam();
    const auto frames = SampleFrames();
    const std::string path = Write(c.format, frames, c.file);
    // Goes both to the script and to PythonLine. If only one of them got it, every line would
    // differ by its Rx or Tx.
    const bool direction = FormatInfo(c.format).keepsDirection;
    const ToolRun run = RunTool(kPython,
        { QStringLiteral("-c"), QString::fromUtf8(kReadScript), QString::fromStdString(path),
            QString::fromUtf8(c.kind), direction ? QStringLiteral("1") : QStringLiteral("0") });
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    std::vector<std::string> expected;
    for (const CapturedFrame& f : frames)
        expected.push_back(PythonLine(f, direction));
    EXPECT_EQ(Lines(run.out), expected);
}

// The third member names each test, such as Formats/PythonCanReads.OurFile/asc, and has to differ
// between the cases.
INSTANTIATE_TEST_SUITE_P(Formats, PythonCanReads,
    ::testing::Values(PythonCase { CaptureFormat::CandumpLog, "ours.log", "log" },
        PythonCase { CaptureFormat::VectorAsc, "ours.asc", "asc" },
        PythonCase { CaptureFormat::PythonCanCsv, "ours.csv", "csv" }),
    [](const ::testing::TestParamInfo<PythonCase>& info) { return std::string(info.param.kind); });

// 0x1230 does not fit the 11 bits of a standard identifier. Cutting it to 11 bits anywhere on the
// way would give 0x230, and the printed line would differ.
TEST_F(RealTools, PythonCanReadsAWideStandardIdentifierAsWeWroteIt)
{
    if (!PythonCanAvailable())
        GTEST_SKIP() << "python3-can not installed";
    // A standard frame sent with identifier 00001230 is written as it was on the link.
    const std::vector<CapturedFrame> frames = { MakeFrame(kBaseUs, 0x1230, false, false, false, { 0x5A }) };
    const std::string path = Write(CaptureFormat::PythonCanCsv, frames, "wide.csv");
    const ToolRun run = RunTool(kPython,
        { QStringLiteral("-c"), QString::fromUtf8(kReadScript), QString::fromStdString(path),
            QStringLiteral("csv"), QStringLiteral("0") });
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    EXPECT_EQ(Lines(run.out), std::vector<std::string> { PythonLine(frames[0], false) });
}

// Takes PythonLine's lines, with the direction, from standard input. split(' ') rather than
// split() keeps the empty data field of a frame with no bytes; otherwise the seven names could not
// be filled. Remote frames get a length but no data. stop() closes the file, so the lines are on
// disk before the process ends. The channel name is what the candump check in the test looks for.
const char* kWriteScript = R"(
import sys, can
path = sys.argv[1]
writer = can.Logger(path)
for line in sys.stdin.read().split('\n'):
    if not line:
        continue
    t, ext, rtr, ident, dlc, data, direction = line.split(' ')
    writer.on_message_received(can.Message(timestamp=int(t) / 1e6, is_extended_id=ext == '1',
        is_remote_frame=rtr == '1', arbitration_id=int(ident, 16), dlc=int(dlc),
        data=None if rtr == '1' else bytes.fromhex(data), is_rx=direction != 'Tx', channel='vcan3'))
writer.stop()
)";

class PythonCanWrites : public RealTools, public ::testing::WithParamInterface<PythonCase> { };

// python-can writes the sample frames and Brelvo reads them back. What can be expected depends on
// the format, hence the three branches: spacing only for ASC, no remote lengths for candump, and
// everything for CSV.
TEST_P(PythonCanWrites, WeReadIt)
{
    if (!PythonCanAvailable())
        GTEST_SKIP() << "python3-can not installed";
    const PythonCase& c = GetParam();
    const auto frames = SampleFrames();
    std::string input;
    for (const CapturedFrame& f : frames)
        input += PythonLine(f, true) + "\n";
    const std::string path = dir.filePath(QString::fromUtf8(c.file)).toStdString();
    const ToolRun run = RunTool(kPython,
        { QStringLiteral("-c"), QString::fromUtf8(kWriteScript), QString::fromStdString(path) },
        QByteArray::fromStdString(input));
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    // Only the path is given, so the reader also has to find out the format by itself.
    const CaptureReadResult read = ReadCaptureFile(path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.skipped, 0u) << ReadAll(path);
    const bool direction = FormatInfo(c.format).keepsDirection;
    if (c.format == CaptureFormat::VectorAsc) {
        // python-can dates its ASC files with the time of writing and counts the lines' times from
        // the first message, so only the spacing survives.
        EXPECT_EQ(Describe(Relative(read.frames), direction), Describe(Relative(frames), direction))
            << ReadAll(path);
    } else if (c.format == CaptureFormat::CandumpLog) {
        // python-can's candump writer leaves out a remote frame's length ("123#R").
        auto withoutRemoteLength = frames;
        // Only the expectation changes: remote frames are to come back with length 0, while their
        // identifier, time and direction are still compared.
        for (CapturedFrame& f : withoutRemoteLength) {
            if (f.frame.bRemote)
                f.frame.nLen = 0;
        }
        EXPECT_EQ(Describe(read.frames, direction), Describe(withoutRemoteLength, direction))
            << ReadAll(path);
    } else {
        EXPECT_EQ(Describe(read.frames, direction), Describe(frames, direction)) << ReadAll(path);
    }
    // Checked for this format only: the interface list has to hold the script's channel name and
    // nothing else.
    if (c.format == CaptureFormat::CandumpLog) {
        EXPECT_EQ(read.interfaces, std::vector<std::string> { "vcan3" });
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PythonCanWrites,
    ::testing::Values(PythonCase { CaptureFormat::CandumpLog, "theirs.log", "log" },
        PythonCase { CaptureFormat::VectorAsc, "theirs.asc", "asc" },
        PythonCase { CaptureFormat::PythonCanCsv, "theirs.csv", "csv" }),
    [](const ::testing::TestParamInfo<PythonCase>& info) { return std::string(info.param.kind); });

TEST_F(RealTools, PythonCanTimesBetweenMicrosecondsAreRoundedToTheNearest)
{
    if (!PythonCanAvailable())
        GTEST_SKIP() << "python3-can not installed";
    // Times with nanoseconds, as a bus hands them to python-can; it writes each float's shortest
    // form, often with a seventh decimal. The float and its shortest form are each within 0.12 µs
    // of the time, so 0.1, 0.2, 0.8 and 0.9 µs past a microsecond round the same from either.
    const char* script = R"(
import sys, can
writer = can.Logger(sys.argv[1])
for line in sys.stdin.read().split():
    writer.on_message_received(can.Message(timestamp=int(line) / 10**9, arbitration_id=0x123, dlc=0))
writer.stop()
)";
    std::string input;
    std::vector<int64_t> expected;
    // Two values below and two above half a microsecond, none near 500, where the float's error
    // could tip the rounding either way.
    constexpr int64_t kPastMicrosecondNs[] = { 100, 200, 800, 900 };
    for (int64_t i = 0; i < 400; ++i) {
        // The 400 times are 1 µs apart plus the part in nanoseconds. For i = 2 that is
        // 1700000000123002800 ns; adding 500 and dividing by 1000 gives 1700000000123003 µs,
        // rounded up, while i = 0 with its 100 ns goes down to 1700000000123000.
        const int64_t ns = 1700000000123000000 + i * 1000 + kPastMicrosecondNs[i % 4];
        input += std::to_string(ns) + "\n";
        expected.push_back((ns + 500) / 1000);
    }
    const std::string path = dir.filePath(QStringLiteral("ns.csv")).toStdString();
    const ToolRun run
        = RunTool(kPython, { QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(path) },
            QByteArray::fromStdString(input));
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    const CaptureReadResult read = ReadCaptureFile(path);
    ASSERT_TRUE(read.ok()) << read.error;
    std::vector<int64_t> times;
    for (const CapturedFrame& c : read.frames)
        times.push_back(c.timeUs);
    // Compares the whole list, so a lost or extra row fails as well as a wrong time.
    EXPECT_EQ(times, expected);
}

// ---------------------------------------------------------------------------------------------
// tshark

TEST_F(RealTools, TsharkDecodesOurPcap)
{
    const QString tshark = Tool("tshark", "tshark");
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark not installed";
    const auto frames = SampleFrames();
    const std::string pcap = Write(CaptureFormat::Pcap, frames, "ours.pcap");
    // With -T fields, tshark prints a line per packet with the -e fields in the order given,
    // separated by tabs. The expected text below has to keep that order.
    const ToolRun run = RunTool(tshark,
        { QStringLiteral("-r"), QString::fromStdString(pcap), QStringLiteral("-T"), QStringLiteral("fields"),
            QStringLiteral("-e"), QStringLiteral("can.id"), QStringLiteral("-e"), QStringLiteral("data"),
            QStringLiteral("-e"), QStringLiteral("can.flags.xtd"), QStringLiteral("-e"),
            QStringLiteral("can.flags.rtr"), QStringLiteral("-e"), QStringLiteral("can.len"),
            QStringLiteral("-e"), QStringLiteral("frame.time_epoch") });
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    std::vector<std::string> expected;
    for (const CapturedFrame& c : frames) {
        std::string data;
        // Holds the complete line at its longest: 9 digits of a 29-bit identifier, 16 of data, 20
        // for the time, three single digits and five tabs make 53 characters. A further field
        // would need a larger buffer, or snprintf would cut the line.
        char text[64];
        for (int i = 0; i < c.frame.nLen; ++i) {
            std::snprintf(text, sizeof text, "%02x", c.frame.bRemote ? 0 : c.frame.byData[i]);
            data += text;
        }
        // can.id in decimal, the data bytes (a remote frame shows its length in zero bytes, as a
        // SocketCAN interface hands it out), the flags, the length, the time to the nanosecond.
        std::snprintf(text, sizeof text, "%u\t%s\t%d\t%d\t%d\t%lld.%06lld000", IdentifierOf(c.frame),
            data.c_str(), c.frame.bExtended, c.frame.bRemote, c.frame.nLen,
            static_cast<long long>(c.timeUs / 1000000), static_cast<long long>(c.timeUs % 1000000));
        // The fraction is padded to six digits before the three zeros: 250 µs past a second prints
        // as .000250000.
        expected.push_back(text);
    }
    EXPECT_EQ(Lines(run.out), expected);
}

// Brelvo's own pcap goes through tshark, and its rewritten file is read back. The times then come
// from a finer unit than Brelvo's microseconds and still have to match exactly.
TEST_F(RealTools, WeReadThePcapTsharkWrites)
{
    const QString tshark = Tool("tshark", "tshark");
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark not installed";
    const auto frames = SampleFrames();
    const std::string ours = Write(CaptureFormat::Pcap, frames, "ours.pcap");
    // Saved again by tshark as a pcap with nanosecond times: a file of its own, not a copy.
    const std::string theirs = dir.filePath(QStringLiteral("theirs.pcap")).toStdString();
    const ToolRun run = RunTool(tshark,
        { QStringLiteral("-r"), QString::fromStdString(ours), QStringLiteral("-F"),
            QStringLiteral("nsecpcap"), QStringLiteral("-w"), QString::fromStdString(theirs) });
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    // The first four bytes of a pcap with nanosecond times, 0xA1B23C4D with the low byte first.
    // Without this check, a file saved with microsecond times would pass and leave the nanosecond
    // case untested.
    ASSERT_EQ(ReadAll(theirs).substr(0, 4), std::string("\x4D\x3C\xB2\xA1", 4));
    const CaptureReadResult read = ReadCaptureFile(theirs);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(Describe(read.frames, false), Describe(frames, false));
}

} // namespace
