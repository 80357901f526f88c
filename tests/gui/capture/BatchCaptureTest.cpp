// "全部开始记录" / "全部停止记录" from the batch menu: one folder and one format asked once, one file
// per open window named after it, each holding that window's frames.
#include <QComboBox>
#include <QLabel>
#include <QUdpSocket>

#include "../commands/AppFixture.h"
#include "WaitFor.h"
#include "app/BatchCaptureDialog.h"
#include "capture/CaptureNames.h"
#include "capture/CaptureReader.h"
#include "channel/CEditHex.h"
#include "channel/CEditHexId.h"
#include "channel/CaptureControls.h"
#include "channel/IpAddressEdit.h"
#include "signals/DbcReader.h"
#include "signals/SignalCsv.h"

namespace {

using namespace CommandId;

// Runs the batch menu's start and stop over two open windows and reads the resulting files back
// from one folder. Set-up gives each window a UDP port of its own, makes the window its own peer
// and starts the links, so a test can send and wait on RecvCount with no second program.
// CaptureAllAs turns a format into its label for CaptureAllAsItem, which answers the dialog; the
// signal CSV test passes its label directly. A test that sends frames waits for them to come back,
// stops the captures and then reads the files.
class BatchCaptureTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CreateProject(QStringLiteral("batch"));
        // UDP windows that send to themselves: every frame sent comes back as received.
        for (int i = 0; i < 2; ++i) {
            // Binding to port 0 lets the system pick a free port. The number is read before
            // close(), which resets it, and the socket is closed so that the window can bind the
            // same port.
            QUdpSocket probe;
            ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
            const uint16_t port = probe.localPort();
            probe.close();
            // The port is captured by value because the variable ends with this pass of the loop.
            // Using it as both local and remote port is what makes the window its own peer.
            SetDefaults([port](CDefaultParamDlg* dlg) {
                dlg->WorkModeCombo()->setCurrentIndex(2);
                dlg->LocalPortEdit()->setText(QString::number(port));
                dlg->RemoteIpEdit()->SetAddress({ 127, 0, 0, 1 });
                dlg->RemotePortEdit()->setText(QString::number(port));
                // The text is hexadecimal: 0x123 is 291, the identifier the DBC text in the signal
                // test describes.
                dlg->FrameIdEdit()->setText(QStringLiteral("0123"));
                dlg->DataEdit()->setPlainText(QStringLiteral("11 22 33"));
            });
            AddWindow();
        }
        ASSERT_EQ(app->OpenWindows().size(), 2);
        ASSERT_TRUE(Trigger(StartAll));
        folder = work.path() + QStringLiteral("/captures");
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // Starts every window's capture, answering the dialog with the folder and format.
    bool CaptureAllAs(CaptureFormat format) { return CaptureAllAsItem(QString::fromUtf8(FormatInfo(format).label)); }
    // True when the dialog appeared and was closed again; it says nothing about whether a capture
    // started. A label missing from the combo gives index -1, which leaves no format selected.
    bool CaptureAllAsItem(const QString& itemText)
    {
        // Armed before the command is triggered, because the dialog opens during Trigger and found
        // is read as soon as that returns.
        auto drive = WhenDialogOpens<BatchCaptureDialog>([&](BatchCaptureDialog* dlg) {
            dlg->FolderEdit()->setText(folder);
            dlg->FormatCombo()->setCurrentIndex(dlg->FormatCombo()->findText(itemText));
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        });
        Trigger(StartCaptureAll);
        return drive->found && !drive->leftOpen;
    }

    QString folder;
};

TEST_F(BatchCaptureTest, EveryWindowCapturesIntoItsOwnFile)
{
    ASSERT_TRUE(CaptureAllAs(CaptureFormat::VectorAsc));
    const QList<CBrelvoDlg*> windows = app->OpenWindows();
    for (CBrelvoDlg* w : windows)
        EXPECT_TRUE(w->Capture()->IsCapturing()) << w->Capture()->StatusLine()->text().toStdString();
    // Window i sends i + 1 frames; each comes back.
    for (int i = 0; i < windows.size(); ++i) {
        // Window 0 sends one frame and window 1 two, so files swapped between the windows would
        // show in the counts.
        for (int n = 0; n <= i; ++n)
            windows[i]->Connection().SendOnce();
    }
    // Stopping before the frames are back would leave the received copies out of the files.
    ASSERT_TRUE(WaitFor([&] {
        return windows[0]->Connection().RecvCount() == 1 && windows[1]->Connection().RecvCount() == 2;
    }));
    ASSERT_TRUE(Trigger(StopCaptureAll));

    for (int i = 0; i < windows.size(); ++i) {
        CBrelvoDlg* w = windows[i];
        SCOPED_TRACE(w->Connection().Name());
        EXPECT_FALSE(w->Capture()->IsCapturing());
        const std::string path
            = CaptureFilePath(folder.toStdString(), w->Connection().Name(), CaptureFormat::VectorAsc);
        // The expected name is also built by hand from the window's name, so the check does not
        // rest on CaptureFilePath alone.
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(),
            QString::fromStdString(w->Connection().Name())
                .replace(QStringLiteral(".show"), QStringLiteral(".asc")));
        const CaptureReadResult read = ReadCaptureFile(path);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.format, CaptureFormat::VectorAsc);
        // Each frame is recorded once as sent and once as received: window 1 sends 2 and its file
        // holds 4.
        ASSERT_EQ(read.frames.size(), size_t(2 * (i + 1)));
        int sent = 0;
        for (const CapturedFrame& f : read.frames) {
            sent += f.frame.bSend;
            EXPECT_EQ(IdentifierOf(f.frame), 0x123u);
        }
        EXPECT_EQ(sent, i + 1);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), windows.size());
}

