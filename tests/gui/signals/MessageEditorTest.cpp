// The message editor on a window with the test database (SignalWindowFixture.h): every edit shows
// the data bytes worked out by hand, refused values say why, the multiplexer shows the signals it
// selects, "手工发送" puts the frame on a real link, and the send list adds and edits rows by value.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "SignalWindowFixture.h"
#include "WaitFor.h"
#include "channel/CanCodec.h"
#include "channel/SendListModel.h"
#include "channel/SendListPanel.h"
#include "signals/MessageEditor.h"

namespace {

class MessageEditorWindow : public SignalWindow {
protected:
    void SetUp() override
    {
        SignalWindow::SetUp();
        // A UDP link to a peer on 127.0.0.1, for the frames sent.
        CommuCtrlData& c = dlg->Record().m_CommuCtrlData;
        c.NetWorkMode = kUdp;
        c.LocalPort = 0;
        c.RemoteIp[0] = 127;
        c.RemoteIp[3] = 1;
        c.RemotePort = peer.Port();
        dlg->Initialise();
        LoadDatabase();
    }

    // Opens the editor with its button, or with the window's context menu entry.
    MessageEditor* OpenEditor(bool fromContextMenu = false)
    {
        if (fromContextMenu)
            dlg->MessageEditorAction()->trigger();
        else
            QTest::mouseClick(dlg->MessageEditorButton(), Qt::LeftButton);
        return dlg->MessageEditorWindow();
    }

    static QDoubleSpinBox* Spin(MessageEditor* e, const char* signal)
    {
        return qobject_cast<QDoubleSpinBox*>(e->EditorOf(QString::fromUtf8(signal)));
    }

    static QComboBox* Combo(MessageEditor* e, const char* signal)
    {
        return qobject_cast<QComboBox*>(e->EditorOf(QString::fromUtf8(signal)));
    }

    UdpPeer peer;
};

TEST_F(MessageEditorWindow, DataFollowsEveryEditAndRefusedValuesSayWhy)
{
    MessageEditor* e = OpenEditor();
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->SelectMessage(QStringLiteral("EngineData")));
    // Start values (none in the file): EngineSpeed 0, CoolantTemp raw 0 (-40 °C), Gear P.
    EXPECT_EQ(e->DataLabel()->text(), QStringLiteral("00 00 00 00 00 00 00 00"));
    ASSERT_TRUE(Spin(e, "EngineSpeed"));
    EXPECT_EQ(Spin(e, "EngineSpeed")->suffix(), QStringLiteral(" rpm"));
    // 2000 rpm / 0.25 = 8000 = 0x1F40, Motorola in bytes 0-1.
    Spin(e, "EngineSpeed")->setValue(2000);
    EXPECT_EQ(e->DataLabel()->text(), QStringLiteral("1F 40 00 00 00 00 00 00"));
    // Gear is enumerated: its texts to choose from; "D, sport" is raw 3 in byte 3, bits 0-2.
    QComboBox* gear = Combo(e, "Gear");
    ASSERT_TRUE(gear);
    gear->setCurrentIndex(gear->findText(QStringLiteral("D, sport (3)")));
    EXPECT_EQ(e->DataLabel()->text(), QStringLiteral("1F 40 00 03 00 00 00 00"));
    EXPECT_TRUE(e->PreviewLabel()->text().contains(QStringLiteral("00000100"))) << e->PreviewLabel()->text().toStdString();
    EXPECT_TRUE(e->SendButton()->isEnabled());
    // 160 °C is above the range's 150: refused with the reason, nothing to send.
    Spin(e, "CoolantTemp")->setValue(160);
    EXPECT_EQ(e->ProblemLabel()->text(), QStringLiteral("信号“CoolantTemp”：大于最大值 150 °C"));
    EXPECT_FALSE(e->SendButton()->isEnabled());
    // 10 °C + 40 = raw 50 = 0x32 in byte 2.
    Spin(e, "CoolantTemp")->setValue(10);
    EXPECT_EQ(e->ProblemLabel()->text(), QString());
    EXPECT_EQ(e->DataLabel()->text(), QStringLiteral("1F 40 32 03 00 00 00 00"));
}

TEST_F(MessageEditorWindow, TheMultiplexerChoosesTheSignalsShown)
{
    MessageEditor* e = OpenEditor(true);
    ASSERT_TRUE(e->SelectMessage(QStringLiteral("BatteryCells")));
    EXPECT_TRUE(e->SignalShown(QStringLiteral("Cell1Voltage")));
    EXPECT_FALSE(e->SignalShown(QStringLiteral("Cell2Voltage")));
    Spin(e, "CellGroup")->setValue(1);
    EXPECT_FALSE(e->SignalShown(QStringLiteral("Cell1Voltage")));
    EXPECT_TRUE(e->SignalShown(QStringLiteral("Cell2Voltage")));
    // 3.3 V / 0.001 = 3300 = 0x0CE4 in bytes 1-2, as CellsGroup1 carries it.
    Spin(e, "Cell2Voltage")->setValue(3.3);
    EXPECT_EQ(e->DataLabel()->text(), QStringLiteral("01 E4 0C 00 00 00 00 00"));
}

