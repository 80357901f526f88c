#pragma once
// The default-parameters dialog: the record every new connection window starts from, with the
// switches that give each new window the next port or address. OK writes the default file;
// Cancel writes nothing.
#include <QDialog>

#include "persist/SaveData.h"

class CEditHex;
class CEditHexId;
class IpAddressEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDefaultParamDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDefaultParamDlg(QWidget* parent = nullptr);

    // The record as last loaded, or as accepted by OK.
    const SaveData& Record() const { return m_SaveData; }

    // The controls, for tests.
    QComboBox* WorkModeCombo() const { return m_mode; }          // 1057
    QLineEdit* LocalPortEdit() const { return m_localPort; }     // 1058
    QCheckBox* LocalPortIncCheck() const { return m_localInc; }  // 1054
    QLineEdit* LocalPortIncEdit() const { return m_localStep; }  // 1060
    IpAddressEdit* RemoteIpEdit() const { return m_remoteIp; }   // 1059
    QCheckBox* RemoteAddrIncCheck() const { return m_addrInc; }  // 1055
    QLineEdit* RemotePortEdit() const { return m_remotePort; }   // 1024
    QCheckBox* RemotePortIncCheck() const { return m_remoteInc; }  // 1056
    QLineEdit* RemotePortIncEdit() const { return m_remoteStep; }  // 1025
    QComboBox* FrameTypeCombo() const { return m_frameType; }    // 1064
    CEditHexId* FrameIdEdit() const { return m_frameId; }        // 1065
    QCheckBox* FrameIdAutoIncCheck() const { return m_idAutoInc; }  // 1061
    QComboBox* FrameFormatCombo() const { return m_frameFormat; }   // 1027
    QLineEdit* PeriodEdit() const { return m_period; }           // 1026
    QCheckBox* SaveRecvCheck() const { return m_saveRecv; }      // 1066
    QCheckBox* HexSendCheck() const { return m_hexSend; }        // 1062
    CEditHex* DataEdit() const { return m_data; }                // 1063
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public Q_SLOTS:
    void accept() override;  // validates, copies into the record, writes the default file

private:
    void BuildControls();
    void ShowRecord();               // record -> controls
    void EnableByWorkMode();         // local side for server and UDP, remote side for client and UDP
    void OnHexSendClicked();         // the data edit filters typing only in hexadecimal mode
    // Reads the edits; on a bad value shows why, focuses the edit and returns false.
    bool TakeOverValues(SaveData& into);

    SaveData m_SaveData;

    QComboBox* m_mode = nullptr;
    QLineEdit* m_localPort = nullptr;
    QCheckBox* m_localInc = nullptr;
    QLineEdit* m_localStep = nullptr;
    IpAddressEdit* m_remoteIp = nullptr;
    QCheckBox* m_addrInc = nullptr;
    QLineEdit* m_remotePort = nullptr;
    QCheckBox* m_remoteInc = nullptr;
    QLineEdit* m_remoteStep = nullptr;
    QComboBox* m_frameType = nullptr;
    CEditHexId* m_frameId = nullptr;
    QCheckBox* m_idAutoInc = nullptr;
    QComboBox* m_frameFormat = nullptr;
    QLineEdit* m_period = nullptr;
    QCheckBox* m_saveRecv = nullptr;
    QCheckBox* m_hexSend = nullptr;
    CEditHex* m_data = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
