// A window's databases as files on disk: reloaded when they change, named when missing (the window
// works on without them and picks them up when they come back), kept in the sidecar relative to
// the project folder when inside it, and edited in the databases dialog.
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include "SignalWindowFixture.h"
#include "BuildPaths.h"
#include "WaitFor.h"
#include "app/InterfaceLanguage.h"
#include "app/MessageBox.h"
#include "channel/TraceView.h"
#include "signals/DatabasesDialog.h"

namespace {

// Follows database files from the disk through WindowDatabases to what the window shows: the names
// in the frame list, the decoded signals, the line naming the databases, and the dialog. Tests
// that change a file wait with WaitFor until the window has noticed, since nothing tells it
// directly. Many also count documentModified, because only a change of the user's choice may mark
// the project as modified, while reading a file or loading the sidecar may not.
const QByteArray kExtraMessage = "\nBO_ 291 Extra: 2 ECM\n SG_ X : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n";
const QColor kRed(0xC0, 0x00, 0x00);

// Text of the line under test, read anew on each call, so it can be polled inside WaitFor.
QString Line(const CBrelvoDlg& dlg)
{
    return dlg.Trace()->DatabaseLine()->text();
}
bool LineIsRed(const CBrelvoDlg& dlg)
{
    // The colour is taken from the label's palette, so marking an error by a style sheet instead
    // would not be seen here.
    return dlg.Trace()->DatabaseLine()->palette().color(QPalette::WindowText) == kRed;
}

TEST_F(SignalWindow, AFileChangedOnDiskIsReadAgainAndTheWindowSaysSo)
{
    LoadDatabase();
    // The identifier 0x123 is 291, the one kExtraMessage describes. The frame has no name until
    // that message is added to the file.
    Receive(Unknown());
    EXPECT_EQ(Line(*dlg), QStringLiteral("数据库：test.dbc"));
    EXPECT_EQ(Cell(0, FrameListModel::kMessageColumn), QString());

    WriteFile(dbc, QByteArray(kTestDbc) + kExtraMessage); // another size: a change whatever the clock
    // The frame was listed before the change, so the new name must reach existing rows.
    ASSERT_TRUE(WaitFor([&] { return Cell(0, FrameListModel::kMessageColumn) == QStringLiteral("Extra"); }));
    // Only the beginning and the end are compared; the part between them is left open.
    EXPECT_TRUE(Line(*dlg).startsWith(QStringLiteral("数据库：test.dbc；"))) << Line(*dlg).toStdString();
    EXPECT_TRUE(Line(*dlg).endsWith(QStringLiteral(" test.dbc 已重新载入"))) << Line(*dlg).toStdString();
    EXPECT_FALSE(LineIsRed(*dlg));
}

TEST_F(SignalWindow, AMissingFileIsNamedAndPickedUpWhenItComesBack)
{
    // The extra message is in the file from the start, so that a name disappearing and returning
    // can be seen on the unknown frame.
    WriteFile(dbc, QByteArray(kTestDbc) + kExtraMessage);
    LoadDatabase();
    // Created after LoadDatabase, so that choosing the file is not counted, only what follows from
    // its loss and return.
    QSignalSpy modified(dlg.get(), &CBrelvoDlg::documentModified);
    ASSERT_TRUE(QFile::remove(dbc));
    ASSERT_TRUE(WaitFor([&] { return Line(*dlg).startsWith(QStringLiteral("找不到 test.dbc")); }))
        << Line(*dlg).toStdString();
    EXPECT_TRUE(LineIsRed(*dlg));
    // The window goes on without it: frames are listed, no name is shown.
    Receive(Unknown() + EngineFast());
    EXPECT_EQ(dlg->FrameModel()->rowCount(), 2);
    EXPECT_EQ(Cell(0, FrameListModel::kMessageColumn), QString());
    // EngineFast would have left entries here if the database were still in use.
    EXPECT_TRUE(dlg->Connection().Signals().Entries().empty());
    // The file stays the window's choice.
    ASSERT_EQ(dlg->Databases().Choices().size(), 1u);

    WriteFile(dbc, QByteArray(kTestDbc) + kExtraMessage);
    // The frame was received while the file was missing and is named once the file is back.
    ASSERT_TRUE(WaitFor([&] { return Cell(0, FrameListModel::kMessageColumn) == QStringLiteral("Extra"); }));
    EXPECT_FALSE(LineIsRed(*dlg));
    EXPECT_TRUE(Line(*dlg).startsWith(QStringLiteral("数据库：test.dbc"))) << Line(*dlg).toStdString();
    EXPECT_EQ(modified.count(), 0) << "reading the file again changes nothing the project keeps";
}

TEST_F(SignalWindow, SidecarKeepsProjectFilesRelativeSoAMovedProjectFindsThem)
{
    QTemporaryDir elsewhere;
    const QString shared = elsewhere.filePath(QStringLiteral("车身.dbc"));
    WriteFile(shared, QByteArray(kTestDbc));
    // One file inside the project folder and one outside, each with its own encoding, to cover
    // both ways of storing a path.
    dlg->Databases().SetChoices({ { dbc, DbcEncoding::kAuto }, { shared, DbcEncoding::kGbk } });
    QJsonObject window;
    dlg->StoreSidecarSettings(window);
    const QJsonArray kept = window.value(QStringLiteral("databases")).toArray();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].toObject().value(QStringLiteral("path")).toString(), QStringLiteral("dbc/test.dbc"));
    EXPECT_EQ(kept[0].toObject().value(QStringLiteral("encoding")).toString(), QStringLiteral("auto"));
    // A file outside the project folder keeps its absolute path, so it is still found when only
    // the project moves.
    EXPECT_EQ(kept[1].toObject().value(QStringLiteral("path")).toString(), shared);
    EXPECT_EQ(kept[1].toObject().value(QStringLiteral("encoding")).toString(), QStringLiteral("gbk"));

    // The project folder is copied elsewhere (its database with it) and opened from there.
    QTemporaryDir moved;
    // QFile::copy does not create folders, so the target folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(moved.filePath(QStringLiteral("dbc"))));
    ASSERT_TRUE(QFile::copy(dbc, moved.filePath(QStringLiteral("dbc/test.dbc"))));
    const QString movedProject = moved.filePath(QStringLiteral("demo.bp"));
    CBrelvoDlg other;
    // The lambda holds movedProject by reference; it is declared before the window and therefore
    // outlives it.
    other.SetProjectPathProvider([&] { return movedProject; });
    other.Initialise();
    QSignalSpy modified(&other, &CBrelvoDlg::documentModified);
    other.LoadSidecarSettings(window);
    ASSERT_EQ(other.Databases().Files().size(), 2u);
    // The original file still exists, so the path itself is compared: the relative entry has to
    // resolve against the new folder, not the old one.
    EXPECT_EQ(other.Databases().Files()[0].path, moved.filePath(QStringLiteral("dbc/test.dbc")));
    EXPECT_NE(other.Databases().Files()[0].database, nullptr);
    EXPECT_EQ(other.Databases().Files()[1].path, shared);
    EXPECT_EQ(other.Databases().Files()[1].encoding, DbcEncoding::kGbk);
    // Loading the stored settings is not an edit, even though the resolved path is now another.
    EXPECT_EQ(modified.count(), 0);

    // Saved again in the moved project, the path is still relative.
    QJsonObject again;
    other.StoreSidecarSettings(again);
    EXPECT_EQ(again.value(QStringLiteral("databases")).toArray()[0].toObject().value(QStringLiteral("path")).toString(),
        QStringLiteral("dbc/test.dbc"));
}

