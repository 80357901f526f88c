// The send list pane of a connection window, driven through its buttons, table and editors,
// against a UDP peer on 127.0.0.1.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "ChannelTestSupport.h"
#include "WaitFor.h"
#include "app/MessageBox.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CanCodec.h"
#include "channel/SendListModel.h"
#include "channel/SendListPanel.h"
#include "sendlist/SendListRunner.h"

namespace {

// Drives the send list pane of a real window and checks what a UDP peer on the same machine
// receives. Tests click the pane's buttons, write cells through the model or type into the table's
// editors, then read the outcome from the model, the state line, the recorded message boxes and
// the peer's datagrams. The fixture builds a new window for a test, but the MessageBox record is
// static and has to be reset. StartLink must run before frames can be expected at the peer. The
// parameterised cell and import tests derive from this fixture.
class SendListPane : public ::testing::Test {
protected:
    // Fills the connection record before Initialise is called. The peer is a member and exists
    // before SetUp runs, so its port is already known here.
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        // The record outlives a test, so texts from an earlier one would otherwise be counted in
        // this one.
        MessageBox::clearRecorded();
        ASSERT_TRUE(dir.isValid());
        dlg = std::make_unique<CBrelvoDlg>();
        CommuCtrlData& c = dlg->Record().m_CommuCtrlData;
        c.NetWorkMode = kUdp;
        // For a socket, port 0 asks the system for a free one, so no fixed local port can collide
        // with another program.
        c.LocalPort = 0;
        c.RemoteIp[0] = 127;
        c.RemoteIp[3] = 1;
        c.RemotePort = peer.Port();
        dlg->SetName("list_1.show");
        dlg->Initialise();
        dlg->resize(1000, 700);
        dlg->show();
        panel = dlg->SendList();
        model = panel->Model();
        // Checks the model's consistency as it changes. In Warning mode it logs what it finds and
        // does not fail the test by itself.
        tester = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
        // Created last, so signals emitted while the window was being set up are not counted.
        modified = std::make_unique<QSignalSpy>(dlg.get(), &CBrelvoDlg::documentModified);
    }
    // The tester watches a model that belongs to the window, so it goes first.
    void TearDown() override
    {
        tester.reset();
        dlg.reset();
        MessageBox::setTestMode(false);
    }

    // A failed assertion in here returns from this helper, not from the calling test, which goes
    // on.
    void StartLink()
    {
        QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
        // Checked without waiting: the link must be up by the time the click has been handled.
        ASSERT_EQ(dlg->Connection().LinkUp(), 1);
    }

    // Identifiers of every record the peer received, in order.
    std::vector<uint32_t> ReceivedIds() const
    {
        std::vector<uint32_t> ids;
        for (const QByteArray& d : peer.Datagrams()) {
            // One datagram may carry several records back to back. An incomplete piece at the end
            // is left out.
            for (qsizetype at = 0; at + kRecordSize <= d.size(); at += kRecordSize) {
                const CanFrame f = DecodeRecord(reinterpret_cast<const uint8_t*>(d.constData()) + at);
                // The identifier is stored with its highest byte first, so 00 00 01 00 gives
                // 0x100. The cast keeps a first byte of 0x80 or more from overflowing an int when
                // shifted.
                ids.push_back(uint32_t(f.byId[0]) << 24 | f.byId[1] << 16 | f.byId[2] << 8 | f.byId[3]);
            }
        }
        return ids;
    }

    // Writes through the model and so bypasses the editors and their key filter. A true result
    // means the value was stored, not that it can be sent: 12X is accepted here as well.
    void Edit(int row, int column, const QVariant& value)
    {
        ASSERT_TRUE(model->setData(model->index(row, column), value));
    }

    QTemporaryDir dir;
    UdpPeer peer;
    std::unique_ptr<CBrelvoDlg> dlg;
    // Panel and model are borrowed from the window and must not be used once dlg has been reset.
    SendListPanel* panel = nullptr;
    SendListModel* model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> modified;
};

