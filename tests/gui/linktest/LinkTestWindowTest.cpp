// The link test window of a connection window, driven through its real controls against a
// loopback echo peer on 127.0.0.1: a test run to its end, limits that fail, input that is refused,
// stopping, saving, and the window's periodic sending around a test.
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QDateTime>
#include <QJsonArray>
#include <QLineSeries>
#include <QRegularExpression>
#include <QTableWidget>
#include <functional>

#include "../../e2e/sim/SimProcess.h"
#include "LinkTestWindowFixture.h"
#include "channel/CEditHexId.h"
#include "linktest/LinkTestPlots.h"

namespace {

// Adds up the y values whatever their x, so a curve of frame counts over time gives the total
// number of frames it holds. Whole numbers of this size add up exactly in a double, which lets the
// tests compare for equality.
double SumOf(const QLineSeries* line)
{
    double sum = 0;
    for (const QPointF& p : line->points())
        sum += p.y();
    return sum;
}

// The same total for a histogram: every bar of every set counts, so a frame missing from the bars
// shows up as a sum that is too small.
double SumOf(const QBarSeries* bars)
{
    double sum = 0;
    for (const QBarSet* set : bars->barSets()) {
        for (int i = 0; i < set->count(); ++i)
            sum += set->at(i);
    }
    return sum;
}

// At 2000 frames a second the 400 frames take about 0.2 s. The loss limit of 0 lets a single lost
// frame turn the verdict, while 5000 ms of latency is far more than a loopback echo needs.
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
    // The latencies differ from run to run, so only their unit is checked here; the p99 figure is
    // compared with the engine's value further down.
    for (auto f : { LinkTestDialog::kLatencyP50, LinkTestDialog::kLatencyP99, LinkTestDialog::kLatencyMax })
        EXPECT_TRUE(Figure(f).endsWith(QStringLiteral(" ms"))) << S(Figure(f));
    // A passed test has a verdict of one line; a failed one adds a line for its reason.
    EXPECT_EQ(VerdictLines(), QStringList { QStringLiteral("通过") });

    // The figures are those of the engine's result, and the plots hold every frame.
    const LinkTestSnapshot& s = test->LastTest();
    EXPECT_EQ(s.counts.sent, 400u);
    EXPECT_EQ(s.latencySamples, 400u);
    // The engine measures in microseconds and the window shows milliseconds with three decimals,
    // so 1234 us reads as "1.234 ms" and no digit is lost.
    EXPECT_EQ(Figure(LinkTestDialog::kLatencyP99),
        QString::number(double(s.latencyP99Us) / 1000.0, 'f', 3) + QStringLiteral(" ms"));
    // Each of the three plots has to account for all 400 frames: one latency sample per echoed
    // frame, and one count per frame sent and received.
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

// One case per limit, each set up so that a single limit is broken and the verdict has one reason
// to name.
struct LimitCase {
    const char* name;
    // Zero stands for a peer that loses nothing; the test skips the loss figures then, which also
    // keeps it from dividing by zero.
    uint64_t dropEvery;
    const char* maxLoss;
    const char* maxP99;
    const char* failedLimit; // the key the verdict's line names
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds nothing to the fixture; the class exists so that the cases can be instantiated under a name
// of their own.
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

    // Two lines mean one reason: the first says the test failed, the second names the limit that
    // was passed over.
    const QStringList lines = VerdictLines();
    ASSERT_EQ(lines.size(), 2) << S(test->VerdictLabel()->text());
    EXPECT_EQ(lines[0], QStringLiteral("未通过"));
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.failedLimit))) << S(lines[1]);
    ASSERT_EQ(summaries->count(), 1);
    EXPECT_TRUE(SummaryText(0).startsWith(QStringLiteral("测试：未通过")));
    // With every 10th frame dropped, 400 / 10 = 40 frames are lost and 100 / 10 = 10 % is shown,
    // "40（10 %）". Any 400 frames in a row hold exactly 40 tenth ones, so it does not matter where
    // in the peer's count the test begins.
    if (c.dropEvery > 0) {
        EXPECT_EQ(Figure(LinkTestDialog::kLost),
            QStringLiteral("%1（%2 %）").arg(400 / c.dropEvery).arg(100.0 / double(c.dropEvery)));
        EXPECT_EQ(test->LastTest().counts.lost, 400 / c.dropEvery);
    }
}