class DatabasesDialogTest : public SignalWindow {
protected:
    void SetUp() override
    {
        SignalWindow::SetUp();
        MessageBox::setTestMode(true);
        // Recorded messages are shared by all tests, so old ones are dropped before lastText is
        // read.
        MessageBox::clearRecorded();
        // The trigger returns while the dialog stays open, which lets the tests go on working with
        // it.
        dlg->DatabasesAction()->trigger();
        dialog = dlg->DatabasesWindow();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { MessageBox::setTestMode(false); }
    QString CellText(int row, int column) const { return dialog->Table()->item(row, column)->text(); }
    void Add(const QString& path)
    {
        // The path must be set before the click, which asks for a file and takes it as the answer.
        MessageBox::setNextPath(path);
        dialog->AddButton()->click();
    }

    DatabasesDialog* dialog = nullptr;
};

TEST_F(DatabasesDialogTest, AddsFilesWithWhatTheyHoldAndTheirProblems)
{
    QSignalSpy modified(dlg.get(), &CBrelvoDlg::documentModified);
    Add(dbc);
    ASSERT_EQ(dialog->Table()->rowCount(), 1);
    // EngineData and BatteryCells have three signals each and EEC1 has one. Both multiplexed cell
    // voltages count, although a frame carries only one of them.
    EXPECT_EQ(CellText(0, DatabasesDialog::kContent), QStringLiteral("3 个报文，7 个信号"));
    EXPECT_EQ(CellText(0, DatabasesDialog::kProblems), QStringLiteral("无"));
    EXPECT_EQ(dialog->ProblemsView()->toPlainText(), QStringLiteral("每一行都已读取。"));
    EXPECT_EQ(modified.count(), 1);
    EXPECT_FALSE(dlg->Connection().Signals().Databases()->Empty()) << "applies at once";

    // A file with a line the reader cannot use: the line is named, the rest is used.
    const QString bad = dir.filePath(QStringLiteral("bad.dbc"));
    // The colon after the message name is missing, which makes this one line unreadable.
    const QByteArray badText = QByteArray(kTestDbc) + "BO_ 512 Broken 8 ECM\n";
    WriteFile(bad, badText);
    Add(bad);
    ASSERT_EQ(dialog->Table()->rowCount(), 2);
    // The file just added becomes the current row, and the problems view below shows that row's
    // file.
    EXPECT_EQ(dialog->Table()->currentRow(), 1);
    EXPECT_EQ(CellText(1, DatabasesDialog::kProblems), QStringLiteral("1 行"));
    EXPECT_EQ(CellText(1, DatabasesDialog::kContent), QStringLiteral("3 个报文，7 个信号"));
    // Every line ends with a line break, including the appended one, so the number of breaks
    // equals the number of the last line, which is the bad one.
    const QString badLine = QStringLiteral("第 %1 行: ").arg(badText.count('\n'));
    EXPECT_TRUE(dialog->ProblemsView()->toPlainText().startsWith(badLine))
        << dialog->ProblemsView()->toPlainText().toStdString();

    // A file that is not there.
    Add(dir.filePath(QStringLiteral("nowhere.dbc")));
    EXPECT_EQ(CellText(2, DatabasesDialog::kProblems), QStringLiteral("无法读取"));
    EXPECT_TRUE(dialog->ProblemsView()->toPlainText().startsWith(QStringLiteral("无法读取：")));
    // One change for each file added. The file that cannot be read counts as well, because it is
    // kept as a choice.
    EXPECT_EQ(modified.count(), 3);

    // The same file twice is refused.
    Add(dbc);
    // The refused file adds no row, and the message names it by its full path.
    EXPECT_EQ(dialog->Table()->rowCount(), 3);
    EXPECT_EQ(MessageBox::lastText(), QStringLiteral("“%1”已在列表中。").arg(dbc));
}

TEST_F(DatabasesDialogTest, ProblemsAreShownInTheWindowsLanguageWithTheFilesOwnNames)
{
    const QString bad = dir.filePath(QStringLiteral("bad.dbc"));
    // The faulty signal, with a length of 0 bits, stands on the last line, so counting line breaks
    // again gives its number.
    const QByteArray badText = QByteArray(kTestDbc) + "BO_ 1000 Extra: 8 ECM\n SG_ Zero : 0|0@1+ (1,0) [0|0] \"\" X\n";
    WriteFile(bad, badText);
    InterfaceLanguage::Instance().Apply(InterfaceLanguage::Id::English);
    Add(bad);
    const QString shown = dialog->ProblemsView()->toPlainText();
    // The language applies to the whole program, so it is set back before the comparison; the text
    // was copied beforehand. A failure then cannot leave later tests in English.
    InterfaceLanguage::Instance().Apply(InterfaceLanguage::Id::Chinese);
    EXPECT_EQ(shown.toStdString(), QStringLiteral("Line %1: Signal length must be 1 to 64 bits: Zero").arg(badText.count('\n')).toStdString());
}

TEST_F(DatabasesDialogTest, EncodingIsKeptPerFileAndFilesAreRemoved)
{
    Add(dbc);
    Add(dir.filePath(QStringLiteral("nowhere.dbc")));
    // Created after both files were added, so that the counts below start with the change of
    // encoding.
    QSignalSpy modified(dlg.get(), &CBrelvoDlg::documentModified);
    QComboBox* encoding = dialog->EncodingCombo(0);
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding->currentText(), QStringLiteral("自动 (UTF-8/Windows-1252)"));
    encoding->setCurrentIndex(1);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand.
    Q_EMIT encoding->activated(1);
    EXPECT_EQ(dlg->Databases().Files()[0].encoding, DbcEncoding::kGbk);
    // The combo box is asked for again instead of using the earlier pointer, so the check holds
    // even if applying the change rebuilt the row.
    EXPECT_EQ(dialog->EncodingCombo(0)->currentText(), QStringLiteral("GBK"));
    EXPECT_EQ(dlg->Databases().Files()[1].encoding, DbcEncoding::kAuto);
    EXPECT_EQ(modified.count(), 1);