TEST_F(SendListPane, RowsAreAddedCopiedMovedAndDeleted)
{
    // With no rows there is nothing to delete.
    EXPECT_FALSE(panel->DeleteButton()->isEnabled());
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(modified->isEmpty()) << "the window's document must be saved";
    Edit(1, SendListModel::kId, QStringLiteral("0222"));
    Edit(1, SendListModel::kName, QStringLiteral("second"));
    // Copy works on the current row, so the row has to be made current first. The copy lands
    // directly below it.
    panel->Table()->setCurrentIndex(model->index(1, SendListModel::kName));
    QTest::mouseClick(panel->CopyButton(), Qt::LeftButton);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->List().rows[2], model->List().rows[1]);

    QTest::mouseClick(panel->UpButton(), Qt::LeftButton);  // the copy, now current, moves up
    // The current index travels with the moved row, from 2 to 1 and then to 0, which is why
    // clicking Up again moves the same row.
    EXPECT_EQ(panel->Table()->currentIndex().row(), 1);
    QTest::mouseClick(panel->UpButton(), Qt::LeftButton);
    EXPECT_EQ(model->List().rows[0].name, QStringLiteral("second"));
    EXPECT_FALSE(panel->UpButton()->isEnabled()) << "the first row cannot move up";
    // Removes the copy now at the top, leaving the two rows that were added.
    QTest::mouseClick(panel->DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->List().rows[0].name, model->data(model->index(0, SendListModel::kName)).toString());
}

TEST_F(SendListPane, BadCellsAreRedWithTheirReasonAndEditorsFilterKeys)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    const QModelIndex id = model->index(0, SendListModel::kId);
    EXPECT_TRUE(model->data(id, Qt::ToolTipRole).toString().contains(QStringLiteral("00000100")))
        << "a good cell tells what the row sends";
    // The model keeps the bad text, so that the cell can show it along with the reason.
    Edit(0, SendListModel::kId, QStringLiteral("12X"));
    EXPECT_EQ(model->data(id, Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 200));
    EXPECT_TRUE(model->data(id, Qt::ToolTipRole).toString().contains(QStringLiteral("X")));
    // The link is not up in this test, yet the line must name the identifier column, so the row's
    // own fault has to be reported.
    EXPECT_FALSE(panel->SendRow(0));
    EXPECT_TRUE(panel->StateLabel()->text().contains(QStringLiteral("帧ID"))) << panel->StateLabel()->text().toStdString();

    // In place, the data cell takes what the window's data edit takes from the keyboard.
    const QModelIndex data = model->index(0, SendListModel::kData);
    panel->Table()->setCurrentIndex(data);
    panel->Table()->edit(data);
    // The editor exists just while a cell is being edited, so a null pointer here means that
    // editing did not start.
    auto* editor = panel->Table()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // g and z are dropped while the space and the full stop pass, which leaves 12 3. in the
    // editor.
    QTest::keyClicks(editor, QStringLiteral("1g2 z3."));
    EXPECT_EQ(editor->text(), QStringLiteral("12 3."));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits on the next turn of the event loop
    EXPECT_EQ(model->List().rows[0].dataText, QStringLiteral("12 3."));
}

// A cell typed in place keeps what was typed; one that cannot be sent turns red with its reason.
struct CellCase {
    std::string name;
    // Chooses the frame type, which decides how large an identifier may be.
    bool extended;
    int column;
    const char* text;
    bool red;
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes WithParamInterface rather than TestWithParam, because SendListPane already derives from
// testing::Test and a second such base would be ambiguous.
class SendListCells : public SendListPane, public ::testing::WithParamInterface<CellCase> {};

TEST_P(SendListCells, KeepTheTextTypedAndAreRedWhenBad)
{
    const CellCase& c = GetParam();
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    // Has to come before the edit: the identifier 800 is red in a standard frame and good in an
    // extended one.
    if (c.extended)
        Edit(0, SendListModel::kFrameType, 1);
    const QModelIndex cell = model->index(0, c.column);
    panel->Table()->setCurrentIndex(cell);
    panel->Table()->edit(cell);
    auto* editor = panel->Table()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Empties the cell's old text. For the cases with empty text no key is typed, so this alone
    // makes the cell empty.
    editor->clear();
    QTest::keyClicks(editor, QString::fromUtf8(c.text));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits on the next turn of the event loop
    EXPECT_EQ(model->data(cell).toString(), QString::fromUtf8(c.text)) << "nothing is cut or dropped";
    const QString reason = model->data(cell, Qt::ToolTipRole).toString();
    // Compares two truth values, so one line covers the cells that must turn red and those that
    // must not.
    EXPECT_EQ(model->data(cell, Qt::BackgroundRole).value<QColor>() == QColor(255, 200, 200), c.red) << reason.toStdString();
    if (c.red) {
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(panel->SendRow(0));
        // The state line has to repeat the tooltip's reason, so both places explain the same
        // fault.
        EXPECT_TRUE(panel->StateLabel()->text().contains(reason)) << panel->StateLabel()->text().toStdString();
    }
}

// The pairs mark the limits. Identifiers end at 7FF for standard and 1FFFFFFF for extended frames,
// data at eight bytes of two digits. Empty data is valid and means length 0, while an empty
// identifier is not. Period and count take whole numbers, and 100001 is above the period's limit.
const CellCase kCells[] = {
    {"IdIsAHexNumber", false, SendListModel::kId, "123", false},
    {"IdNineDigits", true, SendListModel::kId, "123456789", true},
    {"IdStandardAbove7FF", false, SendListModel::kId, "800", true},
    {"IdExtended800", true, SendListModel::kId, "800", false},
    {"IdExtendedAbove1FFFFFFF", true, SendListModel::kId, "20000000", true},
    {"IdEmpty", false, SendListModel::kId, "", true},
    {"DataNineBytes", false, SendListModel::kData, "01 02 03 04 05 06 07 08 09", true},
    {"DataOddDigits", false, SendListModel::kData, "01 2", true},
    {"DataEmptyIsLengthZero", false, SendListModel::kData, "", false},
    {"PeriodFraction", false, SendListModel::kPeriod, "0.5", true},
    {"PeriodTooLarge", false, SendListModel::kPeriod, "100001", true},
    {"CountFraction", false, SendListModel::kCount, "1.5", true},
};

// The names go to gtest unchanged, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, SendListCells, ::testing::ValuesIn(kCells),
                         [](const auto& info) { return info.param.name; });

