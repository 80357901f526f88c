#pragma once
// A connection window as a TCP client of a loopback echo peer, with its link test window open,
// for the tests that drive the test window through its controls.
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "LoopbackPeers.h"
#include "WaitFor.h"
#include "app/MessageBox.h"
#include "channel/CBrelvoDlg.h"
#include "linktest/LinkTestDialog.h"

inline constexpr int kRunTimeoutMs = 30000;
inline constexpr int kAutoSendPeriodMs = 50;

inline void Click(QPushButton* button)
{
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

inline std::string S(const QString& s)
{
    return s.toStdString();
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

    // A rate search as a user sets it up, run to its end.
    void RunSearch(const QString& startRate, const QString& factor, const QString& threshold,
        const QString& stepSeconds = QStringLiteral("0.5"))
    {
        test->SearchBox()->setChecked(true);
        test->StartRateEdit()->setText(startRate);
        test->FactorEdit()->setText(factor);
        test->ThresholdEdit()->setText(threshold);
        test->StepSecondsEdit()->setText(stepSeconds);
        RunToEnd();
        ASSERT_TRUE(test->HasSearchResult());
    }

    QJsonObject SavedJson()
    {
        const QString path = dir.filePath(QStringLiteral("result.json"));
        const QString error = test->SaveResults(path);
        EXPECT_TRUE(error.isEmpty()) << S(error);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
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
