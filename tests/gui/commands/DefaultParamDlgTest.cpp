// The default-parameters dialog against a default file in a temporary config folder.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "TempConfig.h"
#include "app/AppTitle.h"
#include "app/CDefaultParamDlg.h"
#include "app/MessageBox.h"
#include "channel/CEditHex.h"
#include "channel/CEditHexId.h"
#include "channel/IpAddressEdit.h"
#include "persist/DefaultParams.h"
#include "persist/WindowFile.h"
#include "CaseName.h"

namespace {

// Each test gets its own temporary config folder, and so starts without a default file. Tests put
// a record there with StoreDefaultSaveData, build the dialog, which reads it on construction, then
// work the controls and load the file again to see what OK or Cancel did.
class DefaultParamDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running. That matters for the path checks:
        // the tests write to GetDefaultParamPath, which must lie inside the temporary folder and
        // not be the user's own file.
        ASSERT_TRUE(config.isValid());
        // Messages are recorded for the tests to read. The record is shared by the whole process,
        // so it is cleared for each test.
        MessageBox::setTestMode(true);
        MessageBox::clearRecorded();
        ASSERT_FALSE(GetDefaultParamPath().isEmpty());
        ASSERT_TRUE(GetDefaultParamPath().startsWith(config.path()));
        // The fallback beside the program must not be there, or it would be read instead.
        ASSERT_FALSE(QFile::exists(GetProgramDefaultParamPath()));
    }

    // An empty result can mean an empty file or one that could not be opened, so callers make sure
    // first that the file was stored.
    static QByteArray FileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempConfig config;
};

TEST_F(DefaultParamDlgTest, WithoutADefaultFileTheBuiltInDefaultsAreShown)
{
    // The expected values come from InitSaveData and not from literals, so the test follows a
    // change of the built-in defaults.
    SaveData builtIn;
    InitSaveData(builtIn);
    CDefaultParamDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("默认参数设置"));
    EXPECT_EQ(dlg.WorkModeCombo()->currentIndex(), builtIn.m_CommuCtrlData.NetWorkMode);
    EXPECT_EQ(dlg.LocalPortEdit()->text(), QString::number(builtIn.m_CommuCtrlData.LocalPort));
    EXPECT_EQ(dlg.RemotePortEdit()->text(), QString::number(builtIn.m_CommuCtrlData.RemotePort));
    EXPECT_EQ(dlg.LocalPortIncEdit()->text(), QString::number(builtIn.m_CommuCtrlData.LocalPortInc));
    EXPECT_EQ(dlg.PeriodEdit()->text(), QString::number(builtIn.m_FrameCtrlData.AutoSendTime));
    EXPECT_EQ(dlg.HexSendCheck()->isChecked(), builtIn.m_FrameCtrlData.FramDataHex != 0);
    EXPECT_FALSE(dlg.LocalPortIncCheck()->isChecked());
    EXPECT_TRUE(dlg.FrameIdEdit()->text().isEmpty());
    EXPECT_EQ(dlg.FrameIdEdit()->maxLength(), 8);
    EXPECT_EQ(dlg.DataEdit()->Limit(), 1000);
}