TEST_F(SendListPane, ARedRowIsNotSentAndTheLineSaysWhy)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    for (int row : {0, 1}) {
        // Three frames 5 ms apart let the good row end by itself, so the test can wait for the
        // runner to stop.
        Edit(row, SendListModel::kPeriod, 5);
        Edit(row, SendListModel::kCount, 3);
    }
    Edit(1, SendListModel::kId, QStringLiteral("800"));  // a standard identifier stops at 7FF
    StartLink();
    // One row that can run is enough for the list to start; the bad one is left out and named in
    // the state line.
    ASSERT_TRUE(panel->StartList());
    // The line counts rows from 1, so the model's row 1 appears as row 2.
    EXPECT_TRUE(panel->StateLabel()->text().contains(QStringLiteral("第 2 行"))) << panel->StateLabel()->text().toStdString();
    ASSERT_TRUE(WaitFor([&] { return !panel->Runner()->IsRunning(); }));
    // The runner may have finished while datagrams are still on their way to the peer, so this is
    // a second wait.
    ASSERT_TRUE(WaitFor([&] { return ReceivedIds().size() >= 3; }));
    WaitFor([] { return false; }, 50);  // anything sent late would be here by now
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t> {0x100, 0x100, 0x100}));
    // A row that was left out must not count as sent.
    EXPECT_EQ(model->data(model->index(1, SendListModel::kSent)).toULongLong(), 0u);
}

TEST_F(SendListPane, EmptyAndRemoteRowsSendOneRecordOfTheirLength)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    // Emptying the data is enough to bring the length to 0; the length cell is not touched for
    // this row.
    Edit(0, SendListModel::kData, QString());
    Edit(1, SendListModel::kFrameFormat, 1);
    EXPECT_FALSE(model->flags(model->index(1, SendListModel::kData)) & Qt::ItemIsEditable) << "a remote frame has no data";
    // With no data to derive it from, a remote frame's length is set directly.
    Edit(1, SendListModel::kLength, 3);
    EXPECT_EQ(model->data(model->index(0, SendListModel::kLength)).toInt(), 0);
    StartLink();
    EXPECT_TRUE(panel->SendRow(0));
    EXPECT_TRUE(panel->SendRow(1));
    ASSERT_TRUE(WaitFor([&] { return peer.Datagrams().size() >= 2; }));
    // Byte 0: bit 6 remote, bits 3-0 length; bytes 1-4 identifier; 5-12 data.
    EXPECT_EQ(peer.Datagrams()[0].toHex(), QByteArray("00000001000000000000000000"));
    // 0x43 is bit 6 for remote plus length 3. The identifier 00000100 follows, and the eight data
    // bytes are sent as zeros.
    EXPECT_EQ(peer.Datagrams()[1].toHex(), QByteArray("43000001000000000000000000"));
}

