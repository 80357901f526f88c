#include "capture/CaptureExport.h"

#include <QSaveFile>
#include <QString>
#include <chrono>

#include "capture/CaptureWriter.h"

std::string FormatCapture(CaptureFormat format, const std::vector<CapturedFrame>& frames,
    const std::string& interfaceName, int64_t nowUs)
{
    std::string out;
    out.reserve(frames.size() * 64 + 256);
    const auto writer = MakeCaptureWriter(format, interfaceName);
    for (const CapturedFrame& frame : frames)
        writer->Append(frame, out);
    writer->Finish(nowUs, out);
    return out;
}

std::string ExportCapture(const std::string& path, CaptureFormat format,
    const std::vector<CapturedFrame>& frames, const std::string& interfaceName)
{
    const int64_t nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const std::string bytes = FormatCapture(format, frames, interfaceName, nowUs);
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return "无法创建导出文件 " + path + ": " + file.errorString().toStdString();
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit())
        return "写入导出文件失败 " + path + ": " + file.errorString().toStdString();
    return std::string();
}