TEST_F(MessageEditorWindow, SendOncePutsTheFrameOnTheLink)
{
    MessageEditor* e = OpenEditor();
    ASSERT_TRUE(e->SelectMessage(QStringLiteral("EngineData")));
    Spin(e, "EngineSpeed")->setValue(2000);
    QTest::mouseClick(e->SendButton(), Qt::LeftButton);
    EXPECT_EQ(e->ProblemLabel()->text(), QStringLiteral("未发送：连接未建立"));
    QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
    ASSERT_EQ(dlg->Connection().LinkUp(), 1);
    QTest::mouseClick(e->SendButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !peer.Datagrams().isEmpty(); }, 10000));
    const QByteArray d = peer.Datagrams().first();
    ASSERT_EQ(d.size(), kRecordSize);
    const CanFrame f = DecodeRecord(reinterpret_cast<const uint8_t*>(d.constData()));
    EXPECT_EQ(IdentifierOf(f), 0x100u);
    EXPECT_EQ(f.nLen, 8);
    EXPECT_EQ(f.byData[0], 0x1F);
    EXPECT_EQ(f.byData[1], 0x40);
    EXPECT_EQ(dlg->Connection().SendCount(), 1);

    // With Gear (enumerated, 3 bits) as the counter, each send counts on and the drop-down shows
    // the value the next send carries, with or without a text.
    Combo(e, "Gear")->setCurrentIndex(Combo(e, "Gear")->findData(2.0)); // "N"
    e->CounterCombo()->setCurrentIndex(e->CounterCombo()->findData(QStringLiteral("Gear")));
    const struct {
        int gearSent;
        const char* shownAfter;
    } sends[] = { { 2, "D, sport (3)" }, { 3, "4" }, { 4, "5" } };
    for (const auto& send : sends) {
        const qsizetype before = peer.Datagrams().size();
        QTest::mouseClick(e->SendButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return peer.Datagrams().size() == before + 1; }, 10000));
        const QByteArray sent = peer.Datagrams().last();
        EXPECT_EQ(DecodeRecord(reinterpret_cast<const uint8_t*>(sent.constData())).byData[3] & 0x07, send.gearSent);
        EXPECT_EQ(Combo(e, "Gear")->currentText().toStdString(), send.shownAfter);
    }
}

TEST_F(MessageEditorWindow, SendListAddsAndEditsRowsByValue)
{
    SendListPanel* panel = dlg->SendList();
    QTest::mouseClick(panel->AddByValueButton(), Qt::LeftButton);
    MessageEditor* e = panel->RowEditor();
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->SelectMessage(QStringLiteral("EngineData")));
    Spin(e, "EngineSpeed")->setValue(1000);
    e->CounterCombo()->setCurrentIndex(e->CounterCombo()->findData(QStringLiteral("Gear")));
    QTest::mouseClick(e->Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);

    SendListModel* model = panel->Model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, SendListModel::kName).data().toString(), QStringLiteral("EngineData"));
    // 1000 rpm = raw 4000 = 0x0FA0.
    EXPECT_EQ(model->index(0, SendListModel::kData).data().toString(), QStringLiteral("0F A0 00 00 00 00 00 00"));
    EXPECT_EQ(model->index(0, SendListModel::kId).data().toString(), QStringLiteral("100"));
    EXPECT_FALSE(model->flags(model->index(0, SendListModel::kData)) & Qt::ItemIsEditable);
    QJsonObject window;
    dlg->StoreSidecarSettings(window);
    const QJsonObject row
        = window.value(QStringLiteral("sendList")).toObject().value(QStringLiteral("rows")).toArray().at(0).toObject();
    EXPECT_EQ(row.value(QStringLiteral("message")).toString(), QStringLiteral("EngineData"));
    EXPECT_EQ(row.value(QStringLiteral("signals")).toObject().value(QStringLiteral("EngineSpeed")).toDouble(), 1000);
    EXPECT_EQ(row.value(QStringLiteral("counter")).toString(), QStringLiteral("Gear"));

    // Edited again: the editor opens on the row's values.
    panel->Table()->selectRow(0);
    ASSERT_TRUE(panel->EditByValueButton()->isEnabled());
    QTest::mouseClick(panel->EditByValueButton(), Qt::LeftButton);
    e = panel->RowEditor();
    EXPECT_EQ(Spin(e, "EngineSpeed")->value(), 1000);
    Spin(e, "EngineSpeed")->setValue(2000);
    QTest::mouseClick(e->Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(model->index(0, SendListModel::kData).data().toString(), QStringLiteral("1F 40 00 00 00 00 00 00"));

    // Without the database the row keeps its last data and says so.
    dlg->Databases().SetChoices({});
    EXPECT_EQ(model->index(0, SendListModel::kData).data().toString(), QStringLiteral("1F 40 00 00 00 00 00 00"));
    EXPECT_EQ(model->index(0, SendListModel::kName).data(Qt::ToolTipRole).toString(),
        QStringLiteral("数据库中没有报文“EngineData”，发送上次的数据"));
}

} // namespace