TEST_F(SendListPane, DoubleClickAndSpaceSendARowOnce)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    Edit(0, SendListModel::kId, QStringLiteral("0111"));
    Edit(1, SendListModel::kId, QStringLiteral("0222"));
    // The failed attempt must leave no mark: the counters checked at the end still stand at one
    // for both rows.
    EXPECT_FALSE(panel->SendRow(0)) << "the link is not up";
    EXPECT_TRUE(panel->StateLabel()->text().contains(QStringLiteral("连接未建立")));
    StartLink();

    QTableView* table = panel->Table();
    // visualRect gives viewport coordinates, so the clicks have to go to the viewport and not to
    // the table itself.
    const QRect cell = table->visualRect(model->index(1, SendListModel::kName));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());  // a double-click's first click
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // Space sends the current row. Choosing the other row, and expecting 0222 before 0111, shows
    // which action sent which frame.
    table->setCurrentIndex(model->index(0, SendListModel::kName));
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_TRUE(WaitFor([&] { return ReceivedIds().size() >= 2; }));
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t> {0x0222, 0x0111}));
    EXPECT_EQ(dlg->Connection().SendCount(), 2) << "listed and counted like every sent frame";
    EXPECT_EQ(model->data(model->index(0, SendListModel::kSent)).toULongLong(), 1u);
    EXPECT_EQ(model->data(model->index(1, SendListModel::kSent)).toULongLong(), 1u);
    // Sending a single row does not start the runner.
    EXPECT_FALSE(panel->Runner()->IsRunning());
}

TEST_F(SendListPane, SequenceRunsWithItsRowHighlightedAndStops)
{
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    Edit(0, SendListModel::kId, QStringLiteral("0001"));
    Edit(1, SendListModel::kId, QStringLiteral("0002"));
    Edit(2, SendListModel::kId, QStringLiteral("0003"));
    // Two frames from row 0, then the sequence moves on to row 1 and stays there, since count 0
    // has no end. Row 2 is therefore not reached.
    Edit(0, SendListModel::kCount, 2);
    Edit(0, SendListModel::kPeriod, 5);
    Edit(1, SendListModel::kCount, 0);  // holds the sequence until stopped
    Edit(1, SendListModel::kPeriod, 20);
    // Click instead of setChecked, so the box reacts as it does for a user. Sequence mode is also
    // what enables the loop count.
    panel->SequenceCheck()->click();
    EXPECT_TRUE(panel->LoopsSpin()->isEnabled());
    StartLink();

    QTest::mouseClick(panel->StartButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->Runner()->IsRunning());
    EXPECT_FALSE(panel->StartButton()->isEnabled());
    EXPECT_FALSE(panel->AddButton()->isEnabled()) << "rows keep their places while the list runs";
    // Row 1 being the running row means that row 0 has finished, so the highlight must have moved
    // with it.
    ASSERT_TRUE(WaitFor([&] { return panel->Runner()->RunningRow() == 1; }));
    EXPECT_EQ(model->data(model->index(1, SendListModel::kName), Qt::BackgroundRole).value<QColor>(),
              QColor(255, 236, 160));
    EXPECT_FALSE(model->data(model->index(0, SendListModel::kName), Qt::BackgroundRole).isValid());
    // Five identifiers are the two of row 0 and at least three of row 1.
    ASSERT_TRUE(WaitFor([&] { return ReceivedIds().size() >= 5; }));
    ASSERT_TRUE(WaitFor([&] { return model->data(model->index(1, SendListModel::kSent)).toULongLong() >= 3; }))
        << "the sent column follows";

    QTest::mouseClick(panel->StopButton(), Qt::LeftButton);
    // Stopping takes effect within the click, so neither this check nor the one for the highlight
    // waits.
    EXPECT_FALSE(panel->Runner()->IsRunning());
    EXPECT_FALSE(model->data(model->index(1, SendListModel::kName), Qt::BackgroundRole).isValid());
    const std::vector<uint32_t> ids = ReceivedIds();
    ASSERT_GE(ids.size(), 5u);
    // Compares just the first three, because how many frames row 1 sends before the stop depends
    // on timing.
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.begin() + 3), (std::vector<uint32_t> {1, 1, 2}));
    // Identifier 3 belongs to the row behind the endless one, so its absence shows that the
    // sequence did not move on.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 3u), 0);
}

