/*
 * Records frames to files on a background thread. Append copies frames into a bounded queue and
 * returns without waiting for the disk; WorkerLoop takes the queue over, formats it into m_out and
 * writes that out, moving to a next file at the size limit. Start opens the first file before the
 * thread exists, and from then on the file, the writer and m_out are the worker's until it is
 * joined. m_lock guards the queue, the accepting and stopping flags, the file list and the error
 * text.
 */
#include "capture/CaptureSession.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "capture/CaptureNames.h"
#include "log/BackgroundThread.h"

namespace {

constexpr size_t kFlushBytes = size_t(1) << 20; // one write(2) carries about this much

int64_t WallNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string SystemText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

} // namespace

CaptureSession::~CaptureSession()
{
    // Joins the worker, since destroying a std::thread that is still joinable ends the program.
    Stop();
}

bool CaptureSession::Start(const CaptureSettings& settings, CaptureWriterMaker makeWriter)
{
    // A worker that ended after an error is still joinable, so Stop must be called before the next
    // Start.
    if (m_worker.joinable() || m_running.load()) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_error = "记录已在进行";
        return false;
    }
    m_settings = settings;
    m_makeWriter = std::move(makeWriter);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_error.clear();
        m_files.clear();
        m_queue.clear();
        m_stopping = false;
    }
    m_framesWritten = m_framesDropped = m_framesOutOfRange = m_bytesWritten = 0;
    m_part = 0;
    // Done on the caller's thread, so a path that cannot be created makes Start itself return
    // false.
    if (!OpenFile(1))
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_accepting = true;
    }
    // Set before the thread starts, because a failing worker sets it to false and that must not be
    // overwritten.
    m_running = true;
    try {
        m_worker = std::thread(&CaptureSession::WorkerLoop, this);
    } catch (const std::system_error& e) {
        m_running = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_accepting = false;
        }
        ::close(m_fd);
        m_fd = -1;
        SetError(std::string("无法启动记录线程: ") + e.what());
        return false;
    }
    return true;
}

void CaptureSession::Append(const CapturedFrame* frames, size_t count)
{
    if (count == 0)
        return;
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_accepting)
            return;
        // The inner min keeps the subtraction from wrapping; a full queue gives room 0.
        const size_t room = kMaxQueuedFrames - std::min(m_queue.size(), kMaxQueuedFrames);
        const size_t taken = std::min(room, count);
        // When space runs short the frames already queued stay, and the tail of the new ones is
        // dropped and counted.
        m_queue.insert(m_queue.end(), frames, frames + taken);
        if (taken < count)
            m_framesDropped += count - taken;
        // True only for the call that takes the queue across kWakeFrames, so later calls do not
        // notify again while the worker has yet to take it.
        wake = m_queue.size() >= kWakeFrames && m_queue.size() - taken < kWakeFrames;
    }
    if (wake)
        m_wake.notify_one();
}

void CaptureSession::Append(std::span<const TimedFrame> frames, int64_t wallStartUs)
{
    if (frames.empty())
        return;
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_accepting)
            return;
        const size_t room = kMaxQueuedFrames - std::min(m_queue.size(), kMaxQueuedFrames);
        const size_t taken = std::min(room, frames.size());
        // Frame times are offsets from wallStartUs: a start of 1700000000000000 and an offset of
        // 250 give 1700000000000250.
        for (size_t i = 0; i < taken; ++i)
            m_queue.push_back(CapturedFrame { frames[i].frame, wallStartUs + frames[i].timeUs, 0 });
        if (taken < frames.size())
            m_framesDropped += frames.size() - taken;
        wake = m_queue.size() >= kWakeFrames && m_queue.size() - taken < kWakeFrames;
    }
    if (wake)
        m_wake.notify_one();
}

void CaptureSession::Stop()
{
    {
        // Set under the lock, so the worker cannot miss the wake-up between its check and its wait.
        std::lock_guard<std::mutex> guard(m_lock);
        // From here Append takes nothing more, while frames already queued are still written by
        // the worker's last pass.
        m_accepting = false;
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    m_running = false;
}

CaptureStats CaptureSession::Stats() const
{
    // The counters are read one after another, so while the worker runs they need not belong to
    // the same moment.
    CaptureStats stats;
    stats.framesWritten = m_framesWritten.load();
    stats.framesDropped = m_framesDropped.load();
    stats.framesOutOfRange = m_framesOutOfRange.load();
    stats.bytesWritten = m_bytesWritten.load();
    std::lock_guard<std::mutex> guard(m_lock);
    stats.files = int(m_files.size());
    return stats;
}

std::vector<std::string> CaptureSession::Files() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_files;
}

std::string CaptureSession::LastError() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_error;
}

void CaptureSession::SetError(std::string text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_error = std::move(text);
}

