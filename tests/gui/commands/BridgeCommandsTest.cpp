// The bridge dialog and the bridge it runs: off by default, turned on in the dialog, serving each
// open window as a bus, shown in the status bar, remembered per user. Clients on 127.0.0.1 only.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>

#include "AppFixture.h"
#include "WaitFor.h"
#include "app/BridgeDialog.h"

namespace {

using namespace CommandId;

// The limit in milliseconds for waits on the event loop or a socket. It only has to be generous: a
// condition that comes true earlier ends the wait.
constexpr int kWaitMs = 15000;

// Each test starts with an open project, one window named demo_1 and no stored bridge settings.
// The bridge is then driven through its dialog and observed from outside: by the status label, by
// real TCP clients and by the keys left in QSettings.
class BridgeCommandsTest : public AppFixture {
protected:
    // Qt keeps the settings file it found first for the whole process: the bridge's keys are
    // removed before and after each test, so none starts with another's choice.
    void SetUp() override
    {
        // Removing the group drops every key below it. This comes before the base SetUp, so the
        // application cannot pick up an earlier test's bridge settings.
        QSettings().remove(QStringLiteral("Bridge"));
        AppFixture::SetUp();
        CreateProject(QStringLiteral("bridge"));
        AddWindow(QStringLiteral("demo_1"));
    }

    void TearDown() override
    {
        // The application goes first, so bridge keys written on its way out are removed as well.
        AppFixture::TearDown();
        QSettings().remove(QStringLiteral("Bridge"));
    }

    // Looked up in the current frame on each call, so no label pointer is kept across StopApp and
    // StartApp. Null if the frame has no such label.
    QLabel* Status() const { return frame->findChild<QLabel*>(QStringLiteral("BridgeStatus")); }

    // Opens the dialog, lets fill change it, then presses OK.
    void RunDialog(const std::function<void(BridgeDialog*)>& fill, bool* leftOpen = nullptr)
    {
        // The driver has to be in place before the command runs, since its result is read as soon
        // as Trigger returns.
        auto drive = WhenDialogOpens<BridgeDialog>([&](BridgeDialog* dlg) {
            fill(dlg);
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        });
        Trigger(BridgeSettings);
        EXPECT_TRUE(drive->found);
        // A caller that passes leftOpen judges the outcome itself. For the others a dialog still
        // open after OK is a failure, reported with the last message shown.
        if (leftOpen)
            *leftOpen = drive->leftOpen;
        else
            EXPECT_FALSE(drive->leftOpen) << MessageBox::lastText().toStdString();
    }

