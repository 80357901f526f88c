// A window whose link brings numbered frames at full rate while the user looks at older ones with
// "跟随最新" off: the rows in sight and the selected frames stay on their frames while new rows
// arrive and old ones leave the 10000-row store; every row in sight is painted with its own frame;
// copying and the details follow the selected frames, and when they leave the list the selection
// empties and the details pane says why. Unfiltered, filtered, and paused then resumed.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "ChannelTestSupport.h"
#include "WaitFor.h"
#include "app/MessageBox.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameFilterBar.h"
#include "channel/FrameListModel.h"
#include "channel/FrameListPanel.h"

namespace {

constexpr int kRate = 5000; // frames per second from the peer

// The peer's frame k: identifier 100 for even k, 200 for odd k, and k in four data bytes, most
// significant first. The window numbers it k + 1 (序号): it is the (k+1)th frame it counts.
QByteArray NumberedRecord(uint32_t k)
{
    return Record13(false, false, k % 2 ? 0x200 : 0x100,
        { uint8_t(k >> 24), uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k) });
}

QString DataTextOfNumber(int number)
{
    const uint32_t k = uint32_t(number - 1);
    return QString::asprintf("%02x %02x %02x %02x", k >> 24, (k >> 16) & 0xFF, (k >> 8) & 0xFF, k & 0xFF);
}

// A converter's client sending numbered frames at kRate, paced by the time since it connected.
class NumberedPeer {
public:
    NumberedPeer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Send(); });
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] {
            m_clock.start();
            m_timer.start(2);
        });
    }
    void Connect(uint16_t port) { m_socket.connectToHost(QHostAddress::LocalHost, port); }

private:
    void Send()
    {
        // A stalled event loop catches up in bounded bursts.
        const int64_t due = m_clock.elapsed() * kRate / 1000;
        QByteArray bytes;
        for (int n = 0; m_sent < due && n < 1000; ++n)
            bytes += NumberedRecord(uint32_t(m_sent++));
        m_socket.write(bytes);
    }

    QTcpSocket m_socket;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int64_t m_sent = 0;
};

struct LiveCase {
    const char* name;
    const char* filter; // identifiers typed into the filter bar; empty for none
    bool pause; // pause once the rows are selected, resume after they left the store
};

void PrintTo(const LiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class LiveFrameList : public ::testing::TestWithParam<LiveCase> {
protected:
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        dlg = std::make_unique<CBrelvoDlg>();
        port = FreeTcpPort();
        dlg->Record().m_CommuCtrlData.NetWorkMode = kTcpServer;
        dlg->Record().m_CommuCtrlData.LocalPort = port;
        dlg->SetName("live_1.show");
        dlg->Initialise();
        dlg->resize(900, 900);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        tester = std::make_unique<QAbstractItemModelTester>(
            dlg->FrameModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        tester.reset();
        dlg.reset();
        MessageBox::setTestMode(false);
    }

    QTableView* List() const { return dlg->FrameList(); }
    FrameListModel* Model() const { return dlg->FrameModel(); }
    FrameListPanel* Panel() const { return dlg->ListPanel(); }
    QString Cell(int row, int column) const { return Model()->index(row, column).data().toString(); }
    int Number(int row) const { return Cell(row, 0).toInt(); }
    int TopRow() const { return List()->rowAt(0); }
    int Counted() const { return dlg->Connection().RowCount(); }

    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect r = List()->visualRect(Model()->index(row, 0));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, r.center());
    }
    QList<int> SelectedNumbers() const
    {
        QList<int> numbers;
        for (const QModelIndex& index : List()->selectionModel()->selectedRows())
            numbers << Number(index.row());
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // Every row in sight shows a frame of the peer's (its data is its number), one the filter
    // lets through, and is painted: its number cell, where wholly in sight, holds text. Empty when
    // so, else what is wrong.
    std::string RowsInSightFault(const char* filter) const
    {
        const int top = TopRow();
        int bottom = List()->rowAt(List()->viewport()->height() - 1);
        if (bottom < 0)
            bottom = Model()->rowCount() - 1; // the list ends above the bottom of the view
        if (top < 0)
            return Model()->rowCount() > 0 ? "no row at the top of a list that has rows" : "";
        const QImage picture = List()->viewport()->grab().toImage();
        for (int row = top; row <= bottom; ++row) {
            const int number = Number(row);
            const QString data = Cell(row, 6);
            if (number <= 0 || data != DataTextOfNumber(number))
                return "row " + std::to_string(row) + " shows number '" + Cell(row, 0).toStdString()
                    + "' with data '" + data.toStdString() + "'";
            if (*filter && Cell(row, 4) != QStringLiteral("00000100"))
                return "row " + std::to_string(row) + " is one the filter hides";
            const QRect cell = List()->visualRect(Model()->index(row, 0));
            if (picture.rect().contains(cell) && InkIn(picture, cell.adjusted(2, 2, -2, -2)) < 3)
                return "row " + std::to_string(row) + " (number " + std::to_string(number)
                    + ") is painted blank";
        }
        return {};
    }
    // Pixels of a rectangle of the picture unlike its most common colour (its background): the
    // text drawn on it.
    static int InkIn(const QImage& picture, const QRect& rect)
    {
        const QRect& r = rect;
        QHash<QRgb, int> colours;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ++colours[picture.pixel(x, y)];
        int background = 0;
        for (int n : std::as_const(colours))
            background = std::max(background, n);
        return int(r.width()) * int(r.height()) - background;
    }
    // The numbers of the rows Ctrl+C copies, in order.
    QList<int> CopiedNumbers() const
    {
        QList<int> numbers;
        const QStringList lines = Panel()->SelectedRowsText().split(u'\n', Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i) // the first line is the header
            numbers << lines[i].section(u'\t', 0, 0).toInt();
        return numbers;
    }

    uint16_t port = 0;
    std::unique_ptr<CBrelvoDlg> dlg;
    std::unique_ptr<QAbstractItemModelTester> tester;
    NumberedPeer peer;
};

