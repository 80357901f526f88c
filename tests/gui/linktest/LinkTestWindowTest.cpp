// The link test window of a connection window, driven through its real controls against a
// loopback echo peer on 127.0.0.1: a test run to its end, limits that fail, input that is refused,
// stopping, saving, and the window's periodic sending around a test.
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "../../e2e/sim/SimProcess.h"
#include "LoopbackPeers.h"
#include "WaitFor.h"
#include "app/MessageBox.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CEditHexId.h"
#include "linktest/LinkTestDialog.h"
#include "linktest/LinkTestPlots.h"

namespace {

constexpr int kRunTimeoutMs = 30000;
constexpr int kAutoSendPeriodMs = 50;

void Click(QPushButton* button)
{
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

std::string S(const QString& s)
{
    return s.toStdString();
}

double SumOf(const QLineSeries* line)
{
    double sum = 0;
    for (const QPointF& p : line->points())
        sum += p.y();
    return sum;
}

double SumOf(const QBarSeries* bars)
{
    double sum = 0;
    for (const QBarSet* set : bars->barSets()) {
        for (int i = 0; i < set->count(); ++i)
            sum += set->at(i);
    }
    return sum;
}

// A connection window as a TCP client of an echo peer, its link started and its periodic
// sending on, and its test window open.
class LinkTestWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        MessageBox::clearRecorded();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        dlg.reset();
        MessageBox::setTestMode(false);
    }

    void Open(RecordEchoPeer& peer, bool startLink = true) { Open(peer.Port(), startLink); }

    void Open(uint16_t peerPort, bool startLink = true)
    {
        dlg = std::make_unique<CBrelvoDlg>();
        SaveData& r = dlg->Record();
        r.m_CommuCtrlData.NetWorkMode = kTcpClient;
        r.m_CommuCtrlData.LocalPort = 0;
        const uint8_t ip[4] = { 127, 0, 0, 1 };
        std::copy(ip, ip + 4, r.m_CommuCtrlData.RemoteIp);
        r.m_CommuCtrlData.RemotePort = peerPort;
        r.m_CommuCtrlData.AutoConnect = 0;
        r.m_FrameCtrlData.strFrameId = "0123";
        r.m_FrameCtrlData.strFrameData = "11 22";
        r.m_FrameCtrlData.AutoSendTime = kAutoSendPeriodMs;
        dlg->SetName("bench.show");
        dlg->Initialise();
        dlg->resize(900, 600);
        dlg->show();
        if (startLink) {
            Click(dlg->StartButton());
            ASSERT_TRUE(WaitFor([&] { return dlg->SendButton()->isEnabled(); }));
            Click(dlg->AutoSendButton());
            ASSERT_EQ(dlg->Connection().AutoSendFlag(), CConnection::kOn);
            ASSERT_TRUE(WaitFor([&] { return SentByWindow() >= 2; }));
        }
        summaries = std::make_unique<QSignalSpy>(dlg.get(), &CBrelvoDlg::linkTestFinished);
        Click(dlg->LinkTestButton());
        test = dlg->LinkTestWindow();
        ASSERT_NE(test, nullptr);
        ASSERT_TRUE(test->isVisible());
    }

    // The test's parameters as a user types them.
    void Set(const QString& rate, const QString& count, int length = 8)
    {
        test->RateEdit()->setText(rate);
        test->AmountCombo()->setCurrentIndex(LinkTestDialog::kByCount);
        test->AmountEdit()->setText(count);
        test->LengthBox()->setValue(length);
    }

    void RunToEnd()
    {
        Click(test->StartButton());
        ASSERT_TRUE(test->IsRunning()) << S(test->StatusLine()->text());
        ASSERT_TRUE(WaitFor([&] { return !test->IsRunning(); }, kRunTimeoutMs));
        ASSERT_TRUE(test->HasResult());
    }

