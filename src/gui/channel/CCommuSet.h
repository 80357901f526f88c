#pragma once
// The communication settings dialog ("通讯参数设置"): work mode, ports, remote address and automatic
// reconnection of one connection window. The caller presets the members, runs the dialog and, on
// OK, copies the members back into the record.
#include <QDialog>
#include <cstdint>

#include "persist/SaveData.h"

class IpAddressEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CCommuSet : public QDialog {
    Q_OBJECT
public:
    explicit CCommuSet(QWidget* parent = nullptr);

    // Values the dialog edits; preset before it is shown, read after OK.
    int m_nMode = 0;
    int m_nLocalPort = 0;
    int m_nRemotePort = 0;
    uint8_t m_byRemoteIp[4] = {};
    bool m_bAutoReconnect = false;

    void Preset(const CommuCtrlData& commu);
    void ApplyTo(CommuCtrlData& commu) const;  // what OK stores

    // Moves the members into the controls and enables them by mode; done once when first shown.
    void InitDialog();
    // Controls into members, in order; a port that is not a number from 0 to 65535 stops the
    // exchange there with a message and the focus on that field. Returns false then.
    bool Exchange();

    QComboBox* ModeCombo() const { return m_comboMode; }
    QLineEdit* LocalPortEdit() const { return m_editLocalPort; }
    QLineEdit* RemotePortEdit() const { return m_editRemotePort; }
    IpAddressEdit* RemoteIpEdit() const { return m_ipRemote; }
    QCheckBox* ReconnectCheck() const { return m_btnReconnect; }
    QPushButton* OkButton() const { return m_btnOk; }
    QPushButton* CancelButton() const { return m_btnCancel; }

Q_SIGNALS:
    // The user edited a setting; the owning window's document counts as modified even when the
    // dialog is then cancelled.
    void settingsEdited();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnableByMode(int mode);
    bool ExchangePort(QLineEdit* edit, int& member);
    void OnModeChanged();
    void OnAddressFieldChanged();
    void OnOk();

    QComboBox* m_comboMode = nullptr;
    QLineEdit* m_editLocalPort = nullptr;
    QLineEdit* m_editRemotePort = nullptr;
    IpAddressEdit* m_ipRemote = nullptr;
    QCheckBox* m_btnReconnect = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    bool m_initialised = false;
};
