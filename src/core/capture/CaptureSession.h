#pragma once
// One window's capture: frames are handed in on the caller's thread, queued under a short lock, and
// a worker thread of the session's own formats them and streams them to the file, rolling over to
// a new file at a set size. The caller never waits for the disk: while the disk does not keep up the
// queue grows to its bound, and only then are frames dropped (and counted). A write that fails (disk
// full, disk gone) stops the capture: the file is cut back to its last whole frame, so everything
// written stays readable, and failed() tells the caller why.
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CaptureWriter.h"
#include "capture/CapturedFrame.h"
#include "trace/LinkClock.h"

constexpr uint64_t kDefaultRollOverBytes = uint64_t(100) << 20;

struct CaptureSettings {
    std::string path; // the first file (UTF-8); the next ones are RolledFilePath(path, 2), 3, …
    CaptureFormat format = CaptureFormat::CandumpLog;
    std::string interfaceName = "brelvo0"; // see SafeInterfaceName
    uint64_t rollOverBytes
        = kDefaultRollOverBytes; // a file ends before the frame that would pass this; 0: never
};

// Makes the writer of each file of a capture that writes something other than its format's own
// (signal CSV). Called for each file: the first on Start's thread, later ones on the worker's.
using CaptureWriterMaker = std::function<std::unique_ptr<CaptureWriter>()>;

struct CaptureStats {
    uint64_t framesWritten = 0; // whole frames in the files
    uint64_t framesDropped = 0; // handed in while the queue was full
    uint64_t framesOutOfRange = 0; // not written: the format has no room for their identifier
    uint64_t bytesWritten = 0; // in all files
    int files = 0; // files begun
};

class CaptureSession : public QObject {
    Q_OBJECT
public:
    static constexpr size_t kMaxQueuedFrames = size_t(1) << 19; // 16 MiB; 26 s of 20,000 frames/s
    static constexpr size_t kWakeFrames = 4096; // the worker writes at once from this many
    static constexpr std::chrono::milliseconds kPassInterval { 200 }; // else at least this often

    explicit CaptureSession(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    ~CaptureSession() override; // stops a running capture first
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Creates (truncates) the first file and starts the worker. False, with LastError() set, when
    // the file cannot be created or the capture already runs.
    // makeWriter, when given, makes each file's writer; settings.format then only names the files'
    // extension.
    bool Start(const CaptureSettings& settings, CaptureWriterMaker makeWriter = {});
    // Queues frames (wall-clock times). Ignored unless running.
    void Append(const CapturedFrame* frames, size_t count);
    // Queues frames timed by a link clock whose start was at wallStartUs (LinkClock::WallStartUs()).
    void Append(std::span<const TimedFrame> frames, int64_t wallStartUs);
    // Writes everything queued, ends the file (the format's trailer) and closes it. Harmless when
    // not running; afterwards Stats(), Files() and LastError() tell how the capture went.
    void Stop();

    bool IsRunning() const { return m_running.load(); }
    CaptureStats Stats() const;
    std::vector<std::string> Files() const;
    std::string LastError() const; // for the user; empty when nothing failed
    const CaptureSettings& Settings() const { return m_settings; }

Q_SIGNALS:
    // A write or a rollover failed and the capture stopped by itself. Emitted once, from the worker
    // thread (so a connection to a receiver on another thread is queued); Stop() is still needed.
    void failed(const QString& message);

private:
    void WorkerLoop();
    bool WriteBatch(const std::vector<CapturedFrame>& batch);
    bool Flush(); // writes m_out; on failure cuts the file back to its last whole frame
    bool OpenFile(int part); // the worker's next file (part 1 is opened by Start)
    bool EndFile(); // trailer, close
    void SetError(std::string text);

    CaptureSettings m_settings;
    CaptureWriterMaker m_makeWriter;
    std::thread m_worker;
    std::atomic<bool> m_running { false };

    mutable std::mutex m_lock; // guards the queue, the flags below it and the texts
    std::condition_variable m_wake;
    std::vector<CapturedFrame> m_queue;
    bool m_accepting = false;
    bool m_stopping = false;
    std::string m_error;
    std::vector<std::string> m_files;

    std::atomic<uint64_t> m_framesWritten { 0 };
    std::atomic<uint64_t> m_framesDropped { 0 };
    std::atomic<uint64_t> m_framesOutOfRange { 0 };
    std::atomic<uint64_t> m_bytesWritten { 0 };

    // Used by the worker only (and by Start before the worker runs).
    int m_fd = -1;
    int m_part = 0;
    uint64_t m_fileBytes = 0; // bytes in the current file
    std::unique_ptr<CaptureWriter> m_writer;
    std::string m_out; // formatted, not yet written
    std::vector<size_t> m_frameEnds; // where each whole frame ends in m_out
    std::string m_path; // current file
};