    // The remove button acts on the current row, so this selects the readable file and leaves the
    // missing one.
    dialog->Table()->setCurrentCell(0, DatabasesDialog::kFile);
    dialog->RemoveButton()->click();
    ASSERT_EQ(dlg->Databases().Files().size(), 1u);
    EXPECT_EQ(dlg->Databases().Files()[0].path, dir.filePath(QStringLiteral("nowhere.dbc")));
    EXPECT_FALSE(dlg->Connection().Signals().Active()) << "nothing left to decode with";
    EXPECT_EQ(modified.count(), 2);
    // The remaining file does not exist, so the line turns to the error colour and names it.
    EXPECT_TRUE(LineIsRed(*dlg));
    EXPECT_EQ(Line(*dlg), QStringLiteral("找不到 nowhere.dbc"));
}

TEST_F(SignalWindow, TheExampleDatabaseReadsWithoutProblems)
{
    const DatabaseFile example
        = DatabaseFile::Load(SourceDir() + QStringLiteral("/docs/examples/demo.dbc"), DbcEncoding::kAuto);
    ASSERT_EQ(example.error, "");
    // The first problem is printed on failure; the test for an empty list guards the access to
    // element 0.
    EXPECT_EQ(example.problemCount, 0u) << (example.problems.empty() ? "" : DbcProblemText(example.problems[0]));
    ASSERT_NE(example.database, nullptr);
    EXPECT_EQ(example.database->Messages().size(), 4u);
}

} // namespace
