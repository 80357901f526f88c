// The communication settings dialog on its own: enabling by mode, port range check, OK and Cancel.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

#include "app/MessageBox.h"
#include "channel/CCommuSet.h"
#include "channel/IpAddressEdit.h"
#include "CaseName.h"

namespace {

// Drives CCommuSet with key and mouse events and checks which controls a mode enables, what OK
// accepts and copies out, and how Enter, Tab and typed or pasted addresses are handled. A test
// loads a CommuCtrlData with Preset, shows the dialog, sends events, then reads the widgets,
// result() and the members. Message boxes run in test mode, so a refusal is read back from the
// MessageBox record, which outlives a single dialog and has to be cleared before boxes are
// counted. A spy on settingsEdited tells user edits from values loaded by the program.
struct Enabling {
    bool localPort, address, remotePort, reconnect;
};

Enabling EnabledControls(const CCommuSet& d)
{
    return {d.LocalPortEdit()->isEnabled(), d.RemoteIpEdit()->isEnabled(), d.RemotePortEdit()->isEnabled(),
            d.ReconnectCheck()->isEnabled()};
}

// Uses EXPECT for the four flags, so one run reports each control that differs; `when` tells at
// which stage it happened.
void ExpectEnabling(const CCommuSet& d, const Enabling& want, const char* when)
{
    const Enabling got = EnabledControls(d);
    EXPECT_EQ(got.localPort, want.localPort) << when;
    EXPECT_EQ(got.address, want.address) << when;
    EXPECT_EQ(got.remotePort, want.remotePort) << when;
    EXPECT_EQ(got.reconnect, want.reconnect) << when;
}

// Chooses a mode the way a user does with the keyboard on the closed combo box.
void ChooseMode(CCommuSet& d, int mode)
{
    QComboBox* combo = d.ModeCombo();
    combo->setFocus();
    // Home gives a known start at index 0, so `mode` presses of Down end on index `mode`: for 2
    // the combo goes 0, 1, 2. This relies on the entries standing in the order of the mode
    // numbers.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < mode; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    // A failed ASSERT returns from this helper, not from the test that called it.
    ASSERT_EQ(combo->currentIndex(), mode);
}

// The two ports differ, so a mix-up between local and remote shows. `mode` is stored unchecked,
// which the test with mode 7 needs.
CommuCtrlData Settings(uint8_t mode)
{
    CommuCtrlData c;
    c.NetWorkMode = mode;
    c.LocalPort = 4001;
    c.RemotePort = 5002;
    c.AutoConnect = 1;
    c.RemoteIp[0] = 192;
    c.RemoteIp[1] = 168;
    c.RemoteIp[2] = 1;
    c.RemoteIp[3] = 10;
    return c;
}

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        // The record is static, so boxes left by an earlier test would otherwise be counted in
        // this one.
        MessageBox::clearRecorded();
    }
    void Open(const CommuCtrlData& c)
    {
        dialog.Preset(c);
        dialog.show();
        // Waits until the window is really on screen before a test sends events to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    CCommuSet dialog;
    // Declared after `dialog` because its initialiser takes the dialog's address. It already
    // listens when Open calls Preset, so a count of 0 after Open also covers the loading of the
    // values.
    QSignalSpy edited{&dialog, &CCommuSet::settingsEdited};
};

// Indexed by mode number; the columns follow Enabling: local port, address, remote port,
// reconnect.
const Enabling kByMode[3] = {
    {true, false, false, false},  // TcpServer
    {false, true, true, true},    // TcpClient
    {true, true, true, false},    // UDP
};

TEST_F(SettingsDialog, ShowsThePresetValues)
{
    Open(Settings(kUdp));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("通讯参数设置"));
    EXPECT_EQ(dialog.ModeCombo()->currentText(), QStringLiteral("UDP"));
    EXPECT_EQ(dialog.LocalPortEdit()->text(), QStringLiteral("4001"));
    EXPECT_EQ(dialog.RemotePortEdit()->text(), QStringLiteral("5002"));
    EXPECT_TRUE(dialog.ReconnectCheck()->isChecked());
    // A named variable, because the preprocessor would split a braced list at its commas inside
    // EXPECT_EQ.
    const IpAddressEdit::Octets ip{192, 168, 1, 10};
    EXPECT_EQ(dialog.RemoteIpEdit()->Address(), ip);
    EXPECT_EQ(edited.count(), 0) << "showing the values edits nothing";
}

