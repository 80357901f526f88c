// The project's sidecar document seen from the application: its settings reach the windows when
// the project opens, a damaged one is ignored with a word in the status bar, and saving a window
// writes its part without touching the window file's form.
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/CBrelvoDoc.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameListModel.h"
#include "channel/TraceView.h"
#include "panes/CMainFrame.h"
#include "persist/ProjectSidecar.h"

namespace {

class SidecarAppTest : public AppFixture {
protected:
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
    CBrelvoDlg* Window(int i) const { return app->OpenWindows().at(i); }
    QString project;
};

TEST_F(SidecarAppTest, SettingsReachTheirWindowsWhenTheProjectOpens)
{
    project = MakeProject(QStringLiteral("demo"), { 0, 0 });
    WriteSidecar(R"({"version": 1, "windows": {"demo_1.show":
                     {"busBitRate": 250000, "view": "byId", "timeColumn": "wallClock", "later": true}}})");
    Remember(project);
    Start();
    ASSERT_EQ(app->OpenWindows().size(), 2);
    EXPECT_EQ(Window(0)->Connection().BusBitRate(), 250000);
    EXPECT_TRUE(Window(0)->Trace()->ByIdButton()->isChecked());
    EXPECT_EQ(Window(0)->FrameModel()->TimeMode(), FrameListModel::TimeColumn::WallClock);
    EXPECT_EQ(Window(1)->Trace()->Settings(), TraceViewSettings {});
    EXPECT_FALSE(app->OpenFrames().at(0)->Document()->IsModified());
    EXPECT_TRUE(app->MainFrame()->statusBar()->currentMessage().isEmpty());
}

TEST_F(SidecarAppTest, ADamagedDocumentIsIgnoredAndSaidSo)
{
    project = MakeProject(QStringLiteral("demo"), { 0 });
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
    const QByteArray before = ReadFile(windowFile);

    CBrelvoDlg* dlg = Window(0);
    QComboBox* rates = dlg->Trace()->BitRateCombo();
    rates->setCurrentIndex(rates->findData(1000000));
    Q_EMIT rates->activated(rates->currentIndex());
    CBrelvoDoc* doc = app->OpenFrames().at(0)->Document();
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->OnSaveDocument(doc->PathName()));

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

} // namespace