// Losing 10 % breaks a limit of 1 %. In the latency case nothing is lost, but a p99 limit of 0 ms
// is below what a real round trip takes.
INSTANTIATE_TEST_SUITE_P(Limits, FailingLimit,
    ::testing::Values(LimitCase { "LossAboveItsLimit", 10, "1", "", "max_loss_percent" },
        LimitCase { "LatencyAboveItsLimit", 0, "", "0", "max_latency_p99_ms" }),
    [](const auto& info) { return std::string(info.param.name); });

struct BadInputCase {
    const char* name;
    // Spoils one thing in a form that was valid before, so the reason shown can come from nothing
    // else.
    std::function<void(LinkTestDialog*)> enter;
    const char* reason; // part of the status line's text
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadInput : public LinkTestWindow, public ::testing::WithParamInterface<BadInputCase> { };

// The link is up and the form is filled with good values before the case changes it. That leaves
// the bad input as the one ground for refusal, and rules out the refusal for a link that is down.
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
    // A refused start must leave no trace of a test: no verdict, no result to save and no line
    // sent to the status pane.
    EXPECT_TRUE(test->VerdictLabel()->text().isEmpty());
    EXPECT_FALSE(test->HasResult());
    EXPECT_EQ(summaries->count(), 0);
    // The refused start left the window's periodic sending alone.
    EXPECT_EQ(dlg->Connection().AutoSendFlag(), CConnection::kOn);
}

// Where a range has an edge, the case sits right at it: 800 is one above the largest standard
// identifier 7FF, 20000000 one above the extended 1FFFFFFF, and a factor of 1 would repeat the
// same rate for ever.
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
                // Switching to seconds makes the zero a duration, so the reason has to speak of
                // the time and not of the number of frames.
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
                // The extended type is chosen first, because the identifier is held against the
                // limit of the selected frame type.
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
        BadInputCase { "SearchMaxRateBelowStartRate",
            [](LinkTestDialog* t) {
                // Both rates are numbers that would do by themselves; it is their order that is
                // refused, and the reason quotes both.
                t->SearchBox()->setChecked(true);
                t->StartRateEdit()->setText(QStringLiteral("2000"));
                t->MaxRateEdit()->setText(QStringLiteral("1500"));
            },
            "最高速率 1500 帧/秒 低于起始速率 2000 帧/秒" },
        BadInputCase { "SearchMaxRateNotANumber",
            [](LinkTestDialog* t) {
                t->SearchBox()->setChecked(true);
                t->MaxRateEdit()->setText(QStringLiteral("all"));
            },
            "最高速率必须" },
        BadInputCase { "SearchInReceiveMode",
            [](LinkTestDialog* t) {
                // In receive mode the generator sets the rate, so there is nothing a search could
                // step up.
                t->ModeCombo()->setCurrentIndex(LinkTestDialog::kReceive);
                t->SearchBox()->setChecked(true);
            },
            "接收模式不能做速率搜索" }),
    [](const auto& info) { return std::string(info.param.name); });

// The same values as in the refused inputs above, here without a link. The peer's count of zero
// shows that nothing was sent, not even a first frame before the refusal.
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
    // Gets the fixture, the dialog and the peer, so a case can end the test from the window's side
    // or from the far end of the link.
    std::function<void(LinkTestWindow&, LinkTestDialog*, RecordEchoPeer&)> end;
    const char* line; // the verdict's line saying why
    bool periodicAfter; // the window's periodic sending is expected to run afterwards
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndedEarly : public LinkTestWindow, public ::testing::WithParamInterface<EndCase> { };

