/*
 * Loads a capture file into memory and turns it into frames, issues and interface names.
 * ReadCaptureFile reads the bytes, settles the format and calls ReadCapture, which picks the
 * format's reader. The readers fill the result through a CaptureCollector that holds only a
 * reference, so the result must outlive it.
 */
#include "capture/CaptureReader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "capture/CandumpLog.h"
#include "capture/CsvTrace.h"
#include "capture/PcapSocketCan.h"
#include "capture/VectorAsc.h"
#include "persist/RegularFile.h"

std::optional<uint16_t> CaptureCollector::Interface(std::string_view name)
{
    // Answers a run of lines with the same name without building a string or searching the map.
    // m_hasLast is needed because an empty name would otherwise match the initial m_lastName.
    if (m_hasLast && name == m_lastName)
        return m_lastIndex;
    std::string key(name);
    auto found = m_names.find(key);
    if (found == m_names.end()) {
        // This limit also keeps the index within uint16_t.
        if (m_result.interfaces.size() >= CaptureReadResult::kMaxInterfaces)
            return std::nullopt;
        // The index is the vector's size before the push_back, so the map and the vector must grow
        // together.
        found = m_names.emplace(key, uint16_t(m_result.interfaces.size())).first;
        m_result.interfaces.push_back(key);
    }
    m_lastName = std::move(key);
    m_lastIndex = found->second;
    m_hasLast = true;
    return m_lastIndex;
}

void CaptureCollector::Skip(uint64_t where, const char* text)
{
    // Counts on even when the issue list is full, so skipped may exceed the number of issues.
    ++m_result.skipped;
    Note(where, text);
}

void CaptureCollector::Note(uint64_t where, const char* text)
{
    if (m_result.issues.size() < CaptureReadResult::kMaxIssues)
        m_result.issues.push_back({ where, text });
}

std::string IssueText(const CaptureReadResult& result, const CaptureIssue& issue)
{
    const bool packets = result.format == CaptureFormat::Pcap;
    return "第 " + std::to_string(issue.where) + (packets ? " 个数据包: " : " 行: ") + issue.text;
}

CaptureReadResult ReadCapture(std::string_view bytes, CaptureFormat format)
{
    CaptureReadResult result;
    result.format = format;
    CaptureCollector out(result);
    switch (format) {
    case CaptureFormat::CandumpLog:
        ReadCandumpLog(bytes, out);
        break;
    case CaptureFormat::VectorAsc:
        ReadVectorAsc(bytes, out);
        break;
    case CaptureFormat::Pcap:
        ReadPcap(bytes, out);
        break;
    case CaptureFormat::Csv:
    case CaptureFormat::PythonCanCsv:
        ReadCsv(bytes, out);
        break;
    }
    // A reader may have stored frames before it failed; a result with an error carries none.
    if (!result.ok())
        result.frames.clear();
    return result;
}

CaptureReadResult ReadCaptureFile(const std::string& path, std::optional<CaptureFormat> format)
{
    CaptureReadResult failed;
    auto fail = [&](const std::string& why) {
        failed.error = "无法读取 " + path + ": " + why;
        return failed;
    };
    // A FIFO or a device chosen by mistake is refused at once: reading one could wait forever.
    bool notRegular = false;
    const int fd = OpenRegularFileDescriptor(path.c_str(), notRegular);
    if (fd < 0)
        return fail(notRegular ? "不是普通文件" : std::strerror(errno));
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        return fail(std::strerror(error));
    }
    // Checked before the buffer is allocated at this size.
    if (uint64_t(info.st_size) > kMaxReadBytes) {
        ::close(fd);
        return fail("文件太大");
    }
    std::string bytes(size_t(info.st_size), '\0');
    size_t have = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the buffer is full.
    // Bytes added to the file after fstat are not read.
    while (have < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return fail(std::strerror(error));
        }
        if (n == 0)
            break; // the file shrank meanwhile
        have += size_t(n);
    }
    ::close(fd);
    // Drops the zero bytes left at the end when the file turned out shorter.
    bytes.resize(have);
    if (!format)
        format = DetectCaptureFormat(std::string_view(bytes).substr(0, 512), path);
    if (!format)
        return fail("无法识别文件格式");
    return ReadCapture(bytes, *format);
}
