// Replaying a capture this program made of its own link: the file holds the frames the window
// sent and those that came back, and the dialog sends the directions chosen (received only unless
// told otherwise). The file is also given by typing its path.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "CaptureWindowFixture.h"
#include "channel/CanCodec.h"
#include "channel/ReplayDialog.h"

namespace {

class ReplayOwnCapture : public CaptureWindowFixture {
protected:
    void SetUp() override
    {
        CaptureWindowFixture::SetUp();
        capturePath = Path(QStringLiteral("own.log"));
        ASSERT_TRUE(Capture()->StartCapture(capturePath, CaptureFormat::CandumpLog));
        Exchange(); // one frame sent, two received
        Capture()->StopCapture();
        Capture()->ReplayButton()->click();
        dialog = Capture()->Replay();
        ASSERT_NE(dialog, nullptr);
    }

    // The frames the peer received after the exchange, without direction.
    QStringList ReplayedToPeer() const
    {
        QStringList texts;
        for (qsizetype i = datagramsBefore; i < peer.Datagrams().size(); ++i) {
            const QByteArray& d = peer.Datagrams()[i];
            for (qsizetype at = 0; at + kRecordSize <= d.size(); at += kRecordSize)
                texts << Text(DecodeRecord(reinterpret_cast<const uint8_t*>(d.constData() + at)), false);
        }
        return texts;
    }

    // Replays as fast as possible and waits for expected frames to arrive.
    void Replay(qsizetype expected)
    {
        datagramsBefore = peer.Datagrams().size();
        dialog->FastestCheck()->setChecked(true);
        QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !dialog->IsReplaying(); }));
        ASSERT_TRUE(WaitFor([&] { return ReplayedToPeer().size() >= expected; }));
    }

    QString capturePath;
    ReplayDialog* dialog = nullptr;
    qsizetype datagramsBefore = 0;
};

struct DirectionCase {
    const char* name;
    int choice; // -1: as the dialog opens
    QStringList expected;
};

std::ostream& operator<<(std::ostream& os, const DirectionCase& c)
{
    return os << c.name;
}

class ReplayDirections : public ReplayOwnCapture, public ::testing::WithParamInterface<DirectionCase> { };

TEST_P(ReplayDirections, SendsTheChosenDirectionsOnly)
{
    const DirectionCase& c = GetParam();
    ASSERT_TRUE(dialog->LoadFile(capturePath));
    ASSERT_EQ(dialog->Trace().frames.size(), 3u) << "the capture holds both directions";
    if (c.choice >= 0)
        dialog->DirectionCombo()->setCurrentIndex(c.choice);
    Replay(c.expected.size());
    EXPECT_EQ(ReplayedToPeer(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayDirections,
    ::testing::Values(DirectionCase { "ReceivedByDefault", -1, L({ "18FF0102x 2 0102", "7FF r8" }) },
        DirectionCase { "Sent", ReplayDialog::kSent, L({ "123 3 112233" }) },
        DirectionCase { "Both", ReplayDialog::kBothDirections,
            CaptureWindowFixture::WithoutDirection(CaptureWindowFixture::ExchangeTexts()) }),
    [](const ::testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

TEST_F(ReplayOwnCapture, TypedPathIsReadWhenConfirmed)
{
    QLineEdit* file = dialog->FileEdit();
    ASSERT_FALSE(file->isReadOnly());
    file->setFocus();
    file->selectAll();
    QTest::keyClicks(file, capturePath);
    QTest::keyClick(file, Qt::Key_Return);
    ASSERT_EQ(dialog->Trace().frames.size(), 3u) << dialog->StatusLine()->text().toStdString();
    EXPECT_TRUE(dialog->StartButton()->isEnabled());
    Replay(2);
    EXPECT_EQ(ReplayedToPeer(), L({ "18FF0102x 2 0102", "7FF r8" }));
}

} // namespace
