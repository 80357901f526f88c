/*
 * Runs a modal-style settings editor in which plain members hold the values and the controls are
 * only a view of them. Preset() copies a record into the members, the first show moves them into
 * the controls, and Exchange() brings mode, ports and the reconnect flag back. The remote address
 * is not part of Exchange(), so the handlers that need it copy it themselves. ApplyTo() reads only
 * the members, so it sees what the last exchange stored, not text typed since.
 */
#include "channel/CCommuSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MessageBox.h"
#include "channel/IpAddressEdit.h"

CCommuSet::CCommuSet(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("通讯参数设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_comboMode = new QComboBox(this);
    // The item order is the mode number: the index goes into m_nMode and also picks the row in
    // EnableByMode(), so both must change together.
    m_comboMode->addItems({QStringLiteral("TcpServer"), QStringLiteral("TcpClient"), QStringLiteral("UDP")});
    m_editLocalPort = new QLineEdit(this);
    m_ipRemote = new IpAddressEdit(this);
    m_editRemotePort = new QLineEdit(this);
    m_btnReconnect = new QCheckBox(tr("自动重连"), this);
    m_btnOk = new QPushButton(tr("确定"), this);
    m_btnCancel = new QPushButton(tr("取消"), this);
    // Enter cancels: "取消" is the default button, except while "确定" has the focus, which makes
    // it the default until the focus moves on (as a focused push button takes Enter).
    m_btnOk->setAutoDefault(true);
    m_btnCancel->setAutoDefault(false);
    m_btnCancel->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("工作模式："), this), 0, 0);
    grid->addWidget(m_comboMode, 0, 1);
    grid->addWidget(m_btnReconnect, 0, 2);
    grid->addWidget(new QLabel(tr("本地端口："), this), 1, 0);
    grid->addWidget(m_editLocalPort, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr(" 远端IP："), this), 2, 0);
    grid->addWidget(m_ipRemote, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("远端端口："), this), 3, 0);
    grid->addWidget(m_editRemotePort, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addSpacing(20);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // activated, textEdited and clicked fire for user actions only, so filling these controls in
    // InitDialog() does not report an edit. Typing in a port field only emits the signal; its
    // member follows at the next Exchange().
    connect(m_comboMode, &QComboBox::activated, this, &CCommuSet::OnModeChanged);
    connect(m_ipRemote, &IpAddressEdit::fieldChanged, this, &CCommuSet::OnAddressFieldChanged);
    connect(m_editLocalPort, &QLineEdit::textEdited, this, &CCommuSet::settingsEdited);
    connect(m_editRemotePort, &QLineEdit::textEdited, this, &CCommuSet::settingsEdited);
    connect(m_btnReconnect, &QCheckBox::clicked, this, &CCommuSet::settingsEdited);
    connect(m_btnOk, &QPushButton::clicked, this, &CCommuSet::OnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Touches the members only. Once the dialog has been initialised, a further call does not reach
// the controls.
void CCommuSet::Preset(const CommuCtrlData& commu)
{
    m_nMode = commu.NetWorkMode;
    m_nLocalPort = commu.LocalPort;
    m_nRemotePort = commu.RemotePort;
    m_bAutoReconnect = commu.AutoConnect != 0;
    for (int i = 0; i < 4; ++i)
        m_byRemoteIp[i] = commu.RemoteIp[i];
}

void CCommuSet::ApplyTo(CommuCtrlData& commu) const
{
    // The casts narrow int members; ports that came through ExchangePort() are within 0 to 65535
    // and fit.
    commu.NetWorkMode = uint8_t(m_nMode);
    commu.AutoConnect = m_bAutoReconnect ? 1 : 0;
    commu.LocalPort = uint16_t(m_nLocalPort);
    commu.RemotePort = uint16_t(m_nRemotePort);
    for (int i = 0; i < 4; ++i)
        commu.RemoteIp[i] = m_byRemoteIp[i];
}

void CCommuSet::showEvent(QShowEvent* event)
{
    // Filling happens once, so hiding and showing the dialog again keeps what the user typed.
    if (!m_initialised)
        InitDialog();
    QDialog::showEvent(event);
}

void CCommuSet::InitDialog()
{
    m_initialised = true;
    // A mode read from an edited file may lie outside the list: no item is selected then.
    m_comboMode->setCurrentIndex(m_nMode >= 0 && m_nMode < m_comboMode->count() ? m_nMode : -1);
    m_editLocalPort->setText(QString::number(m_nLocalPort));
    m_editRemotePort->setText(QString::number(m_nRemotePort));
    m_btnReconnect->setChecked(m_bAutoReconnect);
    m_ipRemote->SetAddress({m_byRemoteIp[0], m_byRemoteIp[1], m_byRemoteIp[2], m_byRemoteIp[3]});
    EnableByMode(m_nMode);
}

void CCommuSet::EnableByMode(int mode)
{
    struct Enabling {
        bool localPort, address, remotePort, reconnect;
    };
    static constexpr Enabling kByMode[] = {
        {true, false, false, false},  // TcpServer
        {false, true, true, true},    // TcpClient
        {true, true, true, false},    // UDP
    };
    if (mode < 0 || mode > 2)
        return;  // an unknown mode leaves the controls as they are
    // The row is chosen by mode: 1 disables the local port and enables the other three controls.
    const Enabling& e = kByMode[mode];
    m_editLocalPort->setEnabled(e.localPort);
    m_ipRemote->setEnabled(e.address);
    m_editRemotePort->setEnabled(e.remotePort);
    m_btnReconnect->setEnabled(e.reconnect);
}

bool CCommuSet::ExchangePort(QLineEdit* edit, int& member)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    // Empty text fails the conversion, and 70000 converts but is out of range; " 8080 " passes as
    // 8080 after trimming. On failure the member keeps its old value.
    if (!ok || value < 0 || value > 65535) {
        MessageBox::warning(this, tr("请输入一个介于 0 和 65535 之间的整数。"));
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return false;
    }
    member = value;
    return true;
}

bool CCommuSet::Exchange()
{
    // With no item selected the stored mode survives: a record with mode 7 shows an empty
    // selection and still gives 7 back.
    m_nMode = m_comboMode->currentIndex() >= 0 ? m_comboMode->currentIndex() : m_nMode;
    if (!ExchangePort(m_editLocalPort, m_nLocalPort))
        return false;
    // A failure here leaves the mode and local port already stored, but the reconnect flag
    // unchanged.
    if (!ExchangePort(m_editRemotePort, m_nRemotePort))
        return false;
    m_bAutoReconnect = m_btnReconnect->isChecked();
    return true;
}

void CCommuSet::OnModeChanged()
{
    // The result is not needed for the enabling below, which takes the index from the combo box;
    // the mode is stored before either port is checked.
    Exchange();
    EnableByMode(m_comboMode->currentIndex());
    Q_EMIT settingsEdited();
}

void CCommuSet::OnAddressFieldChanged()
{
    Exchange();
    const IpAddressEdit::Octets octets = m_ipRemote->Address();
    for (int i = 0; i < 4; ++i)
        m_byRemoteIp[i] = octets[size_t(i)];
    Q_EMIT settingsEdited();
}

void CCommuSet::OnOk()
{
    if (!Exchange())
        return;  // the message was shown; the dialog stays open
    // The address is copied only after both ports pass, and before accept() so that the caller
    // finds all members current.
    const IpAddressEdit::Octets octets = m_ipRemote->Address();
    for (int i = 0; i < 4; ++i)
        m_byRemoteIp[i] = octets[size_t(i)];
    accept();
}
