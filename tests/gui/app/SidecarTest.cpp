// The project's sidecar document seen from the application: its settings reach the windows when
// the project opens, a damaged one is ignored with a word in the status bar, and saving a window
// writes its part without touching the window file's form.
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "../channel/ChannelTestSupport.h"
#include "AppFixture.h"
#include "app/CBrelvoDoc.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameFilterBar.h"
#include "channel/FrameListModel.h"
#include "channel/FrameListPanel.h"
#include "channel/SendListModel.h"
#include "channel/SendListPanel.h"
#include "channel/TraceView.h"
#include "panes/CMainFrame.h"
#include "persist/ProjectSidecar.h"

namespace {

// Checks that per-window settings survive the trip between the sidecar JSON and the open windows,
// in both directions. A test makes a project, remembers its path and starts the application, which
// opens that project; project has to be set before a sidecar is written, since the sidecar's path
// is derived from it. The saving tests change a window through its widgets and models and save its
// document. Then they destroy the application and start a new one, so what comes back can only
// have been read from disk.
class SidecarAppTest : public AppFixture {
protected:
    // Must run after project is set and before Start, which reads the document. The ASSERT leaves
    // only this helper, so a failed open is recorded while the calling test runs on.
    void WriteSidecar(const QByteArray& bytes)
    {
        QFile f(ProjectSidecar::PathFor(project));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts from 0 while the files count from 1: Window(0) is demo_1.show.
    CBrelvoDlg* Window(int i) const { return app->OpenWindows().at(i); }
    QString project;
};

TEST_F(SidecarAppTest, SettingsReachTheirWindowsWhenTheProjectOpens)
{
    project = MakeProject(QStringLiteral("demo"), { 0, 0 });
    // Only the first window has an entry, so the second shows what a window gets without one. The
    // key "later" is unknown to the program and must not spoil the settings beside it.
    WriteSidecar(R"({"version": 1, "windows": {"demo_1.show":
                     {"busBitRate": 250000, "view": "byId", "timeColumn": "wallClock", "later": true}}})");
    Remember(project);
    Start();
    ASSERT_EQ(app->OpenWindows().size(), 2);
    EXPECT_EQ(Window(0)->Connection().BusBitRate(), 250000);
    EXPECT_TRUE(Window(0)->Trace()->ByIdButton()->isChecked());
    EXPECT_EQ(Window(0)->FrameModel()->TimeMode(), FrameListModel::TimeColumn::WallClock);
    EXPECT_EQ(Window(1)->Trace()->Settings(), TraceViewSettings {});
    // Applied settings are not an edit; a set flag would make closing an untouched window ask to
    // save.
    EXPECT_FALSE(app->OpenFrames().at(0)->Document()->IsModified());
    EXPECT_TRUE(app->MainFrame()->statusBar()->currentMessage().isEmpty());
}

TEST_F(SidecarAppTest, ADamagedDocumentIsIgnoredAndSaidSo)
{
    project = MakeProject(QStringLiteral("demo"), { 0 });
    // The text breaks off inside the number, so the JSON does not parse and the window opens with
    // default settings.
    WriteSidecar("{\"version\": 1, \"windows\": {\"demo_1.show\": {\"busBitRate\": 2500");
    Remember(project);
    Start();
    ASSERT_EQ(app->OpenWindows().size(), 1);
    EXPECT_EQ(Window(0)->Trace()->Settings(), TraceViewSettings {});
    const QString message = app->MainFrame()->statusBar()->currentMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("demo.brelvo.json"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("已忽略"))) << message.toStdString();
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()); // no dialog stops the opening
}

TEST_F(SidecarAppTest, SavingAWindowWritesItsPartAndLeavesTheWindowFileAsItWas)
{
    project = MakeProject(QStringLiteral("demo"), { 0, 0 });
    WriteSidecar(R"({"version": 1, "windows": {"demo_2.show": {"view": "byId", "later": [1, 2]}}})");
    Remember(project);
    Start();
    const QString windowFile = QFileInfo(project).dir().filePath(QStringLiteral("demo_1.show"));
    // Read after the start and before the edit, so the comparison below covers the save alone.
    const QByteArray before = ReadFile(windowFile);

    CBrelvoDlg* dlg = Window(0);
    QComboBox* rates = dlg->Trace()->BitRateCombo();
    rates->setCurrentIndex(rates->findData(1000000));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test sends it itself.
    Q_EMIT rates->activated(rates->currentIndex());
    CBrelvoDoc* doc = app->OpenFrames().at(0)->Document();
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->OnSaveDocument(doc->PathName()));

    // The bit rate is kept in the sidecar, so the window's own file stays the same byte for byte.
    EXPECT_EQ(ReadFile(windowFile), before);
    const QJsonObject root = QJsonDocument::fromJson(ReadFile(ProjectSidecar::PathFor(project))).object();
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 1);
    const QJsonObject windows = root.value(QStringLiteral("windows")).toObject();
    EXPECT_EQ(
        windows.value(QStringLiteral("demo_1.show")).toObject().value(QStringLiteral("busBitRate")).toInt(),
        1000000);
    // The other window's part, with the key this program does not know, is untouched.
    EXPECT_EQ(windows.value(QStringLiteral("demo_2.show"))
                  .toObject()
                  .value(QStringLiteral("later"))
                  .toArray()
                  .size(),
        2);
    EXPECT_FALSE(
        windows.value(QStringLiteral("demo_2.show")).toObject().contains(QStringLiteral("busBitRate")));

    // Opened again, the window has its bit rate back.
    app->ExitInstance();
    app.reset();
    Start();
    EXPECT_EQ(Window(0)->Connection().BusBitRate(), 1000000);
}

