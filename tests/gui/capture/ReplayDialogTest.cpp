// "回放…" of a window: a small candump file of two interfaces, one line of it malformed, replayed
// through the window's UDP link into a peer on 127.0.0.1.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "CaptureWindowFixture.h"
#include "FifoWatch.h"
#include "channel/CanCodec.h"
#include "channel/ReplayDialog.h"

namespace {

// Line 3 is malformed; can0 carries 100..104, can1 200 and 201; frames 5 ms apart.
const char kTrace[] = "(1700000000.000000) can0 100#01\n"
                      "(1700000000.005000) can1 200#02\n"
                      "(1700000000.010000) can0 10G#03\n"
                      "(1700000000.015000) can0 101#0304\n"
                      "(1700000000.020000) can0 102#R\n"
                      "(1700000000.025000) can1 201#\n"
                      "(1700000000.030000) can0 1FFFFFFF#0102030405060708\n";

// Replays a short trace through the window's link and compares what the peer received with what
// the trace holds. Set-up connects the window, writes the file, opens the dialog with the window's
// own button and loads the file through the chooser, so a test begins with a loaded trace and an
// idle dialog. The replay tests set the options, start, and read the result with Received(), which
// turns the peer's datagrams into text. The refusal tests check that a start or a file is turned
// down and that the dialog stays usable enough to say why.
class ReplayDialogTest : public CaptureWindowFixture {
protected:
    void SetUp() override
    {
        CaptureWindowFixture::SetUp();
        QFile f(Path(QStringLiteral("trace.log")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTrace);
        // Closed before the dialog reads it, so that the buffered text is on disk.
        f.close();
        // The dialog opens from the window's command and reads the file the chooser names.
        Capture()->ReplayButton()->click();
        // Fetched after the click, since the button is what opens the dialog.
        dialog = Capture()->Replay();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        MessageBox::setNextPath(f.fileName());
        QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
    }

    // Identifiers in the order the peer received them.
    QStringList Received() const
    {
        QStringList ids;
        // A datagram may carry several records, so each is walked in steps of kRecordSize; a
        // remainder shorter than one record is not decoded.
        for (const QByteArray& d : peer.Datagrams()) {
            for (qsizetype at = 0; at + kRecordSize <= d.size(); at += kRecordSize)
                ids << Text(DecodeRecord(reinterpret_cast<const uint8_t*>(d.constData() + at)), false);
        }
        return ids;
    }

    // Set in SetUp and never deleted here; the capture bar hands it out.
    ReplayDialog* dialog = nullptr;
};

TEST_F(ReplayDialogTest, MalformedLineIsListedWithItsNumberAndSkipped)
{
    // Seven lines less the malformed one.
    EXPECT_EQ(dialog->Trace().frames.size(), 6u);
    EXPECT_TRUE(dialog->IssueList()->toPlainText().contains(QStringLiteral("第 3 行")))
        << dialog->IssueList()->toPlainText().toStdString();
    EXPECT_EQ(dialog->IssueList()->toPlainText().count(QLatin1Char('\n')), 0) << "one issue";
    EXPECT_TRUE(dialog->InterfaceCombo()->isEnabled());
    // One entry for all interfaces, then can0 and can1; the indexes in ReplayCase rely on this
    // order.
    EXPECT_EQ(dialog->InterfaceCombo()->count(), 3);
    EXPECT_TRUE(dialog->StartButton()->isEnabled());
    EXPECT_FALSE(dialog->StopButton()->isEnabled());
}

struct ReplayCase {
    const char* name;
    int interfaceIndex; // 0: every interface, 1: can0, 2: can1
    bool fastest;
    double speed;
    QStringList expected;
};

// GoogleTest prints the parameter with this, so a failure shows the case name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const ReplayCase& c)
{
    return os << c.name;
}

class ReplayRuns : public ReplayDialogTest, public ::testing::WithParamInterface<ReplayCase> { };

TEST_P(ReplayRuns, FramesArriveAtThePeerInOrder)
{
    const ReplayCase& c = GetParam();
    dialog->InterfaceCombo()->setCurrentIndex(c.interfaceIndex);
    dialog->FastestCheck()->setChecked(c.fastest);
    dialog->SpeedBox()->setValue(c.speed);
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    // The end of the replay means that the last frame was handed over, not that it has arrived,
    // hence the second wait. That one accepts more frames than expected, so a surplus fails in the
    // comparison of the lists.
    ASSERT_TRUE(WaitFor([&] { return !dialog->IsReplaying(); })) << "a 30 ms trace ends";
    ASSERT_TRUE(WaitFor([&] { return Received().size() >= c.expected.size(); }));
    EXPECT_EQ(Received(), c.expected);
    EXPECT_EQ(dialog->Progress()->value(), dialog->Progress()->maximum());
    EXPECT_TRUE(dialog->StatusLine()->text().startsWith(QStringLiteral("回放完成")))
        << dialog->StatusLine()->text().toStdString();
    // The window lists and counts them as sent.
    EXPECT_EQ(dlg->Connection().SendCount(), int(c.expected.size()));
    EXPECT_TRUE(dialog->StartButton()->isEnabled());
}

// The expected texts follow Text(): "201 0 " keeps its trailing space because a data frame with no
// bytes has nothing after it, "102 r0" is a remote frame of length 0, and the x marks an extended
// identifier. Order and content are compared, not the spacing in time.
INSTANTIATE_TEST_SUITE_P(Cases, ReplayRuns,
    ::testing::Values(
        ReplayCase { "EveryInterfaceAtOriginalSpacing", 0, false, 1.0,
            L({ "100 1 01", "200 1 02", "101 2 0304", "102 r0", "201 0 ", "1FFFFFFFx 8 0102030405060708" }) },
        ReplayCase { "OneInterfaceAsFastAsPossible", 1, true, 1.0,
            L({ "100 1 01", "101 2 0304", "102 r0", "1FFFFFFFx 8 0102030405060708" }) },
        ReplayCase { "OtherInterfaceAtTenTimes", 2, false, 10.0, L({ "200 1 02", "201 0 " }) }),
    [](const ::testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

TEST_F(ReplayDialogTest, LoopRunsUntilStopped)
{
    dialog->LoopCheck()->setChecked(true);
    dialog->FastestCheck()->setChecked(true);
    QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
    // Three passes of six frames.
    ASSERT_TRUE(WaitFor([&] { return Received().size() >= 18; })) << "three passes";
    EXPECT_TRUE(dialog->IsReplaying());
    EXPECT_TRUE(dialog->StopButton()->isEnabled());
    QTest::mouseClick(dialog->StopButton(), Qt::LeftButton);
    // Checked without a wait: the stop must take effect within the click.
    EXPECT_FALSE(dialog->IsReplaying());
    EXPECT_TRUE(dialog->StatusLine()->text().startsWith(QStringLiteral("回放已停止")));
    // Copied once after the stop, so the comparison runs over a fixed list. The last pass may be
    // cut short anywhere, which the modulo allows for: frame 13 is compared with frame 1.
    const QStringList received = Received();
    for (qsizetype i = 0; i < received.size(); ++i)
        EXPECT_EQ(received[i], received[i % 6]) << "every pass as the first, frame " << i;
}

TEST_F(ReplayDialogTest, LinkDownRefusesTheStartAndFileOfAnotherFormatIsRefused)
{
    // This is the window's stop button, which takes the link down, not the dialog's.
    QTest::mouseClick(dlg->StopButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->StartReplay());
    EXPECT_FALSE(dialog->IsReplaying());
    EXPECT_FALSE(dialog->StatusLine()->text().isEmpty());

    QFile csv(Path(QStringLiteral("trace.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("time,direction,type,format,id,length,data\n1.000000,Rx,data,standard,0x123,1,11\n");
    csv.close();
    // The CSV text is a capture in another format. Refusing it must also withdraw the start,
    // although the trace from set-up had been loaded well before.
    EXPECT_FALSE(dialog->LoadFile(csv.fileName()));
    EXPECT_FALSE(dialog->StartButton()->isEnabled());
}

TEST_F(ReplayDialogTest, FifoChosenIsRefusedAtOnce)
{
    // Opening a FIFO for reading would wait for a writer, with the window's thread in the wait.
    const QString fifo = Path(QStringLiteral("pipe.log"));
    // Set up before the path is chosen, so that a dialog stuck on the open can be let go and the
    // test fails instead of hanging.
    FifoWatch watch(fifo);
    ASSERT_TRUE(watch.Made());
    MessageBox::setNextPath(fifo);
    QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
    EXPECT_FALSE(watch.HadToRelease()) << "the dialog waited for a writer on the FIFO";
    EXPECT_TRUE(dialog->StatusLine()->text().contains(QStringLiteral("不是普通文件")))
        << dialog->StatusLine()->text().toStdString();
    // The six frames loaded in set-up must not remain behind the refused file.
    EXPECT_TRUE(dialog->Trace().frames.empty());
    EXPECT_FALSE(dialog->StartButton()->isEnabled());
}

} // namespace
