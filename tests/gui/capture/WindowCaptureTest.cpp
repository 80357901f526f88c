// A window's capture started and stopped with its button or its context menu, the file and format
// chosen through the save chooser; the export of the list; captures that cannot go on.
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <functional>
#include <tuple>

#include "CaptureWindowFixture.h"
#include "app/CBrelvoDoc.h"
#include "app/CBrelvoView.h"
#include "capture/CaptureSession.h"

namespace {

// Exercises one window's capture from start to finished file, along with the export of its list.
// Tests start it by button, by menu action or by calling StartCapture, and answers for the chooser
// and message boxes are queued before the click that needs them. Exchange() supplies three known
// frames; the file is then read back with ReadCaptureFile and turned into text by Texts() for
// comparison. A capture has to be stopped, or its window closed, before its file is read. Two
// tables of cases cover the choice of format and the captures that fail.
struct ChooserCase {
    const char* name;
    const char* typed; // what the save chooser answers
    int filter; // index into kAllCaptureFormats of the filter chosen, -1 for none
    const char* written; // the file that results
    CaptureFormat format;
};

std::ostream& operator<<(std::ostream& os, const ChooserCase& c)
{
    return os << c.name;
}

// Set-up runs anew for each case, so each one has its own window, link and folder.
class CaptureByChooser : public CaptureWindowFixture, public ::testing::WithParamInterface<ChooserCase> { };

TEST_P(CaptureByChooser, FramesSentAndReceivedAreReadBackFromTheFile)
{
    const ChooserCase& c = GetParam();
    MessageBox::setNextPath(Path(QString::fromLatin1(c.typed)));
    // With -1 no filter is queued, and the format has to come from the extension.
    if (c.filter >= 0)
        MessageBox::setNextFilter(QString::fromUtf8(FormatInfo(kAllCaptureFormats[size_t(c.filter)]).label));
    // The times before the start and after the stop bracket those of the frames in the file.
    const qint64 startUs = NowUs();
    QTest::mouseClick(Capture()->CaptureButton(), Qt::LeftButton);
    ASSERT_TRUE(Capture()->IsCapturing()) << Capture()->StatusLine()->text().toStdString();
    EXPECT_EQ(Capture()->CaptureButton()->text(), QStringLiteral("停止记录"));
    // The button and the menu action are two ways to one command, so both texts must change
    // together.
    EXPECT_EQ(Capture()->CaptureAction()->text(), QStringLiteral("停止记录"));

    Exchange();
    // While it runs, the status line names the file and the frames written so far.
    EXPECT_TRUE(WaitFor([&] {
        // Exchange() sends one frame and gets two back, which makes 3. The line is waited for
        // because it may be refreshed later than the link's counters.
        return Capture()->StatusLine()->text().contains(QStringLiteral("已写 3 帧"));
    })) << Capture()->StatusLine()->text().toStdString();
    EXPECT_TRUE(Capture()->StatusLine()->text().contains(QString::fromLatin1(c.written)));

    // The same button now stops the capture; the file is read only after this.
    QTest::mouseClick(Capture()->CaptureButton(), Qt::LeftButton);
    const qint64 endUs = NowUs();
    EXPECT_FALSE(Capture()->IsCapturing());
    EXPECT_EQ(Capture()->CaptureButton()->text(), QStringLiteral("开始记录"));

    const CaptureReadResult read = ReadCaptureFile(Path(QString::fromLatin1(c.written)).toStdString());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.format, c.format);
    EXPECT_TRUE(read.issues.empty());
    // Where a format does not record the direction, both sides are compared without it: "S 123 3
    // 112233" becomes "123 3 112233".
    const bool direction = FormatInfo(c.format).keepsDirection;
    EXPECT_EQ(Texts(read, direction), direction ? ExchangeTexts() : WithoutDirection(ExchangeTexts()));
    if (FormatInfo(c.format).keepsInterface) {
        ASSERT_EQ(read.interfaces.size(), 1u);
        // The window is named Bench_1.show; the interface in the file carries that name without
        // its ending.
        EXPECT_EQ(read.interfaces[0], "Bench_1");
    }
    for (const CapturedFrame& f : read.frames) {
        // ASC's date is kept to the millisecond; a second either way covers every format.
        EXPECT_GE(f.timeUs, startUs - 1000000);
        EXPECT_LE(f.timeUs, endUs + 1000000);
    }
}