TEST_F(DefaultParamDlgTest, TheStoredRecordFillsEveryControl)
{
    // Local and remote values differ (ports 4001 and 5002, steps -2 and 3), so a control filled
    // from the wrong side shows up.
    SaveData stored;
    InitSaveData(stored);
    CommuCtrlData& c = stored.m_CommuCtrlData;
    FrameCtrlData& f = stored.m_FrameCtrlData;
    c.NetWorkMode = kUdp;
    c.LocalPort = 4001;
    c.LocalPortIncCheck = 1;
    c.LocalPortInc = -2;
    c.RemoteIp[0] = 192, c.RemoteIp[1] = 168, c.RemoteIp[2] = 1, c.RemoteIp[3] = 10;
    c.RemoteAddrIncCheck = 1;
    c.RemotePort = 5002;
    c.RemotePortIncCheck = 1;
    c.RemotePortInc = 3;
    f.FrameType = 1;
    f.strFrameId = "1A2B";
    f.FramIdAutoInc = 1;
    f.FrameGeshi = 1;
    f.AutoSendTime = 750;
    f.FramRecvSave = 1;
    // Hex sending is off because the text below is not hex, and the filter is expected to be off
    // with it.
    f.FramDataHex = 0;
    // The Chinese characters check that the text survives the trip through the file and into the
    // edit with its encoding intact.
    f.strFrameData = "hello 你好";
    ASSERT_TRUE(StoreDefaultSaveData(stored));

    CDefaultParamDlg dlg;
    // The combo index is the stored mode number, so kUdp has to be the third entry.
    EXPECT_EQ(dlg.WorkModeCombo()->currentIndex(), 2);
    EXPECT_EQ(dlg.LocalPortEdit()->text(), QStringLiteral("4001"));
    EXPECT_TRUE(dlg.LocalPortIncCheck()->isChecked());
    EXPECT_EQ(dlg.LocalPortIncEdit()->text(), QStringLiteral("-2"));
    EXPECT_EQ(dlg.RemoteIpEdit()->Address(), (IpAddressEdit::Octets{192, 168, 1, 10}));
    EXPECT_TRUE(dlg.RemoteAddrIncCheck()->isChecked());
    EXPECT_EQ(dlg.RemotePortEdit()->text(), QStringLiteral("5002"));
    EXPECT_TRUE(dlg.RemotePortIncCheck()->isChecked());
    EXPECT_EQ(dlg.RemotePortIncEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(dlg.FrameTypeCombo()->currentIndex(), 1);
    EXPECT_EQ(dlg.FrameIdEdit()->text(), QStringLiteral("1A2B"));
    EXPECT_TRUE(dlg.FrameIdAutoIncCheck()->isChecked());
    EXPECT_EQ(dlg.FrameFormatCombo()->currentIndex(), 1);
    EXPECT_EQ(dlg.PeriodEdit()->text(), QStringLiteral("750"));
    EXPECT_TRUE(dlg.SaveRecvCheck()->isChecked());
    EXPECT_FALSE(dlg.HexSendCheck()->isChecked());
    EXPECT_EQ(dlg.DataEdit()->toPlainText(), QStringLiteral("hello 你好"));
    EXPECT_FALSE(dlg.DataEdit()->FilterOn());
}

TEST_F(DefaultParamDlgTest, StoredTextsAreShownWholeAndAStoredPeriodIsBroughtIntoRange)
{
    SaveData stored;
    InitSaveData(stored);
    // Eleven characters against a typing limit of eight.
    stored.m_FrameCtrlData.strFrameId = "12 34 56 78";  // longer than typing allows
    stored.m_FrameCtrlData.FramDataHex = 0;
    stored.m_FrameCtrlData.strFrameData = "a\r\nb";
    // 4294967295 is the largest 32-bit unsigned value. The dialog brings it down to 2147483647,
    // the largest signed one, and OK stores that.
    stored.m_FrameCtrlData.AutoSendTime = 4294967295u;  // what a stored "-1" reads as
    ASSERT_TRUE(StoreDefaultSaveData(stored));

    CDefaultParamDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.FrameIdEdit()->text(), QStringLiteral("12 34 56 78"));
    // Read through Text(), which must give back the stored "\r\n"; toPlainText separates lines
    // with "\n" alone.
    EXPECT_EQ(dlg.DataEdit()->Text(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(dlg.PeriodEdit()->text(), QStringLiteral("2147483647"));
    // OK is pressed with nothing edited: the long id and the line break must be written back
    // unchanged, and only the period differs from what was stored.
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::lastText().toStdString();
    SaveData read;
    InitSaveData(read);
    ASSERT_TRUE(LoadSaveData(GetDefaultParamPath(), read));
    EXPECT_EQ(read.m_FrameCtrlData.strFrameId, "12 34 56 78");
    EXPECT_EQ(read.m_FrameCtrlData.strFrameData, "a\r\nb");
    EXPECT_EQ(read.m_FrameCtrlData.AutoSendTime, 2147483647u);
}

// mode is both the combo index and the index into kModeNames; local and remote say whether that
// side's controls are expected to be enabled.
struct ModeCase {
    int mode;
    bool local;
    bool remote;
};

class WorkModeEnabling : public DefaultParamDlgTest, public ::testing::WithParamInterface<ModeCase> {};

// The order must match the mode numbers, since the test names are looked up by mode.
const char* const kModeNames[] = {"TcpServer", "TcpClient", "Udp"};

TEST_P(WorkModeEnabling, LocalAndRemoteSidesFollowTheMode)
{
    const ModeCase& m = GetParam();
    CDefaultParamDlg dlg;
    dlg.show();
    // Start from another mode so the change itself is what sets the states.
    dlg.WorkModeCombo()->setCurrentIndex((m.mode + 1) % 3);
    // Selecting the index that is already current sends no change signal, so the detour is needed.
    // For mode 2 the combo goes to (2 + 1) % 3 = 0 first, then to 2.
    dlg.WorkModeCombo()->setCurrentIndex(m.mode);
    const QWidget* local[] = {dlg.LocalPortEdit(), dlg.LocalPortIncCheck(), dlg.LocalPortIncEdit()};
    const QWidget* remote[] = {dlg.RemoteIpEdit(), dlg.RemoteAddrIncCheck(), dlg.RemotePortEdit(),
                               dlg.RemotePortIncCheck(), dlg.RemotePortIncEdit()};
    for (const QWidget* w : local)
        EXPECT_EQ(w->isEnabled(), m.local) << "mode " << m.mode << " " << w->objectName().toStdString();
    for (const QWidget* w : remote)
        EXPECT_EQ(w->isEnabled(), m.remote) << "mode " << m.mode << " " << w->objectName().toStdString();
    // The frame controls never depend on the mode.
    EXPECT_TRUE(dlg.PeriodEdit()->isEnabled());
    EXPECT_TRUE(dlg.DataEdit()->isEnabled());
}

// A server needs only its local side, a client only the remote one, and UDP both. The last
// argument names each case after its mode, such as Udp.
INSTANTIATE_TEST_SUITE_P(Modes, WorkModeEnabling,
                         ::testing::Values(ModeCase{0, true, false}, ModeCase{1, false, true},
                                           ModeCase{2, true, true}),
                         [](const auto& info) { return std::string(kModeNames[info.param.mode]); });

TEST_F(DefaultParamDlgTest, OkWritesEveryControlAndKeepsFieldsWithoutAControl)
{
    SaveData stored;
    InitSaveData(stored);
    // These two fields have no control in the dialog. They are stored as 1 so that the checks
    // after OK can tell whether the dialog starts from the loaded record or writes a fresh one
    // over it.
    stored.m_CommuCtrlData.CommuType = 1;
    stored.m_CommuCtrlData.AutoConnect = 1;
    ASSERT_TRUE(StoreDefaultSaveData(stored));

    CDefaultParamDlg dlg;
    dlg.show();
    // Mode 1 disables the local side. setText still works on a disabled edit, and the checks below
    // expect the local values to be written all the same.
    dlg.WorkModeCombo()->setCurrentIndex(1);
    // The highest valid port; the remote port below takes the lowest, 0.
    dlg.LocalPortEdit()->setText(QStringLiteral("65535"));
    dlg.LocalPortIncCheck()->setChecked(true);
    dlg.LocalPortIncEdit()->setText(QStringLiteral("-1"));
    dlg.RemoteIpEdit()->SetAddress({10, 0, 0, 254});
    dlg.RemoteAddrIncCheck()->setChecked(true);
    // The blanks around the number are accepted, and 0 is stored.
    dlg.RemotePortEdit()->setText(QStringLiteral(" 0 "));
    dlg.RemotePortIncCheck()->setChecked(true);
    dlg.RemotePortIncEdit()->setText(QStringLiteral("5"));
    dlg.FrameTypeCombo()->setCurrentIndex(1);
    QTest::keyClicks(dlg.FrameIdEdit(), QStringLiteral("123456789"));  // the ninth is refused
    dlg.FrameIdAutoIncCheck()->setChecked(true);
    dlg.FrameFormatCombo()->setCurrentIndex(1);
    dlg.PeriodEdit()->setText(QStringLiteral("0"));
    dlg.SaveRecvCheck()->setChecked(true);
    dlg.HexSendCheck()->click();  // on by default: now off
    dlg.DataEdit()->setPlainText(QStringLiteral("abc"));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::lastText().toStdString();
    SaveData read;
    // Initialised before loading, so that no field is left without a value.
    InitSaveData(read);
    ASSERT_TRUE(LoadSaveData(GetDefaultParamPath(), read));
    const CommuCtrlData& c = read.m_CommuCtrlData;
    const FrameCtrlData& f = read.m_FrameCtrlData;
    EXPECT_EQ(c.CommuType, 1);
    EXPECT_EQ(c.AutoConnect, 1);
    EXPECT_EQ(c.NetWorkMode, 1);
    EXPECT_EQ(c.LocalPort, 65535);
    EXPECT_EQ(c.LocalPortIncCheck, 1);
    EXPECT_EQ(c.LocalPortInc, -1);
    // The first and last octets, 10 and 254, differ, so a reversed address would be noticed.
    EXPECT_EQ(c.RemoteIp[0], 10);
    EXPECT_EQ(c.RemoteIp[3], 254);
    EXPECT_EQ(c.RemoteAddrIncCheck, 1);
    EXPECT_EQ(c.RemotePort, 0);
    EXPECT_EQ(c.RemotePortIncCheck, 1);
    EXPECT_EQ(c.RemotePortInc, 5);
    EXPECT_EQ(f.FrameType, 1);
    EXPECT_EQ(f.strFrameId, "12345678");
    EXPECT_EQ(f.FramIdAutoInc, 1);
    EXPECT_EQ(f.FrameGeshi, 1);
    EXPECT_EQ(f.AutoSendTime, 0u);
    EXPECT_EQ(f.FramRecvSave, 1);
    EXPECT_EQ(f.FramDataHex, 0);
    EXPECT_EQ(f.strFrameData, "abc");
}

TEST_F(DefaultParamDlgTest, HexSendSwitchesTheDataFilterAndKeepsTheText)
{
    CDefaultParamDlg dlg;
    dlg.show();
    ASSERT_TRUE(dlg.HexSendCheck()->isChecked());
    EXPECT_TRUE(dlg.DataEdit()->FilterOn());
    // With the filter on, the g is dropped from "1g2" and "12" remains. Switching the filter off
    // must leave that text alone, after which a typed g is accepted and gives "12g".
    QTest::keyClicks(dlg.DataEdit(), QStringLiteral("1g2"));
    EXPECT_EQ(dlg.DataEdit()->toPlainText(), QStringLiteral("12"));
    dlg.HexSendCheck()->click();
    EXPECT_FALSE(dlg.DataEdit()->FilterOn());
    EXPECT_EQ(dlg.DataEdit()->toPlainText(), QStringLiteral("12"));
    QTest::keyClicks(dlg.DataEdit(), QStringLiteral("g"));
    EXPECT_EQ(dlg.DataEdit()->toPlainText(), QStringLiteral("12g"));
}

// field is a name understood by EditNamed; text is what gets entered there and must be refused.
struct BadValueCase {
    const char* field;
    const char* text;
};

class RefusedValues : public DefaultParamDlgTest, public ::testing::WithParamInterface<BadValueCase> {};

// Maps a case's field name to its edit. Any name without a branch of its own ends at the period
// edit, as "period" does, so a new field needs a branch here before cases can use it.
QLineEdit* EditNamed(CDefaultParamDlg& dlg, const std::string& name)
{
    if (name == "local")
        return dlg.LocalPortEdit();
    if (name == "remote")
        return dlg.RemotePortEdit();
    if (name == "localStep")
        return dlg.LocalPortIncEdit();
    if (name == "remoteStep")
        return dlg.RemotePortIncEdit();
    return dlg.PeriodEdit();
}

TEST_P(RefusedValues, OkShowsWhyKeepsTheDialogOpenAndWritesNothing)
{
    const BadValueCase& c = GetParam();
    CDefaultParamDlg dlg;
    dlg.show();
    dlg.WorkModeCombo()->setCurrentIndex(2);  // every edit enabled
    QLineEdit* edit = EditNamed(dlg, c.field);
    edit->setText(QString::fromUtf8(c.text));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);

    EXPECT_TRUE(dlg.isVisible());
    // Exactly one message: the dialog stops at the refused value and does not report it twice.
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(MessageBox::lastCaption(), AppTitle());
    // The folder started without a default file, so its absence proves that nothing was written.
    EXPECT_FALSE(QFile::exists(GetDefaultParamPath()));
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));  // kept for correcting

    // Correcting the value lets OK through.
    edit->setText(QStringLiteral("7"));
    // 7 is valid for every field in the cases, so one correction serves them all. The same dialog
    // is used again, which shows that a refusal leaves it working.
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(QFile::exists(GetDefaultParamPath()));
}