    QString Figure(LinkTestDialog::Figure f) const { return test->FigureLabel(f)->text(); }
    // The status pane's line of the i-th finished test, as it reads now.
    QString SummaryText(int i) const { return summaries->at(i).at(0).value<LinkTestSummary>().Text(); }
    QStringList VerdictLines() const { return test->VerdictLabel()->text().split(QLatin1Char('\n')); }
    int32_t SentByWindow() const { return dlg->Connection().Status().nSendCount; }

    // Periodic sending runs again: the flag is back on and frames keep going out.
    void ExpectPeriodicSendingResumed()
    {
        EXPECT_EQ(dlg->Connection().AutoSendFlag(), CConnection::kOn);
        const int32_t before = SentByWindow();
        EXPECT_TRUE(WaitFor([&] { return SentByWindow() >= before + 2; }, 5000))
            << "no periodic frames after the test";
    }

    QTemporaryDir dir;
    std::unique_ptr<CBrelvoDlg> dlg;
    LinkTestDialog* test = nullptr;
    std::unique_ptr<QSignalSpy> summaries;
};

TEST_F(LinkTestWindow, EchoTestRunsToItsEndWithItsFiguresPlotsAndVerdict)
{
    RecordEchoPeer peer;
    Open(peer);
    Set(QStringLiteral("2000"), QStringLiteral("400"));
    test->MaxLossEdit()->setText(QStringLiteral("0"));
    test->MaxP99Edit()->setText(QStringLiteral("5000"));
    RunToEnd();

    EXPECT_EQ(Figure(LinkTestDialog::kSent), QStringLiteral("400"));
    EXPECT_EQ(Figure(LinkTestDialog::kReceived), QStringLiteral("400"));
    EXPECT_EQ(Figure(LinkTestDialog::kLost), QStringLiteral("0（0 %）"));
    EXPECT_EQ(Figure(LinkTestDialog::kDuplicated), QStringLiteral("0"));
    EXPECT_EQ(Figure(LinkTestDialog::kOutOfOrder), QStringLiteral("0"));
    EXPECT_EQ(Figure(LinkTestDialog::kCorrupted), QStringLiteral("0"));
    for (auto f : { LinkTestDialog::kLatencyP50, LinkTestDialog::kLatencyP99, LinkTestDialog::kLatencyMax })
        EXPECT_TRUE(Figure(f).endsWith(QStringLiteral(" ms"))) << S(Figure(f));
    EXPECT_EQ(VerdictLines(), QStringList { QStringLiteral("通过") });

    // The figures are those of the engine's result, and the plots hold every frame.
    const LinkTestSnapshot& s = test->LastTest();
    EXPECT_EQ(s.counts.sent, 400u);
    EXPECT_EQ(s.latencySamples, 400u);
    EXPECT_EQ(Figure(LinkTestDialog::kLatencyP99),
        QString::number(double(s.latencyP99Us) / 1000.0, 'f', 3) + QStringLiteral(" ms"));
    EXPECT_EQ(SumOf(test->Plots()->LatencyBars()), 400.0);
    EXPECT_EQ(SumOf(test->Plots()->SentLine()), 400.0);
    EXPECT_EQ(SumOf(test->Plots()->ReceivedLine()), 400.0);

    // The status pane's line, and the window's periodic sending is back.
    ASSERT_EQ(summaries->count(), 1);
    EXPECT_TRUE(SummaryText(0).startsWith(QStringLiteral("测试：通过，丢失 0，p99 ")))
        << S(SummaryText(0));
    EXPECT_EQ(test->Summary(), SummaryText(0));
    ExpectPeriodicSendingResumed();
}

