#pragma once
// The message editor: a message of the window's databases set signal by signal in physical
// values — a spin box with the signal's unit for a number, a drop-down of its value texts for an
// enumerated signal — with only the signals its multiplexers select shown. The data bytes and the
// frame that would be sent follow every edit; a value the encoder refuses is named with its
// reason and nothing can be sent. "手工发送" sends the frame once on the window's link. Used alone
// from the window, and by the send list to add or edit a row by value (its counter and checksum
// too).
#include <QDialog>
#include <memory>
#include <vector>

#include "sendlist/SendListRow.h"

class CConnection;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;
class SignalDatabases;
struct MessageDef;

class MessageEditor : public QDialog {
    Q_OBJECT
public:
    enum class Mode {
        kSend, // alone: choose, edit, send
        kRow, // a send-list row: 确定 keeps the row
    };
    MessageEditor(CConnection& connection, Mode mode, QWidget* parent = nullptr);
    ~MessageEditor() override;

    // The window's databases: the messages to choose from. The message chosen stays while it is
    // still in them.
    void SetDatabases(std::shared_ptr<const SignalDatabases> databases);
    // Edits a row by value (kRow); a row of another message, or none, chooses that message.
    void SetRow(const SendListRow& row);
    // The row as edited, its last data renewed from its values.
    SendListRow Row() const;
    // Chooses a message by name; false when no database has it.
    bool SelectMessage(const QString& name);
    // Sends the frame once; false (and the reason shown) when it cannot be sent.
    bool SendOnce();

    QComboBox* MessageCombo() const { return m_messageCombo; }
    // The editor of a signal: a QDoubleSpinBox or, for an enumerated signal, a QComboBox; null
    // when the message has no such signal.
    QWidget* EditorOf(const QString& signal) const;
    // Whether the signal's row is shown (its multiplexer selects it).
    bool SignalShown(const QString& signal) const;
    QLabel* DataLabel() const { return m_data; }
    QLabel* PreviewLabel() const { return m_preview; }
    QLabel* ProblemLabel() const { return m_problem; }
    QPushButton* SendButton() const { return m_send; }
    QComboBox* CounterCombo() const { return m_counter; }
    QComboBox* ChecksumCombo() const { return m_checksum; }
    QComboBox* ChecksumTypeCombo() const { return m_checksumType; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    struct Field {
        QString name;
        QLabel* label = nullptr;
        QDoubleSpinBox* spin = nullptr;
        QComboBox* combo = nullptr;
    };
    const MessageDef* Message() const;
    void FillMessages();
    void BuildFields();
    void OnMessageChosen();
    void OnValueEdited(size_t field);
    void OnProtectionEdited();
    void Update();

    CConnection& m_c;
    Mode m_mode;
    std::shared_ptr<const SignalDatabases> m_databases;
    SendListRow m_row; // message, values, counter and checksum as edited
    QComboBox* m_messageCombo = nullptr;
    QWidget* m_fieldsBox = nullptr;
    QFormLayout* m_form = nullptr;
    std::vector<Field> m_fields;
    QComboBox* m_counter = nullptr;
    QComboBox* m_checksum = nullptr;
    QComboBox* m_checksumType = nullptr;
    QLabel* m_data = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_send = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    bool m_filling = false;
};
