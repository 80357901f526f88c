#pragma once
// Frames every capture test uses, their comparison as a format keeps them, and a temporary folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CapturedFrame.h"

inline CapturedFrame MakeFrame(int64_t timeUs, uint32_t id, bool extended, bool remote, bool sent,
    std::vector<uint8_t> data, uint8_t remoteLength = 0)
{
    CapturedFrame c;
    c.timeUs = timeUs;
    SetIdentifier(c.frame, id);
    c.frame.bExtended = extended;
    c.frame.bRemote = remote;
    c.frame.bSend = sent;
    c.frame.nLen = remote ? remoteLength : uint8_t(data.size());
    if (!remote)
        std::copy(data.begin(), data.end(), c.frame.byData); // memcpy may not take an empty vector's null data
    return c;
}

constexpr int64_t kBaseUs = 1700000000123456; // 2023-11-14 22:13:20.123456 UTC

// Every kind of frame a link carries, at times that cross second boundaries and use every digit.
inline std::vector<CapturedFrame> SampleFrames()
{
    return {
        MakeFrame(kBaseUs, 0x123, false, false, false, { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88 }),
        MakeFrame(
            kBaseUs + 1, 0x18FF0102, true, false, true, { 0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01, 0xFE, 0xFF }),
        MakeFrame(kBaseUs + 876543, 0x7FF, false, true, false, {}, 0), // .999999
        MakeFrame(kBaseUs + 876544, 0x1FFFFFFF, true, true, true, {}, 8), // .000000 of the next second
        MakeFrame(kBaseUs + 1876544, 0x000, false, false, true, {}),
        MakeFrame(kBaseUs + 2000000, 0x00000001, true, false, false, { 0x0A, 0x0B, 0x0C }),
        MakeFrame(kBaseUs + 3600000000LL, 0x0F0, false, false, false, { 0x00 }), // an hour later
        MakeFrame(kBaseUs + 3600000000LL, 0x5A5, false, true, false, {}, 3), // same microsecond
    };
}

// The frame as the format gives it back: direction and interface only where the format keeps them.
inline std::string Describe(const CapturedFrame& c, bool withDirection)
{
    char text[96];
    std::snprintf(text, sizeof text, "%lld %s %s %08X len %d", static_cast<long long>(c.timeUs),
        c.frame.bExtended ? "ext" : "std", c.frame.bRemote ? "remote" : "data", IdentifierOf(c.frame),
        c.frame.nLen);
    std::string out = text;
    for (int i = 0; i < c.frame.nLen && !c.frame.bRemote; ++i) {
        std::snprintf(text, sizeof text, " %02X", c.frame.byData[i]);
        out += text;
    }
    if (withDirection)
        out += c.frame.bSend ? " Tx" : " Rx";
    return out;
}

inline std::vector<std::string> Describe(const std::vector<CapturedFrame>& frames, bool withDirection)
{
    std::vector<std::string> out;
    for (const CapturedFrame& c : frames)
        out.push_back(Describe(c, withDirection));
    return out;
}

inline std::string FormatName(CaptureFormat format)
{
    std::string key = FormatInfo(format).key;
    for (char& c : key) {
        if (c == '-')
            c = '_';
    }
    return key;
}

// Failure messages name the format, not its bytes.
inline void PrintTo(CaptureFormat format, std::ostream* os)
{
    *os << FormatInfo(format).key;
}

inline std::string ReadAll(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}