TEST_F(SendListPane, ClosingTheWindowWithARunningListEndsIt)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    Edit(0, SendListModel::kPeriod, 1);
    StartLink();
    ASSERT_TRUE(panel->StartList());
    ASSERT_TRUE(WaitFor([&] { return ReceivedIds().size() >= 3; }));
    // What was sent before the window went may still wait in the peer's socket (a late row sends
    // its missed cycles at once), so the peer takes all of it first.
    const size_t sentBefore = size_t(dlg->Connection().SendCount());
    tester.reset();
    dlg.reset();  // the connection goes before the pane; nothing may reach it afterwards
    // The result is ignored on purpose: if datagrams are missing, the wait simply runs out, and
    // the check below sets an upper bound only.
    WaitFor([&] { return ReceivedIds().size() >= sentBefore; }, 5000);
    WaitFor([] { return false; }, 50);
    // The bound leaves room for one frame sent after the count was read.
    EXPECT_LE(ReceivedIds().size(), sentBefore + 1) << "nothing is sent once the window is gone";
}

TEST_F(SendListPane, StartWithNothingToRunSaysWhy)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    // A period of 0 gives the list nothing to repeat, so the row does not take part and the
    // message has to mention the period.
    Edit(0, SendListModel::kPeriod, 0);
    QTest::mouseClick(panel->StartButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->Runner()->IsRunning());
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("周期"))) << MessageBox::lastText().toStdString();
}

TEST_F(SendListPane, CsvExportAndImportWithBadLines)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    // A comma and non-ASCII characters in the name test the quoting and the encoding of the file
    // on the way out and back.
    Edit(1, SendListModel::kName, QStringLiteral("名字, with comma"));
    Edit(1, SendListModel::kFrameFormat, 1);
    Edit(1, SendListModel::kLength, 8);
    const SendList before = model->List();
    // Given without an extension, to check that the export adds .csv itself.
    const QString path = dir.filePath(QStringLiteral("list"));
    MessageBox::setNextPath(path);
    QTest::mouseClick(panel->ExportButton(), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".csv")));

    // Makes the list differ from the exported one, so that equality afterwards can come only from
    // the import.
    QTest::mouseClick(panel->DeleteButton(), Qt::LeftButton);
    MessageBox::setNextPath(path + QStringLiteral(".csv"));
    // The list still has a row, so the import will ask; the answer has to be waiting before the
    // click.
    MessageBox::setNextAnswer(SendListPanel::kReplaceRows);
    QTest::mouseClick(panel->ImportButton(), Qt::LeftButton);
    SendList expected = before;
    expected.rows[1].dataText.clear();  // a remote frame carries no data, so none is written
    EXPECT_EQ(model->List(), expected);
    // Counted since SetUp, so this also shows that the export reported nothing.
    EXPECT_EQ(MessageBox::shownTexts().size(), 1) << "the question, and no error";

    QFile bad(dir.filePath(QStringLiteral("bad.csv")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("enabled,name,type,format,id,length,data,period_ms,count\n"
              "1,ok,standard,data,1,1,01,10,0\n"
              "1,bad,standard,data,1,1,01,ten,0\n"
              "1,ok2,extended,remote,2,2,,0,1\n");
    // Writes out what is still buffered; the import opens the file by its name and reads what is
    // on disk.
    bad.close();
    MessageBox::setNextPath(bad.fileName());
    MessageBox::setNextAnswer(SendListPanel::kReplaceRows);
    QTest::mouseClick(panel->ImportButton(), Qt::LeftButton);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->List().rows[1].name, QStringLiteral("ok2"));
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("第 3 行"))) << MessageBox::lastText().toStdString();
}

struct ImportCase {
    std::string name;
    // The button the message box will report as pressed. The pane's own choices are standard
    // button values too, so Cancel fits in the same field.
    QMessageBox::StandardButton answer;
    std::vector<const char*> names;  // the list's rows afterwards
};