// Filter 3 is CSV and 4 is python-can CSV. Both write .csv, so for them the filter decides. A name
// without an extension gets the filter's: "trace" with filter 1 becomes trace.asc. A known
// extension beats the filter: trace.pcap with filter 0, candump, stays pcap.
INSTANTIATE_TEST_SUITE_P(Formats, CaptureByChooser,
    ::testing::Values(
        ChooserCase { "CandumpByExtension", "trace.log", -1, "trace.log", CaptureFormat::CandumpLog },
        ChooserCase { "AscByExtension", "trace.asc", -1, "trace.asc", CaptureFormat::VectorAsc },
        ChooserCase { "PcapByExtension", "trace.pcap", -1, "trace.pcap", CaptureFormat::Pcap },
        ChooserCase { "CsvByFilter", "trace.csv", 3, "trace.csv", CaptureFormat::Csv },
        ChooserCase { "PythonCanCsvByFilter", "trace.csv", 4, "trace.csv", CaptureFormat::PythonCanCsv },
        ChooserCase { "NoExtensionTakesTheFilters", "trace", 1, "trace.asc", CaptureFormat::VectorAsc },
        ChooserCase { "ExtensionWinsOverAnotherFilter", "trace.pcap", 0, "trace.pcap", CaptureFormat::Pcap }),
    [](const ::testing::TestParamInfo<ChooserCase>& info) { return std::string(info.param.name); });

using CaptureWindow = CaptureWindowFixture;

TEST_F(CaptureWindow, ContextMenuOffersTheCommandsAndFollowsTheCapture)
{
    // The view brings its own window, so this test's capture is not the one of the fixture's dlg.
    CBrelvoView view(nullptr);
    CaptureControls* capture = view.Dlg()->Capture();
    // Builds the menu afresh at each call, so its texts show the state at that moment. Separators
    // are skipped, which makes the positions below count commands alone.
    const auto menuTexts = [&] {
        std::unique_ptr<QMenu> menu(view.CreateContextMenu());
        QStringList texts;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator())
                texts << a->text();
        }
        return texts;
    };
    EXPECT_EQ(menuTexts().mid(3, 3), L({ "开始记录", "导出…", "回放…" }));
    // Taken to the end of the list, so a command added after these also fails the check.
    EXPECT_EQ(menuTexts().mid(6), L({ "数据库…", "按信号发送…", "测试…" }));

    MessageBox::setNextPath(Path(QStringLiteral("menu.log")));
    capture->CaptureAction()->trigger();
    EXPECT_TRUE(capture->IsCapturing()) << capture->StatusLine()->text().toStdString();
    EXPECT_EQ(menuTexts().mid(3, 3), L({ "停止记录", "导出…", "回放…" }));
    capture->CaptureAction()->trigger();
    EXPECT_FALSE(capture->IsCapturing());
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("menu.log"))));
}

TEST_F(CaptureWindow, ClosingTheWindowEndsItsCaptureFile)
{
    const QString path = Path(QStringLiteral("closed.asc"));
    ASSERT_TRUE(Capture()->StartCapture(path, CaptureFormat::VectorAsc));
    Exchange();
    // Destroys the window while its capture is running. TearDown resets the pointer again, which
    // does nothing once it is empty.
    dlg.reset();
    const QByteArray bytes = Bytes(path);
    // This line closes an ASC log. Its presence shows that the capture was finished properly and
    // not just cut off after the last frame.
    EXPECT_TRUE(bytes.trimmed().endsWith("End TriggerBlock")) << bytes.right(80).toStdString();
    const CaptureReadResult read = ReadCaptureFile(path.toStdString());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(Texts(read, true), ExchangeTexts());
}

TEST_F(CaptureWindow, CancelledChooserOrKeptFileStartsNothing)
{
    // The chooser cancelled.
    QTest::mouseClick(Capture()->CaptureButton(), Qt::LeftButton);
    EXPECT_FALSE(Capture()->IsCapturing());
    // A file that exists, and the user keeps it.
    QFile existing(Path(QStringLiteral("keep.log")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("(1.000000) can0 123#11\n");
    existing.close();
    MessageBox::setNextPath(existing.fileName());
    // Queued along with the path, because one click leads through both the chooser and the
    // question about the existing file.
    MessageBox::setNextAnswer(QMessageBox::No);
    QTest::mouseClick(Capture()->CaptureButton(), Qt::LeftButton);
    EXPECT_FALSE(Capture()->IsCapturing());
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("已存在")));
    // The content is compared too, since a file opened for writing before the question would
    // already be emptied.
    EXPECT_EQ(Bytes(existing.fileName()), QByteArray("(1.000000) can0 123#11\n"));
}

