/*
 * Holds the table of capture formats and works out which format a file is in. Content is looked at
 * before the name, so a pcap file renamed to ".log" is still recognised as pcap.
 */
#include "capture/CaptureFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

// The rows must stay in the order of the CaptureFormat enumerators, because FormatInfo uses the
// enumerator's value as the index.
constexpr std::array<CaptureFormatInfo, 5> kInfo = { {
    { "candump", "candump 日志 (*.log)", ".log", true, true, true },
    { "asc", "Vector ASC (*.asc)", ".asc", true, false, true },
    { "pcap", "pcap SocketCAN (*.pcap)", ".pcap", false, false, false },
    { "csv", "CSV (*.csv)", ".csv", true, false, false },
    { "python-can-csv", "CSV python-can (*.csv)", ".csv", false, false, false },
} };

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The casts matter for bytes above 127: a negative char passed to tolower is undefined
        // behaviour.
        if (std::tolower(static_cast<unsigned char>(text[i]))
            != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

std::string_view FirstLine(std::string_view head)
{
    size_t start = 0;
    if (head.substr(0, 3) == "\xEF\xBB\xBF") // a byte-order mark some editors add
        start = 3;
    const size_t end = head.find_first_of("\r\n", start);
    // Without a line end in head the whole rest counts as the line, so a long first line that was
    // cut off can still match.
    return head.substr(start, end == std::string_view::npos ? head.size() - start : end - start);
}

} // namespace

const CaptureFormatInfo& FormatInfo(CaptureFormat format)
{
    return kInfo[size_t(format)];
}

std::optional<CaptureFormat> FormatFromKey(std::string_view key)
{
    for (CaptureFormat format : kAllCaptureFormats) {
        if (key == FormatInfo(format).key)
            return format;
    }
    return std::nullopt;
}

std::optional<CaptureFormat> DetectCaptureFormat(std::string_view head, std::string_view fileName)
{
    if (head.size() >= 4) {
        uint32_t magic = 0;
        std::memcpy(&magic, head.data(), 4);
        for (uint32_t m : { 0xA1B2C3D4u, 0xA1B23C4Du }) {
            // Each number is tried in both byte orders, as the file may come from a machine of the
            // other endianness.
            if (magic == m || magic == __builtin_bswap32(m))
                return CaptureFormat::Pcap;
        }
    }
    const std::string_view line = FirstLine(head);
    if (StartsWithNoCase(line, "timestamp,arbitration_id,"))
        return CaptureFormat::PythonCanCsv;
    if (StartsWithNoCase(line, "time,direction,"))
        return CaptureFormat::Csv;
    if (StartsWithNoCase(line, "date ") || StartsWithNoCase(line, "base ") || StartsWithNoCase(line, "//"))
        return CaptureFormat::VectorAsc;
    if (!line.empty() && line.front() == '(')
        return CaptureFormat::CandumpLog;

    // A dot in a folder name does no harm: "a.d/trace" gives ".d/trace", which matches no
    // extension.
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view ext = fileName.substr(dot);
    // PythonCanCsv is left out because it shares ".csv" with Csv; a ".csv" file whose header was
    // not recognised counts as Csv.
    for (CaptureFormat format :
        { CaptureFormat::CandumpLog, CaptureFormat::VectorAsc, CaptureFormat::Pcap, CaptureFormat::Csv }) {
        // Equal sizes turn the prefix test into a full comparison, so ".LOG" matches and ".log1"
        // does not.
        if (ext.size() == std::strlen(FormatInfo(format).extension)
            && StartsWithNoCase(ext, FormatInfo(format).extension))
            return format;
    }
    return std::nullopt;
}