    // The port the status bar shows, 0 when it shows none.
    uint16_t ShownPort() const
    {
        static const QRegularExpression re(QStringLiteral("^桥接 127\\.0\\.0\\.1:(\\d+)，\\d+ 个客户端$"));
        return Status()->isVisible() ? uint16_t(re.match(Status()->text()).captured(1).toUInt()) : 0;
    }
};

// Returns the next message up to and including its '>', or an empty array when none is complete in
// time. Bytes after it stay in buffer, so use one buffer per socket for its whole life: "< hi ><
// o" returns "< hi >" and keeps "< o" for the next call.
QByteArray NextReply(QTcpSocket& socket, QByteArray& buffer)
{
    QByteArray reply;
    WaitFor(
        [&] {
            // TCP keeps no message borders, so each poll appends what has arrived and looks for
            // the '>' again.
            buffer += socket.readAll();
            const qsizetype end = buffer.indexOf('>');
            if (end < 0)
                return false;
            reply = buffer.left(end + 1);
            buffer.remove(0, end + 1);
            return true;
        },
        kWaitMs);
    return reply;
}

TEST_F(BridgeCommandsTest, OffByDefaultThenServesEachOpenWindowAsItsBusAndIsRemembered)
{
    ASSERT_NE(Status(), nullptr);
    EXPECT_FALSE(Status()->isVisible());
    QStringList buses;
    RunDialog([&](BridgeDialog* dlg) {
        EXPECT_FALSE(dlg->EnabledCheck()->isChecked());
        EXPECT_EQ(dlg->PortSpin()->value(), 29536);
        // The names are copied out while the dialog exists and compared after it has closed.
        for (int i = 0; i < dlg->BusList()->count(); ++i)
            buses << dlg->BusList()->item(i)->text();
        dlg->EnabledCheck()->setChecked(true);
        dlg->PortSpin()->setValue(0); // the system picks a free port
    });
    EXPECT_EQ(buses, QStringList { QStringLiteral("demo_1") });
    // The dialog was given port 0, so a nonzero number here is the port really being listened on,
    // and clients must use this one.
    const uint16_t port = ShownPort();
    ASSERT_NE(port, 0) << Status()->text().toStdString();

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QByteArray buffer;
    // The greeting is read before anything is sent: the bridge speaks first.
    EXPECT_EQ(NextReply(client, buffer), "< hi >");
    client.write("< open demo_1 >");
    EXPECT_EQ(NextReply(client, buffer), "< ok >");
    // The label may change later than the reply reaches the client, so it is polled.
    EXPECT_TRUE(WaitFor([&] { return Status()->text().endsWith(QStringLiteral("，1 个客户端")); }, kWaitMs))
        << Status()->text().toStdString();

    // Closing the window ends its clients.
    Trigger(CloseWindow);
    // Reading on each poll discards any last bytes; only the disconnect counts.
    EXPECT_TRUE(WaitFor(
        [&] {
            client.readAll();
            return client.state() == QAbstractSocket::UnconnectedState;
        },
        kWaitMs));
    EXPECT_TRUE(WaitFor([&] { return Status()->text().endsWith(QStringLiteral("，0 个客户端")); }, kWaitMs));

    StopApp();
    {
        // Read while the application is stopped, so these are the values the next start will find.
        const QSettings settings;
        EXPECT_TRUE(settings.value(QStringLiteral("Bridge/Enabled")).toBool());
        EXPECT_EQ(settings.value(QStringLiteral("Bridge/Address")).toString(), QStringLiteral("127.0.0.1"));
    }
    StartApp();
    // No dialog is opened after the restart, so the bridge came up from the stored settings. The
    // number need not be the earlier one, as port 0 was chosen.
    EXPECT_NE(ShownPort(), 0) << Status()->text().toStdString();
}

TEST_F(BridgeCommandsTest, AWindowSavedUnderANewNameIsServedUnderIt)
{
    // The bridge is already running when the window is renamed, so the new name has to reach it
    // without a restart.
    RunDialog([&](BridgeDialog* dlg) {
        dlg->EnabledCheck()->setChecked(true);
        dlg->PortSpin()->setValue(0);
    });
    const uint16_t port = ShownPort();
    ASSERT_NE(port, 0) << Status()->text().toStdString();
    // Set before SaveAs is triggered, as the command takes its target path from here.
    MessageBox::setNextPath(work.filePath(QStringLiteral("bridge/renamed")));
    ASSERT_TRUE(Trigger(SaveAs));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QByteArray buffer;
    EXPECT_EQ(NextReply(client, buffer), "< hi >");
    client.write("< open renamed >");
    EXPECT_EQ(NextReply(client, buffer), "< ok >");
    // A second connection, because the first has already opened its bus.
    QTcpSocket old;
    old.connectToHost(QHostAddress::LocalHost, port);
    QByteArray oldBuffer;
    EXPECT_EQ(NextReply(old, oldBuffer), "< hi >");
    old.write("< open demo_1 >");
    EXPECT_TRUE(NextReply(old, oldBuffer).startsWith("< error")) << oldBuffer.toStdString();
}

TEST_F(BridgeCommandsTest, WarnsForAnyAddressButLoopbackAndCopiesThePythonCanLine)
{
    // Driven directly and not through RunDialog, which would press OK and store the settings.
    auto drive = WhenDialogOpens<BridgeDialog>(
        [&](BridgeDialog* dlg) {
            const struct {
                const char* address;
                bool warned;
            } cases[] = { { "127.0.0.1", false }, { "127.0.0.2", false }, { "0.0.0.0", true },
                { "192.168.1.10", true }, { "not an address", true } };
            for (const auto& c : cases) {
                dlg->AddressEdit()->setText(QString::fromLatin1(c.address));
                // isVisibleTo asks whether the label would show whenever the dialog does, so the
                // answer does not hang on the dialog itself being on screen.
                EXPECT_EQ(dlg->WarningLabel()->isVisibleTo(dlg), c.warned) << c.address;
            }
            // The last case left unusable text in the edit. The port is untouched and is still the
            // default 29536.
            dlg->AddressEdit()->setText(QStringLiteral("127.0.0.1"));
            QTest::mouseClick(dlg->CopyButton(), Qt::LeftButton);
            EXPECT_EQ(QGuiApplication::clipboard()->text(),
                QStringLiteral(
                    R"(can.Bus(interface="socketcand", host="127.0.0.1", port=29536, channel="demo_1"))"));
            dlg->reject();
        },
        kWaitMs);
    Trigger(BridgeSettings);
    EXPECT_TRUE(drive->found);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("Bridge/Enabled")));
}

TEST_F(BridgeCommandsTest, AnAddressOrPortThatCannotBeUsedKeepsTheDialogOpenAndTheBridgeOff)
{
    // Holds a port for the whole test, so the bridge's own listen on it must fail in the last
    // case.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const struct {
        QString address;
        int port;
    } cases[] = { { QStringLiteral("127.0.0.1.5"), 0 }, { QStringLiteral("127.1"), 0 },
        { QStringLiteral("127.0.0.1"), taken.serverPort() } };
    for (const auto& c : cases) {
        // Without this, a message from the previous case would satisfy the check below.
        MessageBox::clearRecorded();
        bool leftOpen = false;
        RunDialog(
            [&](BridgeDialog* dlg) {
                dlg->EnabledCheck()->setChecked(true);
                dlg->AddressEdit()->setText(c.address);
                dlg->PortSpin()->setValue(c.port);
            },
            &leftOpen);
        EXPECT_TRUE(leftOpen) << c.address.toStdString();
        EXPECT_FALSE(MessageBox::lastText().isEmpty());
        EXPECT_FALSE(QSettings().contains(QStringLiteral("Bridge/Enabled")));
        EXPECT_EQ(ShownPort(), 0);
    }
}

} // namespace