TEST_F(SidecarAppTest, AWindowsFilterComesBackWithTheProjectAndHidesRows)
{
    project = MakeProject(QStringLiteral("demo"), { 0, 0 });
    // The second window's filter is damaged: it opens unfiltered.
    WriteSidecar(
        R"({"version": 1, "windows": {"demo_2.show": {"filter": {"direction": "up", "identifiers": "7"}}}})");
    Remember(project);
    Start();
    FrameFilterBar* bar = Window(0)->ListPanel()->FilterBar();
    bar->TypeCombo()->setFocus();
    bar->TypeCombo()->setCurrentIndex(int(FrameTypeChoice::kStandard));
    Q_EMIT bar->TypeCombo()->activated(bar->TypeCombo()->currentIndex());
    // Typed key by key, since setText would not emit textEdited as a user's typing does.
    QTest::keyClicks(bar->IdentifierEdit(), QStringLiteral("100-1FF"));
    CBrelvoDoc* doc = app->OpenFrames().at(0)->Document();
    EXPECT_TRUE(doc->IsModified()) << "a filter typed is a change to save";
    ASSERT_TRUE(doc->OnSaveDocument(doc->PathName()));

    app->ExitInstance();
    app.reset();
    Start();
    ASSERT_EQ(app->OpenWindows().size(), 2);
    FilterTexts expected;
    expected.type = FrameTypeChoice::kStandard;
    expected.identifiers = QStringLiteral("100-1FF");
    EXPECT_EQ(Window(0)->ListPanel()->FilterBar()->Texts(), expected);
    // The damaged filter is dropped whole: its identifiers text "7" is not kept either.
    EXPECT_EQ(Window(1)->ListPanel()->FilterBar()->Texts(), FilterTexts {});
    EXPECT_FALSE(app->OpenFrames().at(0)->Document()->IsModified()) << "restoring is no change";

    // Frames arriving now: the list shows only those the restored filter lets through.
    QByteArray records;
    // Against 100-1FF, 0x050 lies below and 0x200 above; 0x150 is inside, and 0x1FF is the upper
    // bound, which counts as inside.
    for (uint32_t id : { 0x050u, 0x150u, 0x1FFu, 0x200u })
        records += Record13(false, false, id, { 0x11 });
    records += Record13(true, false, 0x150, { 0x22 }); // extended: hidden by the frame type
    CBrelvoDlg* dlg = Window(0);
    dlg->Connection().DecodeReceived(
        reinterpret_cast<const uint8_t*>(records.constData()), int(records.size()));
    EXPECT_EQ(dlg->Connection().Rows().Count(), 5) << "the store keeps every frame";
    ASSERT_EQ(dlg->FrameModel()->ShownRowCount(), 2);
    const QModelIndex first = dlg->FrameModel()->index(0, 0);
    const QModelIndex second = dlg->FrameModel()->index(1, 0);
    // Column 0 keeps the number from the store: 0x150 came second and 0x1FF third, so the two
    // shown rows read 2 and 3, not 1 and 2.
    EXPECT_EQ(first.data().toString(), QStringLiteral("2"));
    EXPECT_EQ(second.data().toString(), QStringLiteral("3"));
}

TEST_F(SidecarAppTest, SendListSurvivesSaveCloseAndReopen)
{
    project = MakeProject(QStringLiteral("demo"), { 0, 0 });
    Remember(project);
    Start();
    SendList list;
    SendListRow a;
    a.name = QStringLiteral("唤醒");
    a.idText = QStringLiteral("18FF0102");
    a.extended = true;
    a.dataText = QStringLiteral("01 02 03");
    a.periodText = QStringLiteral("20");
    a.countText = QStringLiteral("3");
    SendListRow b = a;
    b.enabled = false;
    b.idText = QStringLiteral("12G");  // kept as typed, shown red
    list.rows = {a, b};
    list.sequence = true;
    list.loops = 4;
    SendListModel* model = Window(0)->SendList()->Model();
    model->SetList(list);
    // The sequence flag and the loop count are also set through their widgets, to the values
    // already in list, so the comparison at the end covers them.
    Window(0)->SendList()->SequenceCheck()->setChecked(true);
    Window(0)->SendList()->LoopsSpin()->setValue(4);
    model->setData(model->index(0, SendListModel::kName), QStringLiteral("唤醒 1"));
    // The expected list follows the cell edit, so that it still equals what the window is to save.
    list.rows[0].name = QStringLiteral("唤醒 1");
    CBrelvoDoc* doc = app->OpenFrames().at(0)->Document();
    EXPECT_TRUE(doc->IsModified()) << "an edited list is a change to save";
    ASSERT_TRUE(doc->OnSaveDocument(doc->PathName()));

    app->ExitInstance();
    app.reset();
    Start();
    ASSERT_EQ(app->OpenWindows().size(), 2);
    // Compares the whole list, including the disabled row and the identifier 12G, which is not
    // valid hexadecimal and yet comes back as typed.
    EXPECT_EQ(Window(0)->SendList()->Model()->List(), list);
    EXPECT_TRUE(Window(0)->SendList()->SequenceCheck()->isChecked());
    EXPECT_TRUE(Window(1)->SendList()->Model()->List().rows.empty());
    EXPECT_FALSE(app->OpenFrames().at(0)->Document()->IsModified()) << "loading the list changes nothing";
}

} // namespace