// Both sides of each range are tried: 65536 is one above the highest port, and 2147483648 one
// above the largest 32-bit signed step. Steps may be negative, so "-1" is a bad value only for a
// port. CaseName turns the text into part of the test name, where characters such as '-' and '.'
// are not allowed; field and text together must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedValues,
    ::testing::Values(BadValueCase{"local", "65536"}, BadValueCase{"local", "-1"},
                      BadValueCase{"local", "abc"}, BadValueCase{"local", ""},
                      BadValueCase{"remote", "70000"}, BadValueCase{"remote", "1.5"},
                      BadValueCase{"localStep", "x"}, BadValueCase{"localStep", "2147483648"},
                      BadValueCase{"remoteStep", ""}, BadValueCase{"period", "-5"},
                      BadValueCase{"period", "ten"}),
    [](const auto& info) { return std::string(info.param.field) + "_" + CaseName(info.param.text); });

TEST_F(DefaultParamDlgTest, CancelWritesNothing)
{
    // Without a file: none appears.
    {
        // The inner scope destroys this dialog before a record is stored, so the second part
        // starts with a new dialog that has read the file.
        CDefaultParamDlg dlg;
        dlg.show();
        dlg.LocalPortEdit()->setText(QStringLiteral("1234"));
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
        EXPECT_FALSE(QFile::exists(GetDefaultParamPath()));
    }
    // With a file: its bytes stay.
    SaveData stored;
    InitSaveData(stored);
    // Differs from the 1234 entered below, so writing the edit's value would change the bytes.
    stored.m_CommuCtrlData.LocalPort = 600;
    ASSERT_TRUE(StoreDefaultSaveData(stored));
    // Whole files are compared, so even a rewrite that changed only the layout would be caught.
    const QByteArray before = FileBytes(GetDefaultParamPath());
    CDefaultParamDlg dlg;
    dlg.show();
    dlg.LocalPortEdit()->setText(QStringLiteral("1234"));
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(FileBytes(GetDefaultParamPath()), before);
}

} // namespace
