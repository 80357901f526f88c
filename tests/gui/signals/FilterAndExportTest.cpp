// Message names in the window's filter bar, and the signals of the listed frames written as signal
// CSV by the export and by a capture.
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "SignalWindowFixture.h"
#include "app/MessageBox.h"
#include "channel/CaptureControls.h"
#include "channel/FrameFilterBar.h"
#include "channel/FrameListPanel.h"

namespace {

// Drives the filter bar and the capture controls as a user would and compares the result with
// values worked out by hand. Records enter through Receive, which flushes the model, so the
// numbers read here from column 0 are those of the frames left after filtering. The CSV tests
// share a fixture that loads the database and switches MessageBox to test mode. Export and capture
// are fed the same three records and must produce the same expected lines.
QStringList ShownNumbers(const CBrelvoDlg& dlg)
{
    QStringList numbers;
    for (int row = 0; row < dlg.FrameModel()->rowCount(); ++row)
        numbers << dlg.FrameModel()->index(row, 0).data().toString();
    return numbers;
}

TEST_F(SignalWindow, FilterBarTakesMessageNamesAndSignalConditions)
{
    FrameFilterBar* bar = dlg->ListPanel()->FilterBar();
    EXPECT_TRUE(bar->MessageEdit()->isHidden()) << "no database: no field";
    LoadDatabase();
    EXPECT_FALSE(bar->MessageEdit()->isHidden());
    Receive(EngineFast() + EngineSlow() + CellsGroup1() + Unknown() + Eec1FromSa3A());

    bar->MessageEdit()->setFocus();
    // Frame 1 carries 2000 rpm and frame 2 only 1000, so just frame 1 passes. Frame 5 also decodes
    // to 2000 in a signal called EngineSpeed, but it belongs to EEC1, so the message part of the
    // condition keeps it out.
    QTest::keyClicks(bar->MessageEdit(), QStringLiteral("EngineData.EngineSpeed>1500"));
    EXPECT_EQ(ShownNumbers(*dlg), QStringList { QStringLiteral("1") });
    // Names without a condition, separated by a comma, are alternatives: frames 1 and 2 are
    // EngineData and frame 5 is EEC1. The plain name matches although the list shows that frame
    // with its source address.
    bar->MessageEdit()->setText(QStringLiteral("EngineData, EEC1"));
    EXPECT_EQ(ShownNumbers(*dlg), (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5") }));

    // A name must match in full: "Engine" is only the beginning of EngineData. The filter set
    // before it does not stay in force either, so all five frames return.
    bar->MessageEdit()->setText(QStringLiteral("Engine"));
    EXPECT_EQ(bar->ErrorLabel()->text(), QStringLiteral("报文：没有名为“Engine”的报文"));
    EXPECT_EQ(ShownNumbers(*dlg).size(), 5) << "a text that cannot be read filters nothing";

    // Kept in the sidecar as typed, and read again by another window with the database.
    bar->MessageEdit()->setText(QStringLiteral("BatteryCells.Cell2Voltage"));
    QJsonObject window;
    dlg->StoreSidecarSettings(window);
    EXPECT_EQ(window.value(QStringLiteral("filter")).toObject().value(QStringLiteral("messages")).toString(),
        QStringLiteral("BatteryCells.Cell2Voltage"));
    CBrelvoDlg other;
    // The database travels in the same sidecar object, with a path relative to the project folder,
    // so the provider has to be set before the settings are loaded.
    other.SetProjectPathProvider([this] { return project; });
    other.Initialise();
    other.LoadSidecarSettings(window);
    // An empty error shows that the name was resolved against the database loaded from the
    // sidecar, whatever order the settings are applied in.
    EXPECT_EQ(other.ListPanel()->FilterBar()->ErrorLabel()->text(), QString());
    EXPECT_TRUE(other.ListPanel()->FilterBar()->Current().filter.messages.IsActive());
}

TEST_F(SignalWindow, ANameTypedKeepsItsFieldAndSaysWhyWithoutTheDatabase)
{
    FilterTexts texts;
    texts.messages = QStringLiteral("EngineData");
    dlg->ListPanel()->FilterBar()->SetTexts(texts);
    FrameFilterBar* bar = dlg->ListPanel()->FilterBar();
    // The field is normally hidden without a database, but one that holds text stays visible, so
    // that the user can see and clear it.
    EXPECT_FALSE(bar->MessageEdit()->isHidden());
    EXPECT_EQ(bar->ErrorLabel()->text(), QStringLiteral("报文：没有载入数据库，无法按报文名筛选"));
    // Loading the database evaluates the text again without any new input in the field.
    LoadDatabase();
    EXPECT_EQ(bar->ErrorLabel()->text(), QString());
    Receive(Unknown() + EngineSlow());
    EXPECT_EQ(ShownNumbers(*dlg), QStringList { QStringLiteral("2") });
}

class SignalExport : public SignalWindow {
protected:
    void SetUp() override
    {
        SignalWindow::SetUp();
        // In this mode the path and filter handed to setNextPath and setNextFilter stand in for
        // the user's choice in the file dialog. The setting is static, so TearDown has to switch
        // it off for the tests that follow.
        MessageBox::setTestMode(true);
        LoadDatabase();
    }
    void TearDown() override { MessageBox::setTestMode(false); }
    // The file's lines without their times (the list's frames carry the wall clock).
    static QStringList LinesWithoutTimes(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Starts at 1 to keep the header whole. In the other lines the part up to the first comma
        // is the time; later commas, such as the one in "D, sport", are untouched.
        for (qsizetype i = 1; i < lines.size(); ++i)
            lines[i] = lines[i].section(u',', 1);
        return lines;
    }
    // Three signals from EngineFast and two from CellsGroup1. The unknown frame adds no line, the
    // value 160 is written although it is above its range, and the text containing a comma is
    // quoted.
    const QStringList expected = { QStringLiteral("time,direction,message,signal,value,unit,text"),
        QStringLiteral("Rx,EngineData,EngineSpeed,2000,rpm,"), QStringLiteral("Rx,EngineData,CoolantTemp,160,°C,"),
        QStringLiteral("Rx,EngineData,Gear,3,,\"D, sport\""), QStringLiteral("Rx,BatteryCells,CellGroup,1,,"),
        QStringLiteral("Rx,BatteryCells,Cell2Voltage,3.3,V,") };
};

TEST_F(SignalExport, ExportWritesTheSignalsOfTheListedFrames)
{
    Receive(EngineFast() + Unknown() + CellsGroup1());
    CaptureControls* capture = dlg->Capture();
    EXPECT_TRUE(capture->SaveFilter().endsWith(QStringLiteral(";;信号 CSV (*.csv)")));
    // The path is given without an extension; the file is then looked for as values.csv. Path and
    // filter must both be set before the click that asks for them.
    MessageBox::setNextPath(dir.filePath(QStringLiteral("values")));
    MessageBox::setNextFilter(QStringLiteral("信号 CSV (*.csv)"));
    capture->ExportButton()->click();
    EXPECT_EQ(LinesWithoutTimes(dir.filePath(QStringLiteral("values.csv"))), expected);
    // The frame count includes the unknown frame, while the value count is 3 + 2 = 5.
    EXPECT_EQ(capture->StatusLine()->text(), QStringLiteral("已导出 3 帧的 5 个信号值：values.csv"));

    dlg->Databases().SetChoices({});
    EXPECT_FALSE(capture->SaveFilter().contains(QStringLiteral("信号 CSV"))) << "no database: not offered";
}

TEST_F(SignalExport, CaptureWritesTheSignalsOfEveryFrame)
{
    CaptureControls* capture = dlg->Capture();
    const QString path = dir.filePath(QStringLiteral("capture.csv"));
    // An assertion that stops the test, since without a running capture the comparisons below
    // would mean nothing. The capture has to start before the first record arrives.
    ASSERT_TRUE(capture->StartSignalCapture(path)) << capture->StatusLine()->text().toStdString();
    Receive(EngineFast() + Unknown());
    // A second read adds to the same file, and the header is still expected only once.
    Receive(CellsGroup1());
    capture->StopCapture();
    EXPECT_EQ(LinesWithoutTimes(path), expected);
    EXPECT_TRUE(capture->StatusLine()->text().startsWith(QStringLiteral("记录已结束：capture.csv，共 3 帧")))
        << capture->StatusLine()->text().toStdString();
}

} // namespace