struct LimitCase {
    const char* name;
    uint64_t dropEvery;
    const char* maxLoss;
    const char* maxP99;
    const char* failedLimit; // the key the verdict's line names
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailingLimit : public LinkTestWindow, public ::testing::WithParamInterface<LimitCase> { };

TEST_P(FailingLimit, VerdictIsFailNamingTheLimit)
{
    const LimitCase& c = GetParam();
    RecordEchoPeer peer(c.dropEvery);
    Open(peer);
    Set(QStringLiteral("2000"), QStringLiteral("400"));
    test->MaxLossEdit()->setText(QString::fromUtf8(c.maxLoss));
    test->MaxP99Edit()->setText(QString::fromUtf8(c.maxP99));
    RunToEnd();

    const QStringList lines = VerdictLines();
    ASSERT_EQ(lines.size(), 2) << S(test->VerdictLabel()->text());
    EXPECT_EQ(lines[0], QStringLiteral("未通过"));
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.failedLimit))) << S(lines[1]);
    ASSERT_EQ(summaries->count(), 1);
    EXPECT_TRUE(SummaryText(0).startsWith(QStringLiteral("测试：未通过")));
    if (c.dropEvery > 0) {
        EXPECT_EQ(Figure(LinkTestDialog::kLost),
            QStringLiteral("%1（%2 %）").arg(400 / c.dropEvery).arg(100.0 / double(c.dropEvery)));
        EXPECT_EQ(test->LastTest().counts.lost, 400 / c.dropEvery);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, FailingLimit,
    ::testing::Values(LimitCase { "LossAboveItsLimit", 10, "1", "", "max_loss_percent" },
        LimitCase { "LatencyAboveItsLimit", 0, "", "0", "max_latency_p99_ms" }),
    [](const auto& info) { return std::string(info.param.name); });