// A million frames at 200 a second would take 5000 s, far beyond the 30 s timeout, so the test
// cannot reach its count by itself and has to be ended by the case.
TEST_P(EndedEarly, TestEndsCleanlyWithWhatWasCounted)
{
    RecordEchoPeer peer;
    Open(peer);
    Set(QStringLiteral("200"), QStringLiteral("1000000"));
    // Taken before Start, since the peer has already recorded periodic frames by then; later
    // counts are read as a difference from it.
    const uint64_t before = peer.Records();
    Click(test->StartButton());
    ASSERT_TRUE(test->IsRunning());
    EXPECT_FALSE(test->StartButton()->isEnabled());
    // Periodic sending waits while numbered frames go out.
    EXPECT_NE(dlg->Connection().AutoSendFlag(), CConnection::kOn);
    // One periodic frame may still have been under way when the test began.
    ASSERT_TRUE(WaitFor([&] { return peer.Records() >= before + 21; }, kRunTimeoutMs));

    // Twenty-one records have come in by now. If one was a late periodic frame, 20 numbered ones
    // remain, which is the lower bound checked on the sent count below.
    GetParam().end(*this, test, peer);
    // Ending may take a few turns of the event loop, as when the socket first has to notice that
    // the peer is gone, so the test waits before it reads the verdict.
    ASSERT_TRUE(WaitFor([&] { return !test->IsRunning(); }, kRunTimeoutMs));
    const QStringList lines = VerdictLines();
    ASSERT_GE(lines.size(), 2) << S(test->VerdictLabel()->text());
    EXPECT_EQ(lines[0], QStringLiteral("未通过"));
    EXPECT_EQ(lines[1], QString::fromUtf8(GetParam().line));
    EXPECT_GE(test->LastTest().counts.sent, 20u);
    EXPECT_LT(test->LastTest().counts.sent, 1000000u);
    EXPECT_TRUE(test->StartButton()->isEnabled());
    // After a lost link there is nothing to send over, so resumed sending is expected only where
    // the link survived.
    if (GetParam().periodicAfter)
        ExpectPeriodicSendingResumed();
}

// Stopping by the button and closing the dialog give the same reason; a peer that hangs up is told
// apart from both.
INSTANTIATE_TEST_SUITE_P(Ends, EndedEarly,
    ::testing::Values(EndCase { "StopButton",
                          [](LinkTestWindow&, LinkTestDialog* t, RecordEchoPeer&) { Click(t->StopButton()); },
                          "测试未完成：已停止", true },
        EndCase { "DialogClosed", [](LinkTestWindow&, LinkTestDialog* t, RecordEchoPeer&) { t->close(); },
            "测试未完成：已停止", true },
        EndCase { "LinkDown", [](LinkTestWindow&, LinkTestDialog*, RecordEchoPeer& p) { p.Disconnect(); },
            "测试未完成：链路断开", false }),
    [](const auto& info) { return std::string(info.param.name); });

// The test is still far from its count when the connection window is destroyed, so the running
// test has to be taken down together with its dialog.
TEST_F(LinkTestWindow, ClosingTheConnectionWindowStopsARunningTest)
{
    RecordEchoPeer peer;
    Open(peer);
    Set(QStringLiteral("200"), QStringLiteral("1000000"));
    Click(test->StartButton());
    ASSERT_TRUE(WaitFor([&] { return peer.Records() >= 10; }, kRunTimeoutMs));
    // The plain pointer dangles once the dialog is deleted. QPointer turns null at that moment,
    // which lets the test see that the dialog went with its connection window.
    QPointer<LinkTestDialog> guard(test);
    // The test ends while the link it tests still exists; its end reaches no widget that is gone.
    dlg.reset();
    EXPECT_TRUE(guard.isNull());
    // Runs what is still queued, so a late event from the ended test would show up here and not in
    // some later test.
    QCoreApplication::processEvents();
}