void CaptureSession::WorkerLoop()
{
    MarkCallingThreadAsBackground();
    std::vector<CapturedFrame> batch;
    bool stopping = false;
    bool ok = true;
    while (ok && !stopping) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // A timeout goes on just like a wake-up, so a few frames on a quiet bus still reach
            // the file after kPassInterval.
            m_wake.wait_for(lock, kPassInterval, [&] { return m_stopping || m_queue.size() >= kWakeFrames; });
            // The emptied batch hands its storage back to the queue, so a steady stream needs no
            // new memory.
            batch.swap(m_queue);
            // Read under the same lock as the swap: once it is true Append adds nothing, so this
            // batch is the last.
            stopping = m_stopping;
        }
        ok = WriteBatch(batch) && Flush();
        batch.clear();
    }
    if (ok)
        ok = EndFile();
    if (!ok) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_accepting = false;
            m_queue.clear();
        }
        m_running = false;
        // EndFile may have closed the file already and set m_fd to -1; a second close could hit a
        // descriptor reused elsewhere.
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        // Emitted on the worker thread, after the file is closed and m_running is false. A
        // directly connected slot runs here and must not call Stop, which would join the thread
        // with itself.
        Q_EMIT failed(QString::fromStdString(LastError()));
    }
}

bool CaptureSession::WriteBatch(const std::vector<CapturedFrame>& batch)
{
    const uint64_t limit = m_settings.rollOverBytes;
    for (const CapturedFrame& frame : batch) {
        const size_t before = m_out.size();
        if (!m_writer->Append(frame, m_out)) {
            ++m_framesOutOfRange;
            continue;
        }
        // With a limit of 1000, 900 bytes in the file and 60 pending, a frame of 50 makes 1010 and
        // moves to the next file. The last condition lets a file with nothing in it take a frame
        // larger than the limit, instead of leaving an empty file behind. What Finish adds is not
        // counted.
        if (limit != 0 && m_fileBytes + m_out.size() > limit && m_fileBytes + before > 0) {
            // This frame would take the file past its size: the file ends before it, and the frame
            // starts the next file (after that file's header).
            m_out.resize(before);
            if (!EndFile() || !OpenFile(m_part + 1))
                return false;
            [[maybe_unused]] const bool written = m_writer->Append(frame, m_out); // it fit before
        }
        // Ends of frames as offsets into m_out, in ascending order, which the search in Flush
        // relies on.
        m_frameEnds.push_back(m_out.size());
        if (m_out.size() >= kFlushBytes && !Flush())
            return false;
    }
    return true;
}

bool CaptureSession::Flush()
{
    size_t done = 0;
    int error = 0;
    while (done < m_out.size()) {
        const ssize_t n = ::write(m_fd, m_out.data() + done, m_out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is treated as a full disk.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    // Counts the frames that were written completely: with ends at 40, 85 and 130 and done at 100,
    // whole is 2 and the error branch keeps 85 bytes.
    const size_t whole
        = size_t(std::upper_bound(m_frameEnds.begin(), m_frameEnds.end(), done) - m_frameEnds.begin());
    if (error != 0) {
        // Keep only whole frames: a reader must never meet half a line or half a packet.
        const size_t keep = whole == 0 ? 0 : m_frameEnds[whole - 1];
        // m_fileBytes is still the size before this call, so 1000 bytes and a keep of 85 cut the
        // file to 1085.
        [[maybe_unused]] const int cut = ::ftruncate(m_fd, off_t(m_fileBytes + keep));
        m_fileBytes += keep;
        m_bytesWritten += keep;
        m_framesWritten += whole;
        SetError(error == ENOSPC ? "磁盘已满，记录已停止: " + m_path
                                 : "写入记录文件失败，记录已停止: " + m_path + ": " + SystemText(error));
        m_out.clear();
        m_frameEnds.clear();
        return false;
    }
    m_fileBytes += done;
    m_bytesWritten += done;
    m_framesWritten += whole;
    m_out.clear();
    m_frameEnds.clear();
    return true;
}

bool CaptureSession::OpenFile(int part)
{
    const std::string path = RolledFilePath(m_settings.path, part);
    // An existing file of that name is emptied, rolled-over parts included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetError("无法创建记录文件 " + path + ": " + SystemText(errno));
        return false;
    }
    m_fd = fd;
    m_part = part;
    m_path = path;
    m_fileBytes = 0;
    // Each file gets a writer of its own, so nothing a writer remembers carries over from the file
    // before.
    m_writer = m_makeWriter ? m_makeWriter() : MakeCaptureWriter(m_settings.format, m_settings.interfaceName);
    std::lock_guard<std::mutex> guard(m_lock);
    m_files.push_back(path);
    return true;
}

bool CaptureSession::EndFile()
{
    // Leaves m_frameEnds empty, so if the trailer's flush fails it keeps 0 bytes and cuts the file
    // back to its last frame.
    if (!Flush())
        return false;
    m_writer->Finish(WallNowUs(), m_out);
    // The trailer counts as no frame: a failed trailer write leaves the frames before it.
    const bool written = Flush();
    const int fd = m_fd;
    // Cleared before the close, so WorkerLoop does not close the descriptor again when this fails.
    m_fd = -1;
    if (!written) {
        ::close(fd);
        return false;
    }
    // Some file systems report a failed write only at close, so its result counts as well.
    if (::close(fd) != 0) {
        SetError("写入记录文件失败，记录已停止: " + m_path + ": " + SystemText(errno));
        return false;
    }
    return true;
}