TEST_P(LiveFrameList, RowsInSightAndSelectedFramesStayOnTheirFrames)
{
    const LiveCase& c = GetParam();
    const QString left = QStringLiteral("选中的帧已移出列表：列表只保留最新的10000帧。");
    QTest::mouseClick(Panel()->FollowCheck(), Qt::LeftButton);
    ASSERT_FALSE(Panel()->FollowCheck()->isChecked());
    if (*c.filter) {
        Panel()->FilterBar()->IdentifierEdit()->setFocus();
        QTest::keyClicks(Panel()->FilterBar()->IdentifierEdit(), QString::fromLatin1(c.filter));
    }
    dlg->StartButton()->click();
    peer.Connect(port);
    // Past a full store: old rows have left it.
    ASSERT_TRUE(WaitFor([&] { return Counted() >= 12000; }, 30000)) << Counted() << " frames counted";

    // Three rows about 1500 frames behind the newest, at the top of the view, selected with the
    // mouse; they stay in the store for about 1.7 s more.
    const int behind = *c.filter ? 750 : 1500;
    const int target = Model()->rowCount() - behind;
    List()->scrollTo(Model()->index(target, 0), QAbstractItemView::PositionAtTop);
    ClickRow(TopRow() + 2);
    ClickRow(TopRow() + 4, Qt::ShiftModifier);
    const QList<int> selected = SelectedNumbers();
    const int top = Number(TopRow());
    ASSERT_EQ(selected.size(), 3);
    ASSERT_GT(selected.first(), top);
    ASSERT_TRUE(Panel()->DetailsText().startsWith(QStringLiteral("序号 %1 ").arg(selected.last())));
    bool paused = false;
    int pausedAt = 0;
    if (c.pause) {
        QTest::mouseClick(Panel()->PauseButton(), Qt::LeftButton);
        ASSERT_TRUE(Model()->IsPaused());
        paused = true;
        pausedAt = Counted();
    }

    // Watched while frames go on arriving, until the selected frames have left the list and a few
    // looks after. Frames leave the store oldest first, so what is left of the selection is always
    // its newest frames, and the current one (the last clicked) is the last to go.
    int emptyLooks = 0;
    QElapsedTimer watched;
    watched.start();
    for (int look = 0; look < 300 && emptyLooks < 5 && watched.elapsed() < 20000; ++look) {
        SCOPED_TRACE(testing::Message() << "look " << look << " at " << watched.elapsed() << " ms, "
                                        << Counted() << " frames counted" << (paused ? ", paused" : ""));
        const int counted = Counted();
        ASSERT_TRUE(WaitFor([&] { return Counted() >= counted + 250; }, 10000));
        if (paused && Counted() - pausedAt > 12500) {
            QTest::mouseClick(Panel()->PauseButton(), Qt::LeftButton);
            ASSERT_FALSE(Model()->IsPaused());
            paused = false;
        }
        const std::string fault = RowsInSightFault(c.filter);
        ASSERT_EQ(fault, "");
        ASSERT_LE(Model()->rowCount(), 10000);

        const QList<int> now = SelectedNumbers();
        ASSERT_EQ(now, selected.mid(selected.size() - now.size())) << "the selection keeps its frames";
        if (paused) {
            ASSERT_EQ(now.size(), selected.size()) << "a paused list keeps every row it shows";
        }
        ASSERT_EQ(CopiedNumbers(), now) << "Ctrl+C copies the selected frames";
        if (now.isEmpty()) {
            ++emptyLooks;
            EXPECT_EQ(Panel()->DetailsView()->text().toStdString(), left.toStdString());
            EXPECT_TRUE(Panel()->DetailsText().isEmpty());
            EXPECT_FALSE(List()->currentIndex().isValid()) << "no other frame becomes current";
        } else {
            ASSERT_TRUE(Panel()->DetailsText().startsWith(QStringLiteral("序号 %1 ").arg(selected.last())))
                << Panel()->DetailsText().toStdString();
        }
        // The frame at the top stays there while the list holds it; once it has left, the list's
        // oldest row is at the top.
        if (Model()->rowCount() > 0 && Number(0) <= top)
            ASSERT_EQ(Number(TopRow()), top) << "the view stays on the frames in sight";
        else
            ASSERT_EQ(TopRow(), 0) << "the oldest row the list holds is in sight";
    }
    EXPECT_EQ(emptyLooks, 5) << "the selected frames left the list within the watch";
}

INSTANTIATE_TEST_SUITE_P(Views, LiveFrameList,
    ::testing::Values(LiveCase { "unfiltered", "", false }, LiveCase { "filtered", "100", false },
        LiveCase { "paused_then_resumed", "", true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
