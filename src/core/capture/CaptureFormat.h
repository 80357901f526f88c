#pragma once
// The file formats captures are written in and read from, what each of them keeps, and how a
// file's format is recognised.
#include <array>
#include <optional>
#include <string>
#include <string_view>

enum class CaptureFormat {
    CandumpLog, // can-utils' candump log: "(1700000000.123456) brelvo0 18FF0102#1122334455667788 R"
    VectorAsc, // Vector ASC text: date header, hexadecimal, absolute times, one line per frame
    Pcap, // libpcap file, link type 227 (SocketCAN), one packet per frame
    Csv, // time,direction,type,format,id,length,data with hexadecimal data bytes
    PythonCanCsv, // python-can's CSV: timestamp,arbitration_id,extended,remote,error,dlc,data (base64)
};

inline constexpr std::array<CaptureFormat, 5> kAllCaptureFormats = { CaptureFormat::CandumpLog,
    CaptureFormat::VectorAsc, CaptureFormat::Pcap, CaptureFormat::Csv, CaptureFormat::PythonCanCsv };

struct CaptureFormatInfo {
    const char* key; // stable name for settings and command lines: "candump", "asc", ...
    const char* label; // what a file chooser shows
    const char* extension; // with the dot
    bool keepsDirection; // sent/received survives a round trip
    bool keepsInterface; // the interface name survives a round trip
    bool replayable; // offered for replay (the formats traces are usually kept in)
};

const CaptureFormatInfo& FormatInfo(CaptureFormat format);

// "candump", "asc", "pcap", "csv", "python-can-csv".
std::optional<CaptureFormat> FormatFromKey(std::string_view key);

// The format of a file from its first bytes (up to a few hundred are enough), else from its name's
// extension; nullopt when neither tells.
std::optional<CaptureFormat> DetectCaptureFormat(std::string_view head, std::string_view fileName);