TEST_F(SettingsDialog, EnablingFollowsTheModeWhenOpenedAndWhenSwitched)
{
    Open(Settings(kTcpServer));
    ExpectEnabling(dialog, kByMode[0], "opened as TcpServer");
    // Starts from mode 0 and reaches the modes from different sides. ChooseMode goes through Home,
    // so a switch to 2 also passes 0 and 1.
    const int path[] = {2, 1, 0, 1, 2};
    for (int mode : path) {
        ChooseMode(dialog, mode);
        ExpectEnabling(dialog, kByMode[mode], "after switching");
        // The member follows the combo box at once, without OK.
        EXPECT_EQ(dialog.m_nMode, mode);
    }
    // Five switches give at least five signals; the steps in between may report as well, so the
    // count has no upper bound here.
    EXPECT_GE(edited.count(), 5);
}

TEST_F(SettingsDialog, UnknownModeLeavesTheControlsAsTheyAre)
{
    CommuCtrlData c = Settings(7);
    Open(c);
    // No rule matches mode 7, so the four controls keep the enabled state they had in the new
    // dialog.
    ExpectEnabling(dialog, {true, true, true, true}, "mode 7");
    // -1 is Qt's index for a combo box with no current entry.
    EXPECT_EQ(dialog.ModeCombo()->currentIndex(), -1);
}

// An accepted text must also be a plain number, since the test converts it with toInt to get the
// expected member.
struct PortCase {
    const char* text;
    bool accepted;
};

class PortRange : public SettingsDialog, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortRange, OkChecksBothPorts)
{
    // A new dialog per port keeps the other port at its valid preset, so a refusal can come only
    // from the edited one.
    for (bool local : {true, false}) {
        CCommuSet d;
        // UDP is the mode in which both port edits are enabled and take keys.
        d.Preset(Settings(kUdp));
        d.show();
        QLineEdit* edit = local ? d.LocalPortEdit() : d.RemotePortEdit();
        // With the preset selected the first key replaces it; otherwise "0" would be added to
        // 4001.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(GetParam().text));
        // An empty text sends no key and would leave the preset in place, so the edit is cleared
        // directly.
        if (*GetParam().text == '\0')
            edit->clear();
        MessageBox::clearRecorded();
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        if (GetParam().accepted) {
            EXPECT_EQ(d.result(), QDialog::Accepted) << GetParam().text;
            EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
            EXPECT_EQ(local ? d.m_nLocalPort : d.m_nRemotePort, QString::fromUtf8(GetParam().text).toInt());
        } else {
            EXPECT_TRUE(d.isVisible()) << "the dialog stays open on " << GetParam().text;
            EXPECT_EQ(MessageBox::shownTexts().size(), 1);
            EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("65535")));
            // Refused input must not reach the member: with "65536" in the local edit one box
            // appears and m_nLocalPort is still 4001.
            EXPECT_EQ(local ? d.m_nLocalPort : d.m_nRemotePort, local ? 4001 : 5002) << "member unchanged";
        }
    }
}

// 0 and 65535 are the ends of the accepted range and 65536 is the first value beyond it. gtest
// allows only letters, digits and underscores in case names, so texts such as "-1" or "" go
// through TextCaseName.
INSTANTIATE_TEST_SUITE_P(Texts, PortRange,
                         ::testing::Values(PortCase{"0", true}, PortCase{"65535", true}, PortCase{"65536", false},
                                           PortCase{"-1", false}, PortCase{"12ab", false}, PortCase{"", false}),
                         [](const auto& info) { return TextCaseName("port", info.param.text, info.param.accepted); });

TEST_F(SettingsDialog, OkCopiesEveryFieldBack)
{
    Open(Settings(kTcpServer));
    // Switching to TcpClient enables the address, remote port and reconnect controls that are
    // edited next.
    ChooseMode(dialog, kTcpClient);
    const char* octets[] = {"10", "20", "30", "40"};
    for (int i = 0; i < 4; ++i) {
        dialog.RemoteIpEdit()->Field(i)->selectAll();
        QTest::keyClicks(dialog.RemoteIpEdit()->Field(i), QString::fromUtf8(octets[i]));
    }
    dialog.RemotePortEdit()->selectAll();
    QTest::keyClicks(dialog.RemotePortEdit(), QStringLiteral("65535"));
    // Settings() stores AutoConnect as 1, so this click unchecks the box and 0 is expected below.
    QTest::mouseClick(dialog.ReconnectCheck(), Qt::LeftButton);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    // Starts from the old values, so the new mode, address, remote port and reconnect flag can
    // only come from ApplyTo.
    CommuCtrlData out = Settings(kTcpServer);
    dialog.ApplyTo(out);
    EXPECT_EQ(out.NetWorkMode, kTcpClient);
    EXPECT_EQ(out.RemotePort, 65535);
    EXPECT_EQ(out.LocalPort, 4001);
    EXPECT_EQ(out.AutoConnect, 0);
    EXPECT_EQ(out.RemoteIp[0], 10);
    EXPECT_EQ(out.RemoteIp[1], 20);
    EXPECT_EQ(out.RemoteIp[2], 30);
    EXPECT_EQ(out.RemoteIp[3], 40);
}

