#pragma once
// A connection window's capture bar: "开始记录" / "停止记录" streams every frame the link sends and
// receives into a file other CAN tools read (candump, ASC, pcap, CSV), "导出…" writes what the list
// holds now, "回放…" opens the replay dialog; beside them the size captures roll over at and what
// the capture is doing. The same three commands are actions the window's context menu offers.
// While the window has a signal database, captures and exports may also be "信号 CSV": the
// frames' decoded signals, one line each (a file of values, never read back or replayed).
#include <QMetaObject>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "capture/CaptureExport.h"
#include "capture/CaptureFormat.h"

class CConnection;
class CaptureSession;
class CaptureWriter;
struct CaptureSettings;
class QAction;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class ReplayDialog;

class CaptureControls : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStatusIntervalMs = 500;
    static constexpr int kMaxRollOverMiB = 1 << 20;

    CaptureControls(CConnection& connection, QWidget* parent = nullptr);
    ~CaptureControls() override; // a running capture ends its file

    // Starts streaming the link's frames into path. False, with the reason in the status line,
    // when the file cannot be created.
    bool StartCapture(const QString& path, CaptureFormat format);
    // The same, writing the frames' signals as signal CSV, decoded with the window's databases as
    // they are when it starts.
    bool StartSignalCapture(const QString& path);
    bool HasDatabases() const; // the window has a signal database: signal CSV is offered
    // Ends the capture; the status line says what was written.
    void StopCapture();
    bool IsCapturing() const;
    // Writes the rows the list holds now: how many, how many the format had no room for, or why
    // nothing was written.
    CaptureExportResult ExportList(const QString& path, CaptureFormat format) const;
    // Writes the signals of the rows the list holds now as signal CSV; values: the lines written.
    CaptureExportResult ExportSignals(const QString& path, uint64_t* values = nullptr) const;

    // The interface name candump lines carry for this window.
    QString InterfaceName() const;
    // The roll-over size chosen (0: never), as the spin box shows it.
    uint64_t RollOverBytes() const;
    const CaptureSession* Session() const { return m_session.get(); }

    // The commands as the button and the context menu run them: asking through the chooser seam.
    void OnCaptureCommand();
    void OnExportCommand();
    void OnReplayCommand();

    QPushButton* CaptureButton() const { return m_captureButton; }
    QPushButton* ExportButton() const { return m_exportButton; }
    QPushButton* ReplayButton() const { return m_replayButton; }
    QSpinBox* RollOverBox() const { return m_rollOver; }
    QLabel* StatusLine() const { return m_status; }
    QAction* CaptureAction() const { return m_captureAction; }
    QAction* ExportAction() const { return m_exportAction; }
    QAction* ReplayAction() const { return m_replayAction; }
    ReplayDialog* Replay() const { return m_replay; } // null until first opened

    // The formats as a save chooser's filter (signal CSV last, while the window has a database),
    // and the settings key of the roll-over size.
    QString SaveFilter() const;
    static QString RollOverKey() { return QStringLiteral("Capture/RollOverMiB"); }

Q_SIGNALS:
    void captureStateChanged(bool capturing);

private:
    void OnCaptureFailed(const QString& message);
    void ShowCapturing(bool capturing);
    void UpdateStatus();
    static QString OutOfRangeText(uint64_t frames);
    // signalCsv: the user chose signal CSV (format is then CSV, for the file names).
    QString ChooseSavePath(const QString& caption, CaptureFormat& format, bool& signalCsv);
    bool StartSession(const CaptureSettings& settings, std::function<std::unique_ptr<CaptureWriter>()> makeWriter = {});
    std::vector<CapturedFrame> ListedFrames() const;

    CConnection& m_connection;
    std::unique_ptr<CaptureSession> m_session;
    QMetaObject::Connection m_feed; // framesTimed into the session while capturing
    QTimer* m_statusTimer = nullptr;
    QPushButton* m_captureButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_replayButton = nullptr;
    QSpinBox* m_rollOver = nullptr;
    QLabel* m_status = nullptr;
    QAction* m_captureAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_replayAction = nullptr;
    ReplayDialog* m_replay = nullptr;
};
