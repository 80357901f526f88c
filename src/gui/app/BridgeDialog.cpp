/*
 * Lets the user choose how the socketcand bridge runs, and keeps that choice in QSettings. The
 * free functions load, store and format a choice; the dialog edits one and copies a python-can
 * line for the selected bus. On OK the address is checked, the choice is put into effect through
 * the callback given to the constructor, and only then is it stored. The dialog never touches the
 * server itself.
 */
#include "app/BridgeDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/MessageBox.h"
#include "app/OkCancelRow.h"
#include "bridge/SocketcandServer.h"

namespace {
const QString kEnabledKey = QStringLiteral("Bridge/Enabled");
const QString kAddressKey = QStringLiteral("Bridge/Address");
const QString kPortKey = QStringLiteral("Bridge/Port");

// The address pointer is optional: most callers need only the yes or no, while UpdateWarning also
// reads the parsed address.
bool IsIpv4(const QString& text, QHostAddress* address = nullptr)
{
    return ParseBridgeAddress(text.trimmed(), address);
}
} // namespace

// Each stored value is checked by itself, and a bad one leaves the default of BridgeChoice in
// place. A stored port of 70000 converts to a number but is above 65535, so 29536 is kept; text
// that is no number fails through ok.
BridgeChoice LoadBridgeChoice()
{
    const QSettings settings;
    BridgeChoice choice;
    choice.enabled = settings.value(kEnabledKey, choice.enabled).toBool();
    const QString address = settings.value(kAddressKey, choice.address).toString();
    if (IsIpv4(address))
        choice.address = address;
    bool ok = false;
    const int port = settings.value(kPortKey, choice.port).toInt(&ok);
    if (ok && port >= 0 && port <= 65535)
        choice.port = port;
    return choice;
}

// Nothing is checked here: accept() has done that before it calls this.
void SaveBridgeChoice(const BridgeChoice& choice)
{
    QSettings settings;
    settings.setValue(kEnabledKey, choice.enabled);
    settings.setValue(kAddressKey, choice.address);
    settings.setValue(kPortKey, choice.port);
}

// The bus name is filled in last, so a percent sign followed by a digit in it is not taken for a
// placeholder.
QString PythonCanLine(const QString& host, int port, const QString& bus)
{
    return QStringLiteral("can.Bus(interface=\"socketcand\", host=\"%1\", port=%2, channel=\"%3\")")
        .arg(host)
        .arg(port)
        .arg(bus);
}

BridgeDialog::BridgeDialog(const BridgeChoice& choice, const QStringList& buses,
    std::function<QString(const BridgeChoice&)> apply, QWidget* parent)
    : QDialog(parent)
    , m_apply(std::move(apply))
{
    setWindowTitle(tr("桥接"));
    m_enabled = new QCheckBox(tr("把打开的窗口作为 socketcand 总线提供（python-can、Kayak 等工具）"), this);
    m_enabled->setChecked(choice.enabled);
    m_address = new QLineEdit(choice.address, this);
    m_port = new QSpinBox(this);
    m_port->setRange(0, 65535);
    m_port->setValue(choice.port);
    m_warning = new QLabel(tr("注意：任何能访问这个地址的人都可以在每条打开的总线上发送帧。"), this);
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_buses = new QListWidget(this);
    m_buses->addItems(buses);
    // Selecting the first bus gives CopyLine an item to work with at once. The list is a copy made
    // when the dialog opens and does not follow windows opened later.
    if (!buses.isEmpty())
        m_buses->setCurrentRow(0);
    m_copy = new QPushButton(tr("复制 python-can 代码"), this);
    // Keeps Enter in a field from pressing the copy button, as a QDialog may do with its
    // auto-default buttons.
    m_copy->setAutoDefault(false);
    m_copy->setEnabled(!buses.isEmpty());
    connect(m_copy, &QPushButton::clicked, this, &BridgeDialog::CopyLine);
    connect(m_address, &QLineEdit::textChanged, this, &BridgeDialog::UpdateWarning);

    const OkCancelRow buttons = MakeOkCancelRow(this);
    m_ok = buttons.ok;
    auto* form = new QFormLayout;
    form->addRow(tr("监听地址："), m_address);
    form->addRow(tr("端口："), m_port);
    auto* copyRow = new QHBoxLayout;
    copyRow->addStretch(1);
    copyRow->addWidget(m_copy);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enabled);
    layout->addLayout(form);
    layout->addWidget(m_warning);
    layout->addWidget(new QLabel(tr("总线（窗口名称）："), this));
    layout->addWidget(m_buses, 1);
    layout->addLayout(copyRow);
    layout->addLayout(buttons.layout);
    // The address was filled in before textChanged was connected, so the first state of the
    // warning has to be set by hand.
    UpdateWarning();
    resize(480, 360);
}

// Reads the fields as they stand now, without checking them. CopyLine therefore uses values that
// are not stored yet.
BridgeChoice BridgeDialog::Choice() const
{
    return BridgeChoice { m_enabled->isChecked(), m_address->text().trimmed(), m_port->value() };
}

void BridgeDialog::UpdateWarning()
{
    // Filled only when the text parses; the condition below tests that first, so isLoopback() is
    // not asked about an unparsed address.
    QHostAddress address;
    // Shown for anything but a loopback address, also while the text is not an address yet.
    m_warning->setVisible(!IsIpv4(m_address->text(), &address) || !address.isLoopback());
}

void BridgeDialog::CopyLine()
{
    const QListWidgetItem* item = m_buses->currentItem();
    if (!item)
        return;
    QGuiApplication::clipboard()->setText(PythonCanLine(Choice().address, Choice().port, item->text()));
}

// The address is checked even when the bridge is switched off, since it is stored either way.
void BridgeDialog::accept()
{
    const BridgeChoice choice = Choice();
    if (!IsIpv4(choice.address)) {
        MessageBox::warning(this, tr("“%1”不是 IPv4 地址。").arg(choice.address));
        return;
    }
    // A missing callback counts as success. Storing comes after this step, so a choice that failed
    // is not remembered and a later Cancel can return to the stored one.
    const QString problem = m_apply ? m_apply(choice) : QString();
    if (!problem.isEmpty()) {
        MessageBox::warning(this, problem);
        return;
    }
    SaveBridgeChoice(choice);
    QDialog::accept();
}
