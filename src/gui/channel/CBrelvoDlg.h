#pragma once
// The connection window (dialog 166): send controls, link buttons and the frame list over one
// CConnection. The view that hosts it loads the record and sets the name before Initialise().
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "channel/CConnection.h"
#include "linktest/LinkTestDialog.h"

class CEditHex;
class CaptureControls;
class DatabasesDialog;
class WindowDatabases;
class CEditHexId;
class FrameListModel;
class FrameListPanel;
class FramingDiagnosticsPanel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QJsonObject;
class QTableView;
class SendPreviewLabel;
class MessageEditor;
class SendListPanel;
class TraceView;
class PlotPane;
class PlottedSignals;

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
    // The project's other open windows, which a pair test can receive on. Set by the application.
    void SetLinkTestPeersProvider(std::function<std::vector<LinkTestPeer>()> provider);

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
    FrameListModel* FrameModel() const;
    FrameListPanel* ListPanel() const;         // filter, pause, find, details, events
    SendPreviewLabel* SendPreviewLine() const;  // what the send texts will send
    TraceView* Trace() const { return m_trace; }
    PlottedSignals* Plots() const { return m_plots; } // the signals checked in the 信号 view
    PlotPane* Plot() const { return m_plotPane; } // shown while a signal is plotted
    CaptureControls* Capture() const { return m_capture; }  // capture, export, replay
    SendListPanel* SendList() const { return m_sendList; }  // the "发送列表" pane
    FramingDiagnosticsPanel* DiagnosticsPanel() const { return m_diagnostics; }  // the "诊断" tab
    QPushButton* LinkTestButton() const { return m_btnLinkTest; }  // "测试…"
    QAction* LinkTestAction() const { return m_linkTestAction; }    // "测试…" of the context menu
    LinkTestDialog* LinkTestWindow() const { return m_linkTest; }   // null until first opened
    WindowDatabases& Databases() const { return *m_databases; }     // the window's signal databases
    QAction* DatabasesAction() const { return m_databasesAction; }  // "数据库…" of the context menu
    QAction* MessageEditorAction() const { return m_messageEditorAction; }  // "按信号发送…" of the context menu
    DatabasesDialog* DatabasesWindow() const { return m_databasesDialog; }  // null until first opened
    QPushButton* MessageEditorButton() const { return m_btnMessageEditor; }  // "按信号发送…"
    MessageEditor* MessageEditorWindow() const { return m_messageEditor; }    // null until first opened

    // This window's keys of the project's sidecar document: read when the window opens (missing
    // or unusable values mean defaults), written into the window's object when it is saved.
    // Database paths inside the project's folder are kept relative to it: projectFile names the
    // project the object belongs to (empty: the window's current project).
    void LoadSidecarSettings(const QJsonObject& window);
    void StoreSidecarSettings(QJsonObject& window, const QString& projectFile = QString()) const;

    // The settings dialog flow of "设置", without the modal loop: presets a dialog from the record,
    // and on acceptance copies it back and stores the record in the window's file at once.
    void OpenSettings();
    // "测试…": shows this window's link test dialog (not modal), created on first use.
    void OpenLinkTest();
    // "数据库…": shows this window's databases dialog (not modal), created on first use.
    void OpenDatabases();
    void OpenMessageEditor();

Q_SIGNALS:
    void documentModified();  // a setting changed; the document must be saved
    void closeRequested();    // "退出": close this window's frame
    void linkTestFinished(const LinkTestSummary& summary);  // a link test ended: for the status pane

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the plot pane while signals are plotted, with room to draw in.
    void UpdatePlotPane();
    void BuildControls();
    void ConnectHandlers();
    void ApplyCommandStates(const CommandStates& states);
    // Moves every exchanged control into its member; a period that is not a number from 0 to
    // 100000 leaves the period as it was, with a message. Returns false then.
    bool ExchangeFromControls();
    void MarkModified();
    void StartLogger();
    void ShowPeriod(int period);
    void UpdateSendPreview();
    QString ProjectFolder(const QString& projectFile = QString()) const;
    void OnDatabasesChanged();
    void UpdateDatabaseLine();

    // Handlers of the controls.
    void OnFrameTypeChanged();
    void OnFrameFormatChanged();
    void OnPeriodChanged();
    void OnIdTextChanged();
    void OnDataTextChanged();
    void OnHexSendClicked();
    void OnIdAutoIncClicked();
    void OnSaveRecvClicked();
    void OnClearDataClicked();
    void OnReturnInEdit();
    void OnBatchModified();

    std::unique_ptr<CConnection> m_connection;
    std::function<QString()> m_projectPath;
    std::function<QString()> m_windowFilePath;
    std::function<std::vector<LinkTestPeer>()> m_linkTestPeers;
    bool m_initialising = false;  // controls filled from the record: nothing is modified yet
    bool m_settingPeriod = false;  // the program writes the period edit

    QPushButton* m_btnSettings = nullptr;
    QPushButton* m_btnStart = nullptr;
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnExit = nullptr;
    QPushButton* m_btnClearList = nullptr;
    QPushButton* m_btnClearData = nullptr;
    QPushButton* m_btnSend = nullptr;
    QPushButton* m_btnAutoSend = nullptr;
    QPushButton* m_btnLinkTest = nullptr;
    QAction* m_linkTestAction = nullptr;
    LinkTestDialog* m_linkTest = nullptr;
    WindowDatabases* m_databases = nullptr;
    QAction* m_databasesAction = nullptr;
    QAction* m_messageEditorAction = nullptr;
    DatabasesDialog* m_databasesDialog = nullptr;
    QPushButton* m_btnMessageEditor = nullptr;
    MessageEditor* m_messageEditor = nullptr;
    QString m_reloadNote; // the last reload from disk, for the databases line
    QComboBox* m_comboFrameType = nullptr;
    QComboBox* m_comboFrameFormat = nullptr;
    QLineEdit* m_editPeriod = nullptr;
    CEditHexId* m_editId = nullptr;
    CEditHex* m_editData = nullptr;
    QCheckBox* m_checkIdAutoInc = nullptr;
    QCheckBox* m_checkHexSend = nullptr;
    QCheckBox* m_checkSaveRecv = nullptr;
    QTableView* m_listFrames = nullptr;
    FrameListModel* m_model = nullptr;
    FrameListPanel* m_listPanel = nullptr;
    SendPreviewLabel* m_sendPreview = nullptr;
    TraceView* m_trace = nullptr;
    PlottedSignals* m_plots = nullptr;
    PlotPane* m_plotPane = nullptr;
    CaptureControls* m_capture = nullptr;
    SendListPanel* m_sendList = nullptr;
    FramingDiagnosticsPanel* m_diagnostics = nullptr;
};