TEST_F(BatchCaptureTest, ExistingFilesAreReplacedOnlyWhenTheUserSaysSo)
{
    // Only the first window's file exists beforehand, yet a No must keep both windows from
    // capturing.
    const QString name = QString::fromStdString(CaptureFilePath(
        folder.toStdString(), app->OpenWindows().first()->Connection().Name(), CaptureFormat::CandumpLog));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\n");
    old.close();
    MessageBox::setNextAnswer(QMessageBox::No);
    ASSERT_TRUE(CaptureAllAs(CaptureFormat::CandumpLog));
    for (CBrelvoDlg* w : app->OpenWindows())
        EXPECT_FALSE(w->Capture()->IsCapturing());
    EXPECT_EQ(Bytes(name), QByteArray("old\n"));

    MessageBox::setNextAnswer(QMessageBox::Yes);
    ASSERT_TRUE(CaptureAllAs(CaptureFormat::CandumpLog));
    for (CBrelvoDlg* w : app->OpenWindows())
        EXPECT_TRUE(w->Capture()->IsCapturing());
    ASSERT_TRUE(Trigger(StopCaptureAll));
    // No frame is sent during this capture and a candump log has no header, so the old text must
    // be gone and nothing put in its place.
    EXPECT_TRUE(Bytes(name).isEmpty()) << "replaced by an empty capture";
}

TEST_F(BatchCaptureTest, SignalCsvGoesToTheWindowsWithADatabaseAndNamesTheOthers)
{
    const QList<CBrelvoDlg*> windows = app->OpenWindows();
    DatabaseFile file;
    file.database = ReadDbc("BO_ 291 Sample: 3 X\n"
                            " SG_ Low : 0|8@1+ (1,0) [0|0] \"V\" X\n"
                            " SG_ High : 8|16@1+ (0.5,0) [0|0] \"\" X\n")
                        .database;
    ASSERT_TRUE(file.database);
    // Window 1 is left without a database on purpose: it must be skipped and named in the message.
    windows[0]->Connection().SetDatabases(std::make_shared<const SignalDatabases>(std::vector<DatabaseFile> { file }));
    MessageBox::setTestMode(true);
    // Cleared first, so that lastText() below can only come from this start.
    MessageBox::clearRecorded();
    ASSERT_TRUE(CaptureAllAsItem(QString::fromUtf8(kSignalCsvLabel)));
    MessageBox::setTestMode(false);
    EXPECT_TRUE(windows[0]->Capture()->IsCapturing());
    EXPECT_FALSE(windows[1]->Capture()->IsCapturing());
    const QString other = QString::fromStdString(windows[1]->Connection().Name());
    EXPECT_TRUE(MessageBox::lastText().contains(other)) << MessageBox::lastText().toStdString();

    windows[0]->Connection().SendOnce(); // 123: 11 22 33, sent and received back
    ASSERT_TRUE(WaitFor([&] { return windows[0]->Connection().RecvCount() == 1; }));
    ASSERT_TRUE(Trigger(StopCaptureAll));
    const QString path = QString::fromStdString(
        CaptureFilePath(folder.toStdString(), windows[0]->Connection().Name(), CaptureFormat::Csv));
    // The last line ends in a newline; skipping empty parts keeps that from adding an empty entry.
    QStringList lines = QString::fromUtf8(Bytes(path)).split(u'\n', Qt::SkipEmptyParts);
    // Starts at 1 to keep the header whole. Each later line loses its first field, the time, which
    // differs from run to run.
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i] = lines[i].section(u',', 1); // without the time
    // Low = 0x11 = 17; High = 0x3322 * 0.5 = 6545.
    EXPECT_EQ(lines,
        (QStringList { QStringLiteral("time,direction,message,signal,value,unit,text"),
            QStringLiteral("Tx,Sample,Low,17,V,"), QStringLiteral("Tx,Sample,High,6545,,"),
            QStringLiteral("Rx,Sample,Low,17,V,"), QStringLiteral("Rx,Sample,High,6545,,") }));
    // The skipped window must not leave even an empty file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { QFileInfo(path).fileName() });
}

} // namespace