TEST_F(CaptureWindow, RollOverSizeIsKeptPerUserAndUsedByTheNextCapture)
{
    // The default, seen because the fixture gives each test its own settings.
    EXPECT_EQ(Capture()->RollOverBox()->value(), 100);
    Capture()->RollOverBox()->setValue(1);
    // Stored as soon as the value changes, without a capture or a closed window in between.
    EXPECT_EQ(QSettings().value(CaptureControls::RollOverKey()).toInt(), 1);
    ASSERT_TRUE(Capture()->StartCapture(Path(QStringLiteral("roll.log")), CaptureFormat::CandumpLog));
    // The box counts in MiB: 1 becomes 1 << 20, or 1048576 bytes.
    EXPECT_EQ(Capture()->Session()->Settings().rollOverBytes, uint64_t(1) << 20);
    Capture()->StopCapture();

    // A second window, made while the first is still open, must pick up the stored value on
    // construction.
    CBrelvoDlg another;
    EXPECT_EQ(another.Capture()->RollOverBox()->value(), 1);
}

// Captures that cannot go on: the reason is shown in the window's status line and the button offers
// a new start.
struct FailureCase {
    const char* name;
    // Gets the fixture as an argument because the table of cases is built outside any test and has
    // no object to refer to.
    std::function<bool(CaptureWindowFixture&, CaptureControls*)> start; // what starting returned
    bool starts; // the capture ran before it failed
    const char* shown; // the status line begins so
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c)
{
    return os << c.name;
}

class CaptureFailure : public CaptureWindowFixture, public ::testing::WithParamInterface<FailureCase> {
public:
    // Static and public so that the lambdas in the table can call it.
    static QString Folder(CaptureWindowFixture& f) { return f.dir.filePath(QStringLiteral("gone")); }
};

TEST_P(CaptureFailure, StopsWithTheReasonInTheStatusLine)
{
    const FailureCase& c = GetParam();
    EXPECT_EQ(c.start(*this, Capture()), c.starts);
    // A capture that did start fails only when it has something to write, so frames are exchanged
    // and the stop is awaited. The other case has already failed within start.
    if (c.starts) {
        Exchange();
        ASSERT_TRUE(WaitFor([&] { return !Capture()->IsCapturing(); }));
    }
    EXPECT_FALSE(Capture()->IsCapturing());
    EXPECT_EQ(Capture()->CaptureButton()->text(), QStringLiteral("开始记录"));
    const QString status = Capture()->StatusLine()->text();
    EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.shown))) << status.toStdString();
    // More than two characters must follow the prefix, so a bare prefix without a reason fails.
    EXPECT_GT(status.size(), QString::fromUtf8(c.shown).size() + 2) << "the reason follows";
    // The link goes on, and a new capture starts.
    Exchange();
    ASSERT_TRUE(Capture()->StartCapture(Path(QStringLiteral("after.log")), CaptureFormat::CandumpLog));
    Exchange();
    Capture()->StopCapture();
    // Counts the new capture alone: the exchange made just before it started is not included, so 3
    // and not 6.
    EXPECT_EQ(Capture()->Session()->Stats().framesWritten, 3u);
}

