/*
 * Formats a list of frames in memory through a CaptureWriter and saves the bytes in one go. The
 * overloads that take a format only make the writer and pass it on, so both ways share the same
 * steps: Append for each frame, Finish once, then a single write and commit.
 */
#include "capture/CaptureExport.h"

#include <QSaveFile>
#include <QString>
#include <chrono>

#include "capture/CaptureWriter.h"

std::string FormatCapture(
    CaptureWriter& writer, const std::vector<CapturedFrame>& frames, int64_t nowUs, uint64_t* outOfRange)
{
    std::string out;
    // A rough estimate to avoid repeated regrowth; the string still grows when the text is longer.
    out.reserve(frames.size() * 64 + 256);
    uint64_t left = 0;
    for (const CapturedFrame& frame : frames) {
        if (!writer.Append(frame, out))
            ++left;
    }
    writer.Finish(nowUs, out);
    if (outOfRange)
        *outOfRange = left;
    return out;
}

std::string FormatCapture(CaptureFormat format, const std::vector<CapturedFrame>& frames,
    const std::string& interfaceName, int64_t nowUs, uint64_t* outOfRange)
{
    // The temporary writer lives until the call has returned, so passing it by reference is
    // enough.
    return FormatCapture(*MakeCaptureWriter(format, interfaceName), frames, nowUs, outOfRange);
}

CaptureExportResult ExportCapture(const std::string& path, CaptureFormat format,
    const std::vector<CapturedFrame>& frames, const std::string& interfaceName)
{
    return ExportCapture(path, *MakeCaptureWriter(format, interfaceName), frames);
}

CaptureExportResult ExportCapture(
    const std::string& path, CaptureWriter& writer, const std::vector<CapturedFrame>& frames)
{
    const int64_t nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                              .count();
    CaptureExportResult result;
    const std::string bytes = FormatCapture(writer, frames, nowUs, &result.outOfRange);
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = "无法创建导出文件 " + path + ": " + file.errorString().toStdString();
        return result;
    }
    // The commit is tried only after a complete write; without it QSaveFile leaves the target as
    // it was.
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit()) {
        result.error = "写入导出文件失败 " + path + ": " + file.errorString().toStdString();
        return result;
    }
    result.written = frames.size() - result.outOfRange;
    return result;
}