struct EnterCase {
    const char* name;
    // Functions instead of widgets, because no dialog exists yet when the case list is built.
    std::vector<QWidget* (*)(const CCommuSet&)> focusPath;  // focused in turn; Enter goes to the last
    QDialog::DialogCode result;
};

// gtest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

QWidget* LocalPort(const CCommuSet& d) { return d.LocalPortEdit(); }
QWidget* Ok(const CCommuSet& d) { return d.OkButton(); }
QWidget* Cancel(const CCommuSet& d) { return d.CancelButton(); }

class EnterKey : public SettingsDialog, public ::testing::WithParamInterface<EnterCase> {};

// Enter cancels ("取消" is the default button), except on a focused "确定", which takes it.
TEST_P(EnterKey, GoesToTheFocusedButtonElseCancels)
{
    Open(Settings(kUdp));
    // hasFocus() is true only in the active window, so the focus checks depend on this.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QWidget* focused = nullptr;
    for (auto widget : GetParam().focusPath) {
        focused = widget(dialog);
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focused->hasFocus());
    }
    QTest::keyClick(focused, Qt::Key_Return);
    // result() is also Rejected on a dialog that was never closed, so the visibility check is what
    // proves that Enter closed it.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), GetParam().result);
}

// The last case focuses OK and then the port edit: OK's claim on Enter must end when the focus
// leaves it.
INSTANTIATE_TEST_SUITE_P(Cases, EnterKey,
                         ::testing::Values(EnterCase{"in_a_port_edit", {LocalPort}, QDialog::Rejected},
                                           EnterCase{"on_ok", {Ok}, QDialog::Accepted},
                                           EnterCase{"on_cancel", {Cancel}, QDialog::Rejected},
                                           EnterCase{"after_the_focus_left_ok", {Ok, LocalPort},
                                                     QDialog::Rejected}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EditCase {
    const char* name;
    uint8_t mode;  // one in which the control is enabled
    std::function<void(CCommuSet&)> edit;
};

TEST_F(SettingsDialog, EveryUserEditReportsAnEdit)
{
    // The mode case starts at TcpClient, so choosing 2 is a real change.
    const std::vector<EditCase> cases = {
        {"local port", kUdp, [](CCommuSet& d) { QTest::keyClicks(d.LocalPortEdit(), QStringLiteral("1")); }},
        {"remote port", kUdp, [](CCommuSet& d) { QTest::keyClicks(d.RemotePortEdit(), QStringLiteral("1")); }},
        {"address field", kUdp, [](CCommuSet& d) { QTest::keyClicks(d.RemoteIpEdit()->Field(2), QStringLiteral("9")); }},
        {"reconnect box", kTcpClient, [](CCommuSet& d) { QTest::mouseClick(d.ReconnectCheck(), Qt::LeftButton); }},
        {"mode", kTcpClient, [](CCommuSet& d) { ChooseMode(d, 2); }},
    };
    for (const EditCase& c : cases) {
        CCommuSet d;
        d.Preset(Settings(c.mode));
        d.show();
        // Created after Preset and show, so only the edit itself is counted.
        QSignalSpy spy(&d, &CCommuSet::settingsEdited);
        c.edit(d);
        EXPECT_GE(spy.count(), 1) << c.name;
    }
}

// The address typed, tabbed through and pasted as a user does in the open dialog, each key going
// to whichever field has the focus by then.
struct AddressEntryCase {
    const char* name;
    int startField;          // focused first, its text selected unless pasting at its end
    bool selectFirst;
    const char* clipboard;   // nullptr: nothing pasted
    std::vector<const char*> keys;  // "\t": Tab, "\b": Shift+Tab, "^V": Ctrl+V, else typed text
    IpAddressEdit::Octets expected;
};

void PrintTo(const AddressEntryCase& c, std::ostream* os) { *os << c.name; }

class AddressEntry : public SettingsDialog, public ::testing::WithParamInterface<AddressEntryCase> {};

TEST_P(AddressEntry, FillsTheFieldsAsTyped)
{
    const AddressEntryCase& c = GetParam();
    Open(Settings(kUdp));  // 192.168.1.10
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    if (c.clipboard) {
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        // Reading the text back shows whether the clipboard works here; if not, the case is
        // skipped, since a paste could prove nothing.
        if (QApplication::clipboard()->text() != QString::fromUtf8(c.clipboard))
            GTEST_SKIP() << "no clipboard on this platform";
    }
    QLineEdit* first = dialog.RemoteIpEdit()->Field(c.startField);
    first->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(first->hasFocus());
    if (c.selectFirst)
        first->selectAll();
    else
        first->end(false);
    // Looked up again for each key, because a dot, a full octet or a Tab can move the focus to
    // another field.
    auto focused = [] {
        QWidget* w = QApplication::focusWidget();
        EXPECT_NE(w, nullptr);
        return w;
    };
    for (const char* key : c.keys) {
        const std::string k = key;
        if (k == "\t") {
            QTest::keyClick(focused(), Qt::Key_Tab);
        } else if (k == "\b") {
            QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (k == "^V") {
            QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
        } else {
            for (char ch : k)
                QTest::keyClick(focused(), ch);
        }
    }
    // Address() reads an empty field as 0, so the texts are compared too: a field left empty would
    // pass here but fail against "0" below.
    EXPECT_EQ(dialog.RemoteIpEdit()->Address(), c.expected);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialog.RemoteIpEdit()->Field(i)->text(), QString::number(c.expected[size_t(i)]))
            << "field " << i;
    }
}

// After "127" a Tab must not skip a field: the next "0" still belongs to the second octet. A whole
// address fills the four fields from the first one even when pasted into the third, with its outer
// blanks dropped, while "7.8" fills from the field it is pasted into.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressEntry,
    ::testing::Values(
        AddressEntryCase{"typed_with_full_octets", 0, true, nullptr, {"127.0.0.1"}, {127, 0, 0, 1}},
        AddressEntryCase{"typed_with_short_octets", 0, true, nullptr, {"10.1.2.3"}, {10, 1, 2, 3}},
        AddressEntryCase{"typed_with_three_digits_each", 0, true, nullptr, {"192.168.100.200"}, {192, 168, 100, 200}},
        AddressEntryCase{"tab_between_octets", 0, true, nullptr, {"10", "\t", "20", "\t", "30", "\t", "40"},
                         {10, 20, 30, 40}},
        AddressEntryCase{"tab_after_three_digits", 0, true, nullptr, {"127", "\t", "0", "\t", "0", "\t", "1"},
                         {127, 0, 0, 1}},
        AddressEntryCase{"shift_tab_back", 3, true, nullptr, {"4", "\b", "3"}, {192, 168, 3, 4}},
        AddressEntryCase{"whole_address_pasted_into_the_first", 0, true, "10.20.30.40", {"^V"}, {10, 20, 30, 40}},
        AddressEntryCase{"whole_address_pasted_into_the_third", 2, false, " 10.20.30.40\n", {"^V"}, {10, 20, 30, 40}},
        AddressEntryCase{"part_pasted_fills_from_there", 2, true, "7.8", {"^V"}, {192, 168, 7, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsDialog, TabFromTheLastOctetGoesOnToTheRemotePort)
{
    // UDP keeps the remote port enabled; a disabled edit could not take the focus.
    Open(Settings(kUdp));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.RemoteIpEdit()->Field(3)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(dialog.RemoteIpEdit()->Field(3), Qt::Key_Tab);
    EXPECT_TRUE(dialog.RemotePortEdit()->hasFocus());
}

TEST(IpAddress, FieldsAreOctets)
{
    IpAddressEdit ip;
    QSignalSpy changed(&ip, &IpAddressEdit::fieldChanged);
    ip.SetAddress({1, 2, 3, 4});
    EXPECT_EQ(changed.count(), 0) << "the program's address is no edit";
    ip.Field(1)->selectAll();
    QTest::keyClicks(ip.Field(1), QStringLiteral("999"));
    EXPECT_EQ(ip.Field(1)->text(), QStringLiteral("255")) << "a value above 255 becomes 255";
    ip.Field(2)->selectAll();
    QTest::keyClicks(ip.Field(2), QStringLiteral("x7"));
    EXPECT_EQ(ip.Field(2)->text(), QStringLiteral("7")) << "digits only";
    ip.Field(3)->clear();
    const IpAddressEdit::Octets want{1, 255, 7, 0};
    EXPECT_EQ(ip.Address(), want) << "an empty field reads as 0";
    ASSERT_GE(changed.count(), 1);
    // The signal's argument is the field index, and Field(1) was the first one typed into.
    EXPECT_EQ(changed.first().at(0).toInt(), 1);
}

} // namespace
