#pragma once
// "桥接": whether the socketcand bridge runs, on which address and port, and the bus each open
// window is served as, with the python-can line that opens it. An address other than loopback is
// allowed, with a warning in the dialog: anyone who reaches it can send on every open bus.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// The user's choice, kept per user (QSettings keys Bridge/Enabled, Bridge/Address, Bridge/Port).
struct BridgeChoice {
    bool enabled = false;
    QString address = QStringLiteral("127.0.0.1");
    int port = 29536;
};
BridgeChoice LoadBridgeChoice();
void SaveBridgeChoice(const BridgeChoice& choice);

// `can.Bus(interface="socketcand", host="127.0.0.1", port=29536, channel="demo_1")`
QString PythonCanLine(const QString& host, int port, const QString& bus);

class BridgeDialog : public QDialog {
    Q_OBJECT
public:
    // apply: puts a choice into effect; the reason when it cannot (the dialog then stays open).
    BridgeDialog(const BridgeChoice& choice, const QStringList& buses,
        std::function<QString(const BridgeChoice&)> apply, QWidget* parent = nullptr);

    BridgeChoice Choice() const;

    QCheckBox* EnabledCheck() const { return m_enabled; }
    QLineEdit* AddressEdit() const { return m_address; }
    QSpinBox* PortSpin() const { return m_port; }
    QLabel* WarningLabel() const { return m_warning; }
    QListWidget* BusList() const { return m_buses; }
    QPushButton* CopyButton() const { return m_copy; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override; // refuses an address that is not IPv4, and a choice that cannot apply

private:
    void UpdateWarning();
    void CopyLine();

    std::function<QString(const BridgeChoice&)> m_apply;
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_address = nullptr;
    QSpinBox* m_port = nullptr;
    QLabel* m_warning = nullptr;
    QListWidget* m_buses = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_ok = nullptr;
};