void PrintTo(const ImportCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendListImport : public SendListPane, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(SendListImport, AsksBeforeTheRowsOfTheListGo)
{
    const ImportCase& c = GetParam();
    QFile csv(dir.filePath(QStringLiteral("two.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("enabled,name,type,format,id,length,data,period_ms,count\n"
              "1,new1,standard,data,1,1,01,10,0\n"
              "1,new2,standard,data,2,1,02,10,0\n");
    csv.close();
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    Edit(0, SendListModel::kName, QStringLiteral("old"));
    // Adding and naming the old row has already marked the document as changed. Clearing here
    // leaves the import's own signals to be counted.
    modified->clear();
    MessageBox::clearRecorded();

    MessageBox::setNextPath(csv.fileName());
    MessageBox::setNextAnswer(c.answer);
    QTest::mouseClick(panel->ImportButton(), Qt::LeftButton);
    // One text means that the question was asked and no error followed it.
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(MessageBox::lastButtonTexts(), (QStringList {QStringLiteral("替换"), QStringLiteral("追加"), QStringLiteral("取消")}));
    std::vector<std::string> names;
    for (const SendListRow& r : model->List().rows)
        names.push_back(r.name.toStdString());
    // Turned into strings so that the contents are compared, not the pointers.
    EXPECT_EQ(names, std::vector<std::string>(c.names.begin(), c.names.end()));
    // The document counts as changed for Replace and Append but stays untouched on Cancel.
    EXPECT_EQ(modified->isEmpty(), c.answer == QMessageBox::Cancel);
}

// Append puts the imported rows behind the existing one, in the order of the file.
const ImportCase kImports[] = {
    {"Replace", SendListPanel::kReplaceRows, {"new1", "new2"}},
    {"Append", SendListPanel::kAppendRows, {"old", "new1", "new2"}},
    {"Cancel", QMessageBox::Cancel, {"old"}},
};

INSTANTIATE_TEST_SUITE_P(Answers, SendListImport, ::testing::ValuesIn(kImports),
                         [](const auto& info) { return info.param.name; });

// A FIFO chosen by mistake is refused at once: opening it for reading would wait for a writer.
TEST_F(SendListPane, ImportRefusesAFifoWithoutWaitingForAWriter)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    const SendList before = model->List();
    // mkfifo takes the name as bytes in the file system's encoding, and decodeName turns them back
    // for the dialog.
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("list.csv")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // Should the import wait after all, a writer comes after 5 s and ends the wait, so the test
    // fails instead of hanging.
    std::thread writer([&fifo] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is reading, so the
        // thread also ends when the import has refused the file as it should.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    MessageBox::clearRecorded();
    MessageBox::setNextPath(QFile::decodeName(fifo));
    QTest::mouseClick(panel->ImportButton(), Qt::LeftButton);
    // The thread sleeps in either case, so this test takes about five seconds even when it passes.
    writer.join();
    EXPECT_EQ(model->List(), before);
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("list.csv"))) << MessageBox::lastText().toStdString();
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("not a regular file"))) << MessageBox::lastText().toStdString();
}

TEST_F(SendListPane, ImportWithoutAGoodRowKeepsTheList)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    const SendList before = model->List();
    QFile csv(dir.filePath(QStringLiteral("bad.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("enabled,name,type,format,id,length,data,period_ms,count\n1,bad,standard,data,800,1,01,10,0\n");
    csv.close();
    MessageBox::setNextPath(csv.fileName());
    QTest::mouseClick(panel->ImportButton(), Qt::LeftButton);
    EXPECT_EQ(model->List(), before);
    // With no row to bring in, there is nothing to ask about and the present rows are not put at
    // risk.
    ASSERT_EQ(MessageBox::shownTexts().size(), 1) << "no question, only the error";
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("第 2 行"))) << MessageBox::lastText().toStdString();
}

TEST_F(SendListPane, ImportIntoAnEmptyListAsksNothing)
{
    QFile csv(dir.filePath(QStringLiteral("one.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("enabled,name,type,format,id,length,data,period_ms,count\n1,new1,standard,data,1,1,01,10,0\n");
    csv.close();
    MessageBox::setNextPath(csv.fileName());
    QTest::mouseClick(panel->ImportButton(), Qt::LeftButton);
    // An empty list has nothing to lose, so the import goes ahead without the question and without
    // a prepared answer.
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->List().rows[0].name, QStringLiteral("new1"));
}

TEST_F(SendListPane, ListGoesIntoTheWindowsSidecarObject)
{
    QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
    Edit(0, SendListModel::kName, QStringLiteral("kept"));
    panel->SequenceCheck()->click();
    // A loop count of 0 means without end, which the spin box shows as a word instead of a number.
    panel->LoopsSpin()->setValue(0);
    QJsonObject window;
    dlg->StoreSidecarSettings(window);
    // A second window that has not been initialised: its pane must already accept the settings at
    // this stage.
    CBrelvoDlg other;
    other.LoadSidecarSettings(window);
    // Rows, sequence mode and loop count all have to travel in the object, so the three are
    // compared separately.
    EXPECT_EQ(other.SendList()->Model()->List(), model->List());
    EXPECT_TRUE(other.SendList()->SequenceCheck()->isChecked());
    EXPECT_EQ(other.SendList()->LoopsSpin()->text(), QStringLiteral("无限"));
}

} // namespace