// With every 20th frame dropped, 400 frames lose 20 and bring back 380, a loss of 5 %. The same
// numbers must then appear in the JSON file, in the CSV file and in the window.
TEST_F(LinkTestWindow, SavedResultsHoldTheFiguresShown)
{
    RecordEchoPeer peer(20);
    Open(peer);
    Set(QStringLiteral("2000"), QStringLiteral("400"), 3);
    // Whole seconds: the saved times carry milliseconds, the bounds are taken a little wider.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    RunToEnd();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_TRUE(test->SaveButton()->isEnabled());

    const QString json = dir.filePath(QStringLiteral("result.json"));
    // The path is handed over before the click, because the save asks for it while the click is
    // being handled and the test has no user to answer.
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
    // The file keeps the p99 in the engine's microseconds, not in the rounded milliseconds of the
    // window.
    EXPECT_EQ(o.value(QLatin1String("latency")).toObject().value(QLatin1String("p99_us")).toDouble(),
        double(test->LastTest().latencyP99Us));

    // What makes the file traceable: the program, when, and the window with its link.
    EXPECT_EQ(o.value(QLatin1String("brelvo_version")).toString(), QStringLiteral(BRELVO_VERSION));
    const QString startedText = o.value(QLatin1String("started_at")).toString();
    const QString finishedText = o.value(QLatin1String("finished_at")).toString();
    const QDateTime started = QDateTime::fromString(startedText, Qt::ISODateWithMs);
    const QDateTime finished = QDateTime::fromString(finishedText, Qt::ISODateWithMs);
    ASSERT_TRUE(started.isValid()) << S(startedText);
    ASSERT_TRUE(finished.isValid()) << S(finishedText);
    // The offset from UTC is written ("Z" for none), so the moment reads the same in any zone.
    const QRegularExpression withOffset(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)$"));
    EXPECT_TRUE(withOffset.match(startedText).hasMatch()) << S(startedText);
    EXPECT_TRUE(withOffset.match(finishedText).hasMatch()) << S(finishedText);
    // The three comparisons put the times in order: the start is not before the click, the end not
    // before the start, and neither lies after the moment the run was over.
    EXPECT_LE(before, started);
    EXPECT_LE(started, finished);
    EXPECT_LE(finished, after);
    const QJsonObject window = o.value(QLatin1String("window")).toObject();
    EXPECT_EQ(window.value(QLatin1String("name")).toString(), QStringLiteral("bench.show"));
    EXPECT_EQ(window.value(QLatin1String("link_mode")).toString(), QStringLiteral("TcpClient"));
    EXPECT_EQ(window.value(QLatin1String("remote_ip")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(window.value(QLatin1String("remote_port")).toInt(), peer.Port());
    // The configured local port stays 0, which asks the system to pick one. The port really in use
    // is saved apart from it and has to be the one the peer sees as its client's.
    EXPECT_EQ(window.value(QLatin1String("local_port")).toInt(), 0);
    // Rules out a match of two zeros, which would let a port that was never filled in pass.
    ASSERT_NE(peer.ClientPort(), 0);
    EXPECT_EQ(window.value(QLatin1String("bound_port")).toInt(), peer.ClientPort());
    EXPECT_EQ(window.value(QLatin1String("can_bit_rate")).toInt(), 500000);
    // The key belongs to tests that receive in a second window, and this one has just its own.
    EXPECT_FALSE(o.contains(QLatin1String("receiving_window")));

    // One save writes both files: the CSV lies beside the JSON under the same base name.
    QFile cf(dir.filePath(QStringLiteral("result.csv")));
    ASSERT_TRUE(cf.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = cf.readAll().split('\n');
    ASSERT_GE(rows.size(), 2);
    // Trimming takes off a carriage return, which would otherwise stick to the last name or value
    // of a row.
    const QList<QByteArray> header = rows[0].trimmed().split(',');
    const QList<QByteArray> values = rows[1].trimmed().split(',');
    ASSERT_EQ(header.size(), values.size());
    // Looks a value up by its column name, so the order of the columns may change. For an unknown
    // name indexOf gives -1 and value() an empty text, so the comparison fails without reading out
    // of range.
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
    // Read right after the click: the first step lasts half a second, so the line still has to
    // name step 1 and its starting rate.
    EXPECT_TRUE(test->StepLine()->text().startsWith(QStringLiteral("第 1 步：500 帧/秒")))
        << S(test->StepLine()->text());
    ASSERT_TRUE(WaitFor([&] { return !test->IsRunning(); }, kRunTimeoutMs));

    ASSERT_TRUE(test->HasSearchResult());
    EXPECT_EQ(test->LastSearch().highestLosslessRate, 500);
    // The second rate is 500 * 2 = 1000. It fails, which ends the search, so there is no third
    // row.
    ASSERT_EQ(test->StepTable()->rowCount(), 2);
    EXPECT_EQ(test->StepTable()->item(0, 0)->text(), QStringLiteral("500"));
    EXPECT_EQ(test->StepTable()->item(0, 5)->text(), QStringLiteral("通过"));
    EXPECT_EQ(test->StepTable()->item(1, 0)->text(), QStringLiteral("1000"));
    // How many frames are lost depends on where the step meets the 300th frame, so only the start
    // of the text is fixed.
    EXPECT_TRUE(test->StepTable()->item(1, 5)->text().startsWith(QStringLiteral("丢失 ")))
        << S(test->StepTable()->item(1, 5)->text());
    const QStringList lines = VerdictLines();
    ASSERT_EQ(lines.size(), 3) << S(test->VerdictLabel()->text());
    EXPECT_EQ(lines[0], QStringLiteral("通过"));
    EXPECT_EQ(lines[1], QStringLiteral("无丢失的最高速率：500 帧/秒"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1000 帧/秒 未通过：丢失 "))) << S(lines[2]);
    ASSERT_EQ(summaries->count(), 1);
    EXPECT_EQ(SummaryText(0), QStringLiteral("速率搜索：通过，最高无丢失 500 帧/秒"));
    ExpectPeriodicSendingResumed();
}

// The verdict of a search names what a passing step was allowed: no loss only when none was.
struct SearchVerdictCase {
    const char* name;
    // The loss in percent a step may have. Where a maximum loss is given too, the smaller of the
    // two counts: 2 with a limit of 1 allows 1 %, and 2 with a limit of 0 allows none.
    const char* threshold;
    const char* maxLoss;
    const char* maxP99;
    const char* highestLine;
    // Shorter than the verdict's line: it speaks of no loss when that was the sole condition, and
    // otherwise just of the highest rate that passed.
    const char* summary;
};

void PrintTo(const SearchVerdictCase& c, std::ostream* os)
{
    *os << c.name;
}

class SearchVerdict : public LinkTestWindow, public ::testing::WithParamInterface<SearchVerdictCase> { };

// The failing second step sends 500 frames and loses about 225 of them, some 45 %, which is far
// above the 2 % that the most generous case allows. All cases thus end at the same rates and
// differ in wording alone.
TEST_P(SearchVerdict, NamesTheLossAndLatencyAStepWasAllowed)
{
    const SearchVerdictCase& c = GetParam();
    // The first step (250 frames) comes back whole, from the 300th frame on every second one is
    // lost: the second step fails whatever the threshold.
    RecordEchoPeer peer(2, 300);
    Open(peer);
    test->MaxLossEdit()->setText(QString::fromUtf8(c.maxLoss));
    test->MaxP99Edit()->setText(QString::fromUtf8(c.maxP99));
    RunSearch(QStringLiteral("500"), QStringLiteral("2"), QString::fromUtf8(c.threshold));

    // This holds the highest rate that passed under the limits given, so it is 500 in the cases
    // that allow some loss as well.
    EXPECT_EQ(test->LastSearch().highestLosslessRate, 500);
    const QStringList lines = VerdictLines();
    ASSERT_EQ(lines.size(), 3) << S(test->VerdictLabel()->text());
    EXPECT_EQ(lines[0], QStringLiteral("通过"));
    EXPECT_EQ(lines[1], QString::fromUtf8(c.highestLine));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1000 帧/秒 未通过：丢失 "))) << S(lines[2]);
    EXPECT_EQ(test->Summary(), QString::fromUtf8(c.summary));
}

// The latency limit of 60000 ms is wide enough that no step fails by it; it is there to be named
// in the verdict.
INSTANTIATE_TEST_SUITE_P(Limits, SearchVerdict,
    ::testing::Values(SearchVerdictCase { "NoLossAllowed", "0", "", "", "无丢失的最高速率：500 帧/秒",
                          "速率搜索：通过，最高无丢失 500 帧/秒" },
        SearchVerdictCase { "ThresholdAllowsLoss", "2", "", "", "丢失不超过 2 % 的最高速率：500 帧/秒",
            "速率搜索：通过，通过的最高速率 500 帧/秒" },
        SearchVerdictCase { "LossLimitBelowThreshold", "2", "1", "", "丢失不超过 1 % 的最高速率：500 帧/秒",
            "速率搜索：通过，通过的最高速率 500 帧/秒" },
        SearchVerdictCase { "ZeroLossLimitWinsOverThreshold", "2", "0", "", "无丢失的最高速率：500 帧/秒",
            "速率搜索：通过，最高无丢失 500 帧/秒" },
        SearchVerdictCase { "LatencyLimitNamedToo", "0", "", "60000",
            "无丢失、延迟 p99 不超过 60000 ms 的最高速率：500 帧/秒",
            "速率搜索：通过，通过的最高速率 500 帧/秒" },
        SearchVerdictCase { "LossAndLatency", "2", "", "60000",
            "丢失不超过 2 %、延迟 p99 不超过 60000 ms 的最高速率：500 帧/秒",
            "速率搜索：通过，通过的最高速率 500 帧/秒" }),
    [](const auto& info) { return std::string(info.param.name); });

// The limits above the search are not only shown: a step that passes over one fails.
struct StepLimitCase {
    const char* name;
    uint64_t dropEvery;
    const char* threshold;
    const char* maxLoss;
    const char* maxP99;
    const char* reason; // what the step's result cell and the verdict say
};

void PrintTo(const StepLimitCase& c, std::ostream* os)
{
    *os << c.name;
}

// Unlike the searches above, these fail in their first step, which shows the verdict of a search
// that found no rate at all.
class SearchStepLimit : public LinkTestWindow, public ::testing::WithParamInterface<StepLimitCase> { };

TEST_P(SearchStepLimit, FailsTheStepAndSaysWhy)
{
    const StepLimitCase& c = GetParam();
    RecordEchoPeer peer(c.dropEvery);
    Open(peer);
    EXPECT_TRUE(test->SearchLimitsNote()->text().contains(QStringLiteral("最大丢失率和最大延迟 p99")))
        << S(test->SearchLimitsNote()->text());
    test->MaxLossEdit()->setText(QString::fromUtf8(c.maxLoss));
    test->MaxP99Edit()->setText(QString::fromUtf8(c.maxP99));
    RunSearch(QStringLiteral("500"), QStringLiteral("2"), QString::fromUtf8(c.threshold));

    // A failed starting rate ends the search at once, leaving one row and a highest rate of 0, the
    // value for none found.
    ASSERT_EQ(test->StepTable()->rowCount(), 1);
    const QString cell = test->StepTable()->item(0, 5)->text();
    EXPECT_TRUE(cell.contains(QString::fromUtf8(c.reason))) << S(cell);
    EXPECT_EQ(test->LastSearch().highestLosslessRate, 0);
    // The last line repeats the text of the table's cell, so the table and the verdict cannot give
    // different reasons for the same step.
    EXPECT_EQ(VerdictLines(),
        (QStringList { QStringLiteral("未通过"), QStringLiteral("起始速率 500 帧/秒 就未通过"),
            QStringLiteral("500 帧/秒 未通过：") + cell }));
}

// The first step sends 500 * 0.5 = 250 frames. Losing every 100th takes 2 or 3 of them, 0.8 % or
// 1.2 %, which is within the threshold of 2 % but above the limit of 0.5 %.
INSTANTIATE_TEST_SUITE_P(Limits, SearchStepLimit,
    ::testing::Values(StepLimitCase { "LatencyAboveItsLimit", 0, "0", "", "0", "超过 0 ms" },
        StepLimitCase { "LossWithinThresholdButAboveItsLimit", 100, "2", "0.5", "", "超过最大丢失率 0.5 %" }),
    [](const auto& info) { return std::string(info.param.name); });

// The highest rate of a search is what the window's CAN bus carries for the frame chosen:
// bit rate / frame bits, with the frame bits of the bus load (worst-case stuffing).
struct CapacityCase {
    const char* name;
    int bitRate;
    bool extended;
    int length;
    const char* maxRate;
    const char* note;
};

void PrintTo(const CapacityCase& c, std::ostream* os)
{
    *os << c.name;
}

class SearchCeiling : public LinkTestWindow, public ::testing::WithParamInterface<CapacityCase> { };

// The link stays down, since the ceiling follows from the bit rate, the frame type and the length
// and needs no traffic.
TEST_P(SearchCeiling, DefaultsToTheFramesTheBusCarries)
{
    const CapacityCase& c = GetParam();
    RecordEchoPeer peer;
    Open(peer, false);
    dlg->Connection().SetBusBitRate(c.bitRate);
    test->FrameTypeCombo()->setCurrentIndex(c.extended ? 1 : 0);
    // QSpinBox signals a change only when the value differs, so another length goes in first; the
    // next line is then a real change whatever the box held before.
    test->LengthBox()->setValue(c.length == 8 ? 7 : 8); // a change of length refreshes the ceiling
    test->LengthBox()->setValue(c.length);
    EXPECT_EQ(test->MaxRateEdit()->text(), QString::fromUtf8(c.maxRate));
    EXPECT_EQ(test->MaxRateNote()->text(), QString::fromUtf8(c.note));
}

// The frame bits are the fixed ones, the data bits and the worst-case stuff bits. A standard frame
// of 8 bytes has 34 + 64 + 13 + floor(97 / 4) = 135, an extended one 54 + 64 + 13 + floor(117 / 4)
// = 160. The rate is rounded down, because a part of a frame cannot be sent.
INSTANTIATE_TEST_SUITE_P(BitRates, SearchCeiling,
    ::testing::Values(
        // 500,000 / 135 = 3703.7
        CapacityCase { "Standard8BytesAt500k", 500000, false, 8, "3703", "500 kbit/s 满载时 3703 帧/秒" },
        // 1,000,000 / 160 = 6250
        CapacityCase { "Extended8BytesAt1M", 1000000, true, 8, "6250", "1000 kbit/s 满载时 6250 帧/秒" },
        // 125,000 / 65 = 1923.1
        CapacityCase { "Standard1ByteAt125k", 125000, false, 1, "1923", "125 kbit/s 满载时 1923 帧/秒" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTestWindow, AMaxRateOfTheUsersOwnStaysUntilItIsEmptied)
{
    RecordEchoPeer peer;
    Open(peer, false);
    test->SearchBox()->setChecked(true);
    // Typed as keys and not set by setText, because QLineEdit reports textEdited for typing alone
    // and the value has to count as the user's.
    QTest::keyClicks(test->MaxRateEdit(), QStringLiteral("0")); // 3703 -> 37030
    EXPECT_EQ(test->MaxRateEdit()->text(), QStringLiteral("37030"));
    // A new length would refresh a computed ceiling; a value the user typed has to survive it.
    test->LengthBox()->setValue(4);
    EXPECT_EQ(test->MaxRateEdit()->text(), QStringLiteral("37030"));
    test->MaxRateEdit()->selectAll();
    QTest::keyClick(test->MaxRateEdit(), Qt::Key_Delete);
    EXPECT_EQ(test->MaxRateEdit()->text(), QString()); // not refilled while the user edits
    // Return finishes the edit, and the empty field goes back to the computed ceiling, now for the
    // 4 bytes chosen in the meantime.
    QTest::keyClick(test->MaxRateEdit(), Qt::Key_Return);
    // 500,000 / (34 + 32 + 13 + floor(65 / 4)) = 500,000 / 95
    EXPECT_EQ(test->MaxRateEdit()->text(), QStringLiteral("5263"));
}

TEST_F(LinkTestWindow, RateSearchEndsAtWhatTheBusCarries)
{
    RecordEchoPeer peer;
    Open(peer);
    // 125,000 / 160 = 781 extended 8-byte frames a second: 500 passes, 1000 is never tried.
    dlg->Connection().SetBusBitRate(125000);
    // Comes after the bit rate: the change of frame type is what makes the window compute the
    // ceiling anew.
    test->FrameTypeCombo()->setCurrentIndex(1);
    ASSERT_EQ(test->MaxRateEdit()->text(), QStringLiteral("781"));
    RunSearch(QStringLiteral("500"), QStringLiteral("2"), QStringLiteral("0"));

    ASSERT_EQ(test->StepTable()->rowCount(), 1);
    EXPECT_EQ(test->StepTable()->item(0, 0)->text(), QStringLiteral("500"));
    // The verdict passes, but its third line says that the ceiling ended the search, so 500 is not
    // taken for the limit of the link.
    EXPECT_EQ(VerdictLines(),
        (QStringList { QStringLiteral("通过"), QStringLiteral("无丢失的最高速率：500 帧/秒"),
            QStringLiteral("每一步都通过，未找到极限（最高速率 781 帧/秒，最多 40 步）。") }));
    // The saved file must carry the ceiling too, since the highest rate means little without
    // knowing where the search had to stop.
    const QJsonObject o = SavedJson();
    EXPECT_EQ(o.value(QLatin1String("max_rate")).toDouble(), 781);
    EXPECT_EQ(o.value(QLatin1String("highest_lossless_rate")).toDouble(), 500);
    EXPECT_EQ(o.value(QLatin1String("steps")).toArray().size(), 1);
    EXPECT_EQ(
        o.value(QLatin1String("window")).toObject().value(QLatin1String("can_bit_rate")).toInt(), 125000);
}

TEST_F(LinkTestWindow, ReceiveModeChecksWhatAGeneratorSends)
{
    // The simulator numbers its frames as the test does and starts sending once the window connects.
    SimProcess sim({ QStringLiteral("--listen"), QStringLiteral("0"), QStringLiteral("--bind"),
        QStringLiteral("127.0.0.1"), QStringLiteral("--rate"), QStringLiteral("500"),
        QStringLiteral("--duration"), QStringLiteral("30"), QStringLiteral("--id"), QStringLiteral("123"),
        QStringLiteral("--len"), QStringLiteral("6"), QStringLiteral("--stats"), QStringLiteral("0"),
        QStringLiteral("--timeout"), QStringLiteral("60") });
    // The simulator listens on port 0, so the system picks a free one, and the number has to be
    // read back before the window can connect.
    const std::optional<uint16_t> port = sim.WaitForPort();
    ASSERT_TRUE(port.has_value());
    Open(*port);
    test->ModeCombo()->setCurrentIndex(LinkTestDialog::kReceive);
    EXPECT_FALSE(test->RateEdit()->isEnabled()) << "the generator sets the rate";
    // The identifier and length must match what the simulator was started with, as the test checks
    // its frames against them.
    test->IdEdit()->setText(QStringLiteral("123"));
    test->LengthBox()->setValue(6);
    // At 500 frames a second 300 frames take 0.6 s, well inside the 30 s for which the simulator
    // sends.
    test->AmountEdit()->setText(QStringLiteral("300"));
    test->MaxLossEdit()->setText(QStringLiteral("0"));
    RunToEnd();

    EXPECT_EQ(Figure(LinkTestDialog::kSent), QStringLiteral("0"));
    EXPECT_EQ(Figure(LinkTestDialog::kReceived), QStringLiteral("300"));
    // The simulator has been sending since the link came up, so the test joins in the middle of
    // its numbering. A loss of 0 shows that the numbers before the first frame seen are not
    // counted as lost.
    EXPECT_EQ(Figure(LinkTestDialog::kLost), QStringLiteral("0（0 %）"));
    EXPECT_EQ(Figure(LinkTestDialog::kCorrupted), QStringLiteral("0"));
    EXPECT_EQ(VerdictLines(), QStringList { QStringLiteral("通过") });
    EXPECT_EQ(test->LastTest().params.mode, LinkTestMode::Receive);
}

} // namespace
