#pragma once
// The connection window (dialog 166): send controls, link buttons and the frame list over one
// CConnection. The view that hosts it loads the record and sets the name before Initialise().
#include <QWidget>
#include <functional>
#include <memory>

#include "channel/CConnection.h"

class CEditHex;
class CEditHexId;
class FrameListModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

class CBrelvoDlg : public QWidget {
    Q_OBJECT
public:
    explicit CBrelvoDlg(QWidget* parent = nullptr);
    ~CBrelvoDlg() override;

    CConnection& Connection() { return *m_connection; }
    SaveData& Record() { return m_connection->m_SaveData; }

    // Before Initialise: the window name (document title, with ".show").
    void SetName(const std::string& name);
    // Fills the controls from the record, commits the send fields, reports "断开", starts the
    // logger when the record says so (OnInitDialog).
    void Initialise();

    // Where the current project file is (for the log folder) and where this window's file is
    // (for the settings dialog's immediate store). Set by the hosting view.
    void SetProjectPathProvider(std::function<QString()> provider);
    void SetWindowFilePathProvider(std::function<QString()> provider);

    // The controls, by their role; tests drive them.
    QPushButton* SettingsButton() const;   // "设置"
    QPushButton* StartButton() const;      // "启动"
    QPushButton* StopButton() const;       // "停止"
    QPushButton* ExitButton() const;       // "退出"
    QPushButton* ClearListButton() const;  // "清空列表"
    QPushButton* ClearDataButton() const;  // "清空发送数据"
    QPushButton* SendButton() const;       // "手工发送"
    QPushButton* AutoSendButton() const;   // "自动发送"
    QComboBox* FrameTypeCombo() const;
    QComboBox* FrameFormatCombo() const;
    QLineEdit* PeriodEdit() const;
    CEditHexId* IdEdit() const;
    CEditHex* DataEdit() const;
    QCheckBox* IdAutoIncCheck() const;
    QCheckBox* HexSendCheck() const;
    QCheckBox* SaveRecvCheck() const;
    QTableView* FrameList() const;

Q_SIGNALS:
    void documentModified();  // a setting changed; the document must be saved
    void closeRequested();    // "退出": close this window's frame

private:
    // The implementer adds the private members.
    std::unique_ptr<CConnection> m_connection;
};
