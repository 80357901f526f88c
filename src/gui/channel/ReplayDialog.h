#pragma once
// "回放…" of a connection window: a candump log or ASC file's frames are sent through the window's
// link at their recorded spacing (0.1× to 10×, or as fast as possible), once or over and over, with
// a progress bar and a stop button. The frames recorded as received go out, or those recorded as
// sent, or both. The file is chosen, typed or pasted. Lines the file's reader could not use are
// listed with their numbers and skipped. The dialog is not modal: the window keeps working while
// it replays.
#include <QDialog>

#include "capture/CaptureReader.h"

class CConnection;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class ReplayPlayer;

class ReplayDialog : public QDialog {
    Q_OBJECT
public:
    ReplayDialog(CConnection& connection, QWidget* parent = nullptr);
    ~ReplayDialog() override;

    // Reads a trace. False, with the reason in the status line, when it holds nothing to replay.
    bool LoadFile(const QString& path);
    // Starts with the options the controls show; false (the reason shown) when nothing can be sent.
    bool StartReplay();
    void StopReplay();
    bool IsReplaying() const;
    const CaptureReadResult& Trace() const { return m_trace; }

    QLineEdit* FileEdit() const { return m_file; }
    QPushButton* BrowseButton() const { return m_browse; }
    QDoubleSpinBox* SpeedBox() const { return m_speed; }
    QCheckBox* FastestCheck() const { return m_fastest; }
    QCheckBox* LoopCheck() const { return m_loop; }
    QComboBox* InterfaceCombo() const { return m_interface; } // item 0: every interface
    enum DirectionIndex { kReceived, kSent, kBothDirections }; // items of the direction chooser
    QComboBox* DirectionCombo() const { return m_direction; }
    QPlainTextEdit* IssueList() const { return m_issues; }
    QProgressBar* Progress() const { return m_progress; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* StopButton() const { return m_stop; }
    QLabel* StatusLine() const { return m_status; }

public Q_SLOTS:
    void reject() override; // closing the dialog ends a replay

private:
    void OnBrowse();
    void OnProgress(quint64 sent, quint64 perPass, quint64 passes);
    void OnFinished(bool completed, const QString& message);
    void UpdateButtons();

    CConnection& m_connection;
    ReplayPlayer* m_player = nullptr;
    CaptureReadResult m_trace;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QDoubleSpinBox* m_speed = nullptr;
    QCheckBox* m_fastest = nullptr;
    QCheckBox* m_loop = nullptr;
    QComboBox* m_interface = nullptr;
    QComboBox* m_direction = nullptr;
    QPlainTextEdit* m_issues = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_status = nullptr;
};