// One case fails on opening the file and the other on writing to it, which is why their messages
// begin differently.
INSTANTIATE_TEST_SUITE_P(Cases, CaptureFailure,
    ::testing::Values(FailureCase { "FolderRemovedBeforeTheStart",
                          [](CaptureWindowFixture& f, CaptureControls* capture) {
                              const QString folder = CaptureFailure::Folder(f);
                              EXPECT_TRUE(QDir().mkpath(folder));
                              MessageBox::setNextPath(folder + QStringLiteral("/trace.log"));
                              // Removed after the path is queued and before the click, so the
                              // chooser answers with a folder that has just gone.
                              EXPECT_TRUE(QDir(folder).removeRecursively());
                              capture->CaptureButton()->click();
                              // The click returns nothing, so the outcome is read from the
                              // capture's state.
                              return capture->IsCapturing();
                          },
                          false, "无法开始记录：" },
        FailureCase { "DiskFull",
            [](CaptureWindowFixture&, CaptureControls* capture) {
                // /dev/full takes the open and refuses every write, as a full disk does.
                return capture->StartCapture(QStringLiteral("/dev/full"), CaptureFormat::CandumpLog);
            },
            true, "记录已停止：" }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(CaptureWindow, FrameWithoutRoomInTheFormatIsLeftOutAndCounted)
{
    // A standard frame with identifier 00001230 has no place in candump's three digits: it is left
    // out and counted on the status line, never written as 230. CSV keeps it as it is.
    const QString unfit = QStringLiteral("1 帧未写入：标识符超出此格式的范围");
    ASSERT_TRUE(Capture()->StartCapture(Path(QStringLiteral("wide.log")), CaptureFormat::CandumpLog));
    Exchange();
    const int received = dlg->Connection().RecvCount();
    // A data frame flagged as standard, though 0x1230 needs more than the 11 bits that end at
    // 0x7FF.
    peer.SendTo(dlg->Connection().BoundPort(), Record13(false, false, 0x1230, { 0x5A }));
    ASSERT_TRUE(WaitFor([&] { return dlg->Connection().RecvCount() == received + 1; }));
    EXPECT_TRUE(WaitFor([&] { return Capture()->StatusLine()->text().contains(unfit); }))
        << Capture()->StatusLine()->text().toStdString();
    Capture()->StopCapture();
    // The total covers frames written: the link carried four, and the fourth appears in the
    // separate note.
    EXPECT_TRUE(Capture()->StatusLine()->text().contains(QStringLiteral("共 3 帧")))
        << Capture()->StatusLine()->text().toStdString();
    EXPECT_TRUE(Capture()->StatusLine()->text().contains(unfit));
    const CaptureReadResult captured = ReadCaptureFile(Path(QStringLiteral("wide.log")).toStdString());
    EXPECT_EQ(Texts(captured, true), ExchangeTexts());

    // The list still holds all four frames after the capture. Exported as candump it gives 3 and
    // the note about the one left out; as CSV it gives 4, the last reading "R 1230 1 5A".
    for (const auto& [file, filter, written, texts] :
        { std::tuple { "wide-list.log", -1, "已导出 3 帧", ExchangeTexts() },
            std::tuple {
                "wide-list.csv", 3, "已导出 4 帧", ExchangeTexts() << QStringLiteral("R 1230 1 5A") } }) {
        SCOPED_TRACE(file);
        MessageBox::setNextPath(Path(QString::fromLatin1(file)));
        if (filter >= 0)
            MessageBox::setNextFilter(
                QString::fromUtf8(FormatInfo(kAllCaptureFormats[size_t(filter)]).label));
        QTest::mouseClick(Capture()->ExportButton(), Qt::LeftButton);
        const QString status = Capture()->StatusLine()->text();
        EXPECT_TRUE(status.contains(QString::fromUtf8(written))) << status.toStdString();
        // The note belongs to the candump export alone, the case without a filter. The CSV export
        // must also clear the text left by the one before it.
        EXPECT_EQ(status.contains(unfit), filter < 0) << status.toStdString();
        const CaptureReadResult read = ReadCaptureFile(Path(QString::fromLatin1(file)).toStdString());
        EXPECT_EQ(Texts(read, true), texts);
    }
}

TEST_F(CaptureWindow, ExportWritesWhatTheListHolds)
{
    // No capture runs in this test: the export draws on the window's list, here two exchanges of
    // three frames each.
    Exchange();
    Exchange();
    const QStringList expected = ExchangeTexts() + ExchangeTexts();
    for (const auto& [file, filter, format] : { std::tuple { "list.log", -1, CaptureFormat::CandumpLog },
             std::tuple { "list.csv", 4, CaptureFormat::PythonCanCsv } }) {
        SCOPED_TRACE(file);
        MessageBox::setNextPath(Path(QString::fromLatin1(file)));
        if (filter >= 0)
            MessageBox::setNextFilter(
                QString::fromUtf8(FormatInfo(kAllCaptureFormats[size_t(filter)]).label));
        QTest::mouseClick(Capture()->ExportButton(), Qt::LeftButton);
        EXPECT_TRUE(Capture()->StatusLine()->text().contains(QStringLiteral("已导出 6 帧")))
            << Capture()->StatusLine()->text().toStdString();
        const CaptureReadResult read = ReadCaptureFile(Path(QString::fromLatin1(file)).toStdString());
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.format, format);
        const bool direction = FormatInfo(format).keepsDirection;
        EXPECT_EQ(Texts(read, direction), direction ? expected : WithoutDirection(expected));
        // Asserted, not just expected, because the loop below indexes six frames.
        ASSERT_EQ(read.frames.size(), 6u);
        // Row i of the list and frame i of the file must carry the same time to within a
        // microsecond. Microseconds since 1970 are near 1.7e15, below 2^53, so the conversion to
        // double loses nothing.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(
                double(read.frames[size_t(i)].timeUs), double(dlg->Connection().Rows().WallUsAt(i)), 1.0);
    }

    // A folder that is not there: the reason is shown, nothing is written.
    MessageBox::setNextPath(Path(QStringLiteral("missing/list.log")));
    QTest::mouseClick(Capture()->ExportButton(), Qt::LeftButton);
    // The message must name the path, so the user can tell which file could not be written.
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("missing/list.log")))
        << MessageBox::lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("missing/list.log"))));
}

} // namespace
