#pragma once
// One interface for every capture format's reader. Readers take the file's bytes and never trust
// them: a malformed line or packet is reported with its number and skipped, the frames around it
// are kept, and no input makes a reader crash, loop or read outside the bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CapturedFrame.h"

struct CaptureIssue {
    uint64_t where = 0; // line number (text formats) or packet number (pcap), from 1
    std::string text; // what was wrong, for the user
};

struct CaptureReadResult {
    CaptureFormat format = CaptureFormat::CandumpLog;
    std::vector<CapturedFrame> frames; // in file order
    std::vector<std::string>
        interfaces; // CapturedFrame::iface indexes this; "" where the format has no names
    std::vector<CaptureIssue> issues; // the first kMaxIssues problems
    uint64_t skipped = 0; // lines or packets skipped as malformed or unsupported, in all
    std::string error; // not empty: the file could not be read at all

    static constexpr size_t kMaxIssues = 1000;
    static constexpr size_t kMaxInterfaces = 1024;
    bool ok() const { return error.empty(); }
};

// "第 12 行: …" / "第 3 个数据包: …", as the user is shown an issue.
std::string IssueText(const CaptureReadResult& result, const CaptureIssue& issue);

// Reads bytes of the given format.
CaptureReadResult ReadCapture(std::string_view bytes, CaptureFormat format);

// Reads a file (UTF-8 path); the format is detected from its start and name when not given.
// Files larger than kMaxReadBytes are refused.
constexpr uint64_t kMaxReadBytes = uint64_t(2) << 30;
CaptureReadResult ReadCaptureFile(
    const std::string& path, std::optional<CaptureFormat> format = std::nullopt);

// What the format readers fill in a result: frames, issues (bounded) and interface names (interned,
// bounded).
class CaptureCollector {
public:
    explicit CaptureCollector(CaptureReadResult& result)
        : m_result(result)
    {
    }
    // Index of an interface name, added when new; nullopt when there are too many names already.
    std::optional<uint16_t> Interface(std::string_view name);
    void Frame(const CapturedFrame& frame) { m_result.frames.push_back(frame); }
    // A skipped line or packet.
    void Skip(uint64_t where, const char* text);
    // A problem that skips nothing (the reader goes on with the next line).
    void Note(uint64_t where, const char* text);
    void Fail(std::string text) { m_result.error = std::move(text); }

private:
    CaptureReadResult& m_result;
    std::unordered_map<std::string, uint16_t> m_names;
    std::string m_lastName;
    uint16_t m_lastIndex = 0;
    bool m_hasLast = false;
};