struct BadInputCase {
    const char* name;
    std::function<void(LinkTestDialog*)> enter;
    const char* reason; // part of the status line's text
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadInput : public LinkTestWindow, public ::testing::WithParamInterface<BadInputCase> { };

TEST_P(BadInput, IsRefusedWithItsReasonAndNoTestRuns)
{
    RecordEchoPeer peer;
    Open(peer);
    Set(QStringLiteral("1000"), QStringLiteral("100"));
    GetParam().enter(test);
    QTest::mouseClick(test->StartButton(), Qt::LeftButton);
    EXPECT_FALSE(test->IsRunning());
    EXPECT_TRUE(test->StatusLine()->text().contains(QString::fromUtf8(GetParam().reason)))
        << S(test->StatusLine()->text());
    EXPECT_TRUE(test->VerdictLabel()->text().isEmpty());
    EXPECT_FALSE(test->HasResult());
    EXPECT_EQ(summaries->count(), 0);
    // The refused start left the window's periodic sending alone.
    EXPECT_EQ(dlg->Connection().AutoSendFlag(), CConnection::kOn);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInput,
    ::testing::Values(
        BadInputCase { "RateNotANumber",
            [](LinkTestDialog* t) { t->RateEdit()->setText(QStringLiteral("fast")); }, "速率必须" },
        BadInputCase {
            "RateZero", [](LinkTestDialog* t) { t->RateEdit()->setText(QStringLiteral("0")); }, "速率必须" },
        BadInputCase { "CountZero", [](LinkTestDialog* t) { t->AmountEdit()->setText(QStringLiteral("0")); },
            "帧数必须" },
        BadInputCase { "CountNegative",
            [](LinkTestDialog* t) { t->AmountEdit()->setText(QStringLiteral("-5")); }, "帧数必须" },
        BadInputCase { "DurationZero",
            [](LinkTestDialog* t) {
                t->AmountCombo()->setCurrentIndex(LinkTestDialog::kBySeconds);
                t->AmountEdit()->setText(QStringLiteral("0"));
            },
            "时长必须" },
        BadInputCase {
            "IdentifierEmpty", [](LinkTestDialog* t) { t->IdEdit()->setText(QString()); }, "请输入帧ID" },
        BadInputCase { "IdentifierNotHex",
            [](LinkTestDialog* t) { t->IdEdit()->setText(QStringLiteral("12G")); }, "非十六进制字符“G”" },
        BadInputCase { "StandardIdentifierAbove7FF",
            [](LinkTestDialog* t) { t->IdEdit()->setText(QStringLiteral("800")); }, "7FF" },
        BadInputCase { "ExtendedIdentifierAbove1FFFFFFF",
            [](LinkTestDialog* t) {
                t->FrameTypeCombo()->setCurrentIndex(1);
                t->IdEdit()->setText(QStringLiteral("20000000"));
            },
            "1FFFFFFF" },
        BadInputCase { "MaxLossAbove100",
            [](LinkTestDialog* t) { t->MaxLossEdit()->setText(QStringLiteral("150")); }, "最大丢失率" },
        BadInputCase { "MaxLatencyNegative",
            [](LinkTestDialog* t) { t->MaxP99Edit()->setText(QStringLiteral("-1")); }, "最大延迟" },
        BadInputCase { "PairWithoutAnotherWindow",
            [](LinkTestDialog* t) { t->ModeCombo()->setCurrentIndex(LinkTestDialog::kPair); }, "接收窗口" },
        BadInputCase { "SearchFactorNotAboveOne",
            [](LinkTestDialog* t) {
                t->SearchBox()->setChecked(true);
                t->FactorEdit()->setText(QStringLiteral("1"));
            },
            "每步倍数" },
        BadInputCase { "SearchInReceiveMode",
            [](LinkTestDialog* t) {
                t->ModeCombo()->setCurrentIndex(LinkTestDialog::kReceive);
                t->SearchBox()->setChecked(true);
            },
            "接收模式不能做速率搜索" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTestWindow, StartIsRefusedWhileTheLinkIsDown)
{
    RecordEchoPeer peer;
    Open(peer, false);
    Set(QStringLiteral("1000"), QStringLiteral("100"));
    QTest::mouseClick(test->StartButton(), Qt::LeftButton);
    EXPECT_FALSE(test->IsRunning());
    EXPECT_TRUE(test->StatusLine()->text().startsWith(QStringLiteral("链路未连接")))
        << S(test->StatusLine()->text());
    EXPECT_EQ(peer.Records(), 0u);
}

// How a running test is ended before its count is reached.
struct EndCase {
    const char* name;
    std::function<void(LinkTestWindow&, LinkTestDialog*, RecordEchoPeer&)> end;
    const char* line; // the verdict's line saying why
    bool periodicAfter; // the window's periodic sending is expected to run afterwards
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndedEarly : public LinkTestWindow, public ::testing::WithParamInterface<EndCase> { };

TEST_P(EndedEarly, TestEndsCleanlyWithWhatWasCounted)
{
    RecordEchoPeer peer;
    Open(peer);
    Set(QStringLiteral("200"), QStringLiteral("1000000"));
    const uint64_t before = peer.Records();
    Click(test->StartButton());
    ASSERT_TRUE(test->IsRunning());
    EXPECT_FALSE(test->StartButton()->isEnabled());
    // Periodic sending waits while numbered frames go out.
    EXPECT_NE(dlg->Connection().AutoSendFlag(), CConnection::kOn);
    // One periodic frame may still have been under way when the test began.
    ASSERT_TRUE(WaitFor([&] { return peer.Records() >= before + 21; }, kRunTimeoutMs));

    GetParam().end(*this, test, peer);
    ASSERT_TRUE(WaitFor([&] { return !test->IsRunning(); }, kRunTimeoutMs));
    const QStringList lines = VerdictLines();
    ASSERT_GE(lines.size(), 2) << S(test->VerdictLabel()->text());
    EXPECT_EQ(lines[0], QStringLiteral("未通过"));
    EXPECT_EQ(lines[1], QString::fromUtf8(GetParam().line));
    EXPECT_GE(test->LastTest().counts.sent, 20u);
    EXPECT_LT(test->LastTest().counts.sent, 1000000u);
    EXPECT_TRUE(test->StartButton()->isEnabled());
    if (GetParam().periodicAfter)
        ExpectPeriodicSendingResumed();
}

INSTANTIATE_TEST_SUITE_P(Ends, EndedEarly,
    ::testing::Values(EndCase { "StopButton",
                          [](LinkTestWindow&, LinkTestDialog* t, RecordEchoPeer&) { Click(t->StopButton()); },
                          "测试未完成：已停止", true },
        EndCase { "DialogClosed", [](LinkTestWindow&, LinkTestDialog* t, RecordEchoPeer&) { t->close(); },
            "测试未完成：已停止", true },
        EndCase { "LinkDown", [](LinkTestWindow&, LinkTestDialog*, RecordEchoPeer& p) { p.Disconnect(); },
            "测试未完成：链路断开", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTestWindow, ClosingTheConnectionWindowStopsARunningTest)
{
    RecordEchoPeer peer;
    Open(peer);
    Set(QStringLiteral("200"), QStringLiteral("1000000"));
    Click(test->StartButton());
    ASSERT_TRUE(WaitFor([&] { return peer.Records() >= 10; }, kRunTimeoutMs));
    QPointer<LinkTestDialog> guard(test);
    // The test ends while the link it tests still exists; its end reaches no widget that is gone.
    dlg.reset();
    EXPECT_TRUE(guard.isNull());
    QCoreApplication::processEvents();
}

TEST_F(LinkTestWindow, SavedResultsHoldTheFiguresShown)
{
    RecordEchoPeer peer(20);
    Open(peer);
    Set(QStringLiteral("2000"), QStringLiteral("400"), 3);
    RunToEnd();
    EXPECT_TRUE(test->SaveButton()->isEnabled());

    const QString json = dir.filePath(QStringLiteral("result.json"));
    MessageBox::setNextPath(json);
    Click(test->SaveButton());
    EXPECT_TRUE(test->StatusLine()->text().startsWith(QStringLiteral("结果已保存")))
        << S(test->StatusLine()->text());

    QFile jf(json);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(jf.readAll()).object();
    EXPECT_EQ(o.value(QLatin1String("sent")).toDouble(), 400);
    EXPECT_EQ(o.value(QLatin1String("lost")).toDouble(), 20);
    EXPECT_EQ(o.value(QLatin1String("received")).toDouble(), 380);
    EXPECT_EQ(o.value(QLatin1String("verdict")).toString(), QStringLiteral("pass"));
    EXPECT_EQ(o.value(QLatin1String("parameters")).toObject().value(QLatin1String("length")).toDouble(), 3);
    EXPECT_EQ(o.value(QLatin1String("latency")).toObject().value(QLatin1String("p99_us")).toDouble(),
        double(test->LastTest().latencyP99Us));

    QFile cf(dir.filePath(QStringLiteral("result.csv")));
    ASSERT_TRUE(cf.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = cf.readAll().split('\n');
    ASSERT_GE(rows.size(), 2);
    const QList<QByteArray> header = rows[0].trimmed().split(',');
    const QList<QByteArray> values = rows[1].trimmed().split(',');
    ASSERT_EQ(header.size(), values.size());
    auto column = [&](const char* name) { return QString::fromLatin1(values.value(header.indexOf(name))); };
    EXPECT_EQ(column("sent"), QStringLiteral("400"));
    EXPECT_EQ(column("lost"), QStringLiteral("20"));
    EXPECT_EQ(column("length"), QStringLiteral("3"));
    EXPECT_EQ(column("verdict"), QStringLiteral("pass"));
    EXPECT_EQ(Figure(LinkTestDialog::kLost), QStringLiteral("20（5 %）"));
}

TEST_F(LinkTestWindow, RateSearchShowsEachStepAndTheHighestLosslessRate)
{
    // Everything comes back up to the 300th frame, after it every second one is lost: the first
    // step (250 frames) is lossless, the second is not.
    RecordEchoPeer peer(2, 300);
    Open(peer);
    test->SearchBox()->setChecked(true);
    test->StartRateEdit()->setText(QStringLiteral("500"));
    test->FactorEdit()->setText(QStringLiteral("2"));
    test->ThresholdEdit()->setText(QStringLiteral("0"));
    test->StepSecondsEdit()->setText(QStringLiteral("0.5"));
    Click(test->StartButton());
    ASSERT_TRUE(test->IsRunning()) << S(test->StatusLine()->text());
    EXPECT_TRUE(test->StepLine()->text().startsWith(QStringLiteral("第 1 步：500 帧/秒")))
        << S(test->StepLine()->text());
    ASSERT_TRUE(WaitFor([&] { return !test->IsRunning(); }, kRunTimeoutMs));

    ASSERT_TRUE(test->HasSearchResult());
    EXPECT_EQ(test->LastSearch().highestLosslessRate, 500);
    ASSERT_EQ(test->StepTable()->rowCount(), 2);
    EXPECT_EQ(test->StepTable()->item(0, 0)->text(), QStringLiteral("500"));
    EXPECT_EQ(test->StepTable()->item(0, 5)->text(), QStringLiteral("通过"));
    EXPECT_EQ(test->StepTable()->item(1, 0)->text(), QStringLiteral("1000"));
    EXPECT_TRUE(test->StepTable()->item(1, 5)->text().startsWith(QStringLiteral("丢失 ")))
        << S(test->StepTable()->item(1, 5)->text());
    EXPECT_EQ(VerdictLines(),
        (QStringList { QStringLiteral("通过"), QStringLiteral("无丢失的最高速率：500 帧/秒") }));
    ASSERT_EQ(summaries->count(), 1);
    EXPECT_EQ(SummaryText(0), QStringLiteral("速率搜索：通过，最高无丢失 500 帧/秒"));
    ExpectPeriodicSendingResumed();
}

TEST_F(LinkTestWindow, ReceiveModeChecksWhatAGeneratorSends)
{
    // The simulator numbers its frames as the test does and starts sending once the window connects.
    SimProcess sim({ QStringLiteral("--listen"), QStringLiteral("0"), QStringLiteral("--bind"),
        QStringLiteral("127.0.0.1"), QStringLiteral("--rate"), QStringLiteral("500"),
        QStringLiteral("--duration"), QStringLiteral("30"), QStringLiteral("--id"), QStringLiteral("123"),
        QStringLiteral("--len"), QStringLiteral("6"), QStringLiteral("--stats"), QStringLiteral("0"),
        QStringLiteral("--timeout"), QStringLiteral("60") });
    const std::optional<uint16_t> port = sim.WaitForPort();
    ASSERT_TRUE(port.has_value());
    Open(*port);
    test->ModeCombo()->setCurrentIndex(LinkTestDialog::kReceive);
    EXPECT_FALSE(test->RateEdit()->isEnabled()) << "the generator sets the rate";
    test->IdEdit()->setText(QStringLiteral("123"));
    test->LengthBox()->setValue(6);
    test->AmountEdit()->setText(QStringLiteral("300"));
    test->MaxLossEdit()->setText(QStringLiteral("0"));
    RunToEnd();

    EXPECT_EQ(Figure(LinkTestDialog::kSent), QStringLiteral("0"));
    EXPECT_EQ(Figure(LinkTestDialog::kReceived), QStringLiteral("300"));
    EXPECT_EQ(Figure(LinkTestDialog::kLost), QStringLiteral("0（0 %）"));
    EXPECT_EQ(Figure(LinkTestDialog::kCorrupted), QStringLiteral("0"));
    EXPECT_EQ(VerdictLines(), QStringList { QStringLiteral("通过") });
    EXPECT_EQ(test->LastTest().params.mode, LinkTestMode::Receive);
}

} // namespace
