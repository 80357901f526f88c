#pragma once
// The "发送列表" pane of a connection window: the list's table, its row buttons, start and stop,
// sequence mode with its loop count, CSV import and export. It runs the list on the window's own
// connection; the window's send controls are not touched.
#include <QMessageBox>
#include <QWidget>

#include <memory>

#include "sendlist/SendListRow.h"

class CConnection;
class MessageEditor;
class SignalDatabases;
class QCheckBox;
class QJsonObject;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class SendListModel;
class SendListRunner;

class SendListPanel : public QWidget {
    Q_OBJECT
public:
    explicit SendListPanel(CConnection& connection, QWidget* parent = nullptr);
    ~SendListPanel() override;

    SendListModel* Model() const { return m_model; }
    SendListRunner* Runner() const { return m_runner; }
    QTableView* Table() { EnsureBuilt(); return m_table; }

    // Starts the list as it stands; false (and a reason in the state line) when no row can run.
    // Enabled rows with bad cells are not sent, and the state line names them.
    bool StartList();
    void StopList();
    // Sends one row now, as double-click and Space do.
    bool SendRow(int row);

    // The window's databases, for rows by value.
    void SetDatabases(std::shared_ptr<const SignalDatabases> databases);
    // Opens the message editor (window-modal) for a new row by value (row -1, added after the
    // current row) or to edit the row by value `row`; 确定 puts the row in the list. Returns the
    // editor, null when row is not a row by value.
    MessageEditor* OpenRowEditor(int row);
    MessageEditor* RowEditor() const { return m_rowEditor; }

    // The window's key of the project's sidecar document.
    void LoadFrom(const QJsonObject& window);
    void StoreTo(QJsonObject& window) const;

    // CSV through the file choosers of the message-box seam; errors are shown in a message. An
    // import into a list that has rows asks whether the file's rows replace them or follow them.
    static constexpr QMessageBox::StandardButton kReplaceRows = QMessageBox::Yes;   // 替换
    static constexpr QMessageBox::StandardButton kAppendRows = QMessageBox::Apply;  // 追加
    void ImportCsv();
    void ExportCsv();

    QPushButton* AddButton() { EnsureBuilt(); return m_btnAdd; }
    QPushButton* CopyButton() { EnsureBuilt(); return m_btnCopy; }
    QPushButton* AddByValueButton() { EnsureBuilt(); return m_btnAddByValue; }
    QPushButton* EditByValueButton() { EnsureBuilt(); return m_btnEditByValue; }
    QPushButton* DeleteButton() { EnsureBuilt(); return m_btnDelete; }
    QPushButton* UpButton() { EnsureBuilt(); return m_btnUp; }
    QPushButton* DownButton() { EnsureBuilt(); return m_btnDown; }
    QPushButton* StartButton() { EnsureBuilt(); return m_btnStart; }
    QPushButton* StopButton() { EnsureBuilt(); return m_btnStop; }
    QPushButton* ImportButton() { EnsureBuilt(); return m_btnImport; }
    QPushButton* ExportButton() { EnsureBuilt(); return m_btnExport; }
    QCheckBox* SequenceCheck() { EnsureBuilt(); return m_checkSequence; }
    QSpinBox* LoopsSpin() { EnsureBuilt(); return m_spinLoops; }
    QLabel* StateLabel() { EnsureBuilt(); return m_state; }

Q_SIGNALS:
    void modified();  // the list changed; the window's document must be saved

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Makes the table and its buttons (on first show, or when a control is asked for).
    void EnsureBuilt();
    int CurrentRow() const;
    void SelectRow(int row);
    void UpdateButtons();
    void ShowState();
    QString BadRowsNote() const;
    void OnAdd();
    void OnCopy();
    void OnDelete();
    void OnMove(int delta);

    CConnection& m_c;
    SendListRunner* m_runner = nullptr;
    SendListModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnCopy = nullptr;
    QPushButton* m_btnAddByValue = nullptr;
    QPushButton* m_btnEditByValue = nullptr;
    MessageEditor* m_rowEditor = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnUp = nullptr;
    QPushButton* m_btnDown = nullptr;
    QPushButton* m_btnStart = nullptr;
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnImport = nullptr;
    QPushButton* m_btnExport = nullptr;
    QCheckBox* m_checkSequence = nullptr;
    QSpinBox* m_spinLoops = nullptr;
    QLabel* m_state = nullptr;
    QString m_note;  // the last thing worth telling (a row that could not be sent)
    bool m_loading = false;
};
