/*
 * Converts CAN frames to and from classic pcap packets of the SocketCAN link type. The writer
 * emits the file header once, before the first accepted frame or from Finish when there was none,
 * then 32 bytes per frame: a packet header and a fixed 16-byte frame. The reader learns byte order
 * and time resolution from the magic number, then walks the packets one after another. A packet it
 * cannot use is reported by its number, counted from 1, and passed over; only a broken packet
 * boundary ends the walk.
 */
#include "capture/PcapSocketCan.h"

#include <string>

namespace {

constexpr uint32_t kMagicMicroseconds = 0xA1B2C3D4;
constexpr uint32_t kMagicNanoseconds = 0xA1B23C4D;
constexpr uint32_t kEffFlag = 0x80000000;
constexpr uint32_t kRtrFlag = 0x40000000;
constexpr uint32_t kErrFlag = 0x20000000;
constexpr uint8_t kFdfFlag = 0x04; // CANFD_FDF in the byte after the length: a CAN FD frame
constexpr uint32_t kFrameBytes = 16; // struct can_frame
constexpr uint32_t kFdFrameBytes = 72; // struct canfd_frame
constexpr uint32_t kMaxPacketBytes = 262144; // what libpcap allows at most

// Shifting out the lowest byte first makes the file little-endian whatever the host's byte order:
// 0xA1B2C3D4 is written as D4 C3 B2 A1.
void PutLittle32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(uint8_t(v >> (8 * i))));
}

void PutLittle16(std::string& out, uint16_t v)
{
    out.push_back(char(uint8_t(v)));
    out.push_back(char(uint8_t(v >> 8)));
}

class PcapWriter : public CaptureWriter {
public:
    bool Append(const CapturedFrame& captured, std::string& out) override
    {
        const CanFrame& f = captured.frame;
        // A refused frame leaves both the output and m_started as they were, so the header still
        // lands in front of the first accepted frame.
        if (!FitsBusWidth(f))
            return false;
        if (!m_started)
            Header(out);
        // Seconds are 32 bits wide: times before 1970 or after 2106 do not fit and are clamped.
        const uint64_t us = captured.timeUs < 0 ? 0 : uint64_t(captured.timeUs);
        const uint64_t seconds = us / 1000000 > 0xFFFFFFFFu ? 0xFFFFFFFFu : us / 1000000;
        PutLittle32(out, uint32_t(seconds));
        PutLittle32(out, uint32_t(us % 1000000));
        // Captured length, then original length. They are equal because nothing is cut, and stay
        // 16 for short frames since the data is padded.
        PutLittle32(out, kFrameBytes);
        PutLittle32(out, kFrameBytes);
        const uint32_t id = IdentifierOf(f) | (f.bExtended ? kEffFlag : 0) | (f.bRemote ? kRtrFlag : 0);
        // The identifier goes out highest byte first, unlike the packet header's fields. Extended
        // 0x18FF0102 carries the flag in its top bit and becomes 98 FF 01 02.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(char(uint8_t(id >> shift)));
        const uint8_t len = f.nLen > 8 ? 8 : f.nLen;
        out.push_back(char(len));
        out.append(3, '\0');
        // All eight data bytes are written, zero past the length and throughout for a remote
        // frame, to fill the 16 bytes announced above.
        for (int i = 0; i < 8; ++i)
            out.push_back(char(!f.bRemote && i < len ? f.byData[i] : 0));
        return true;
    }

    void Finish(int64_t, std::string& out) override
    {
        if (!m_started)
            Header(out);
    }

private:
    void Header(std::string& out)
    {
        m_started = true;
        PutLittle32(out, kMagicMicroseconds);
        PutLittle16(out, 2); // version 2.4
        PutLittle16(out, 4);
        PutLittle32(out, 0); // time zone offset
        PutLittle32(out, 0); // accuracy
        PutLittle32(out, 65535); // snapshot length
        PutLittle32(out, kLinkTypeCanSocketCan);
    }

    bool m_started = false;
};

// Reads integers at byte offsets of a view it does not own, so the buffer must outlive it. Nothing
// here checks bounds: the caller has to make sure that the bytes exist.
class ByteReader {
public:
    ByteReader(std::string_view bytes, bool swapped)
        : m_bytes(bytes)
        , m_swapped(swapped)
    {
    }
    uint32_t Get32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(m_bytes[at + size_t(i)])) << (8 * i);
        return m_swapped ? __builtin_bswap32(v) : v;
    }
    // Ignores m_swapped on purpose: the SocketCAN identifier is in network byte order even when
    // the file's own header fields are little-endian.
    uint32_t GetBig32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | uint8_t(m_bytes[at + size_t(i)]);
        return v;
    }
    uint8_t Get8(size_t at) const { return uint8_t(m_bytes[at]); }

private:
    std::string_view m_bytes;
    bool m_swapped;
};

} // namespace

std::unique_ptr<CaptureWriter> MakePcapWriter()
{
    return std::make_unique<PcapWriter>();
}

void ReadPcap(std::string_view bytes, CaptureCollector& out)
{
    // The file header takes 24 bytes; this check covers the reads at offsets 0 and 20 below.
    if (bytes.size() < 24) {
        out.Fail("不是 pcap 文件（文件头不完整）");
        return;
    }
    // Read as little-endian. A big-endian file shows the magic reversed, 0xD4C3B2A1 for
    // microseconds, and then its other header fields need swapping too.
    const uint32_t magic = ByteReader(bytes, false).Get32(0);
    bool swapped = false;
    bool nanoseconds = false;
    if (magic == kMagicMicroseconds || magic == kMagicNanoseconds) {
        nanoseconds = magic == kMagicNanoseconds;
    } else if (magic == __builtin_bswap32(kMagicMicroseconds)
        || magic == __builtin_bswap32(kMagicNanoseconds)) {
        swapped = true;
        nanoseconds = magic == __builtin_bswap32(kMagicNanoseconds);
    } else if (magic == 0x0A0D0D0A) {
        // This block type reads the same in both byte orders, so one comparison is enough.
        out.Fail("pcapng 文件不支持，请另存为 pcap");
        return;
    } else {
        out.Fail("不是 pcap 文件");
        return;
    }
    const ByteReader in(bytes, swapped);
    const uint32_t linkType = in.Get32(20) & 0x0FFFFFFF; // the upper bits may carry FCS information
    if (linkType != kLinkTypeCanSocketCan) {
        out.Fail("链路类型 " + std::to_string(linkType) + " 不是 SocketCAN (227)");
        return;
    }
    const uint64_t fractionsPerSecond = nanoseconds ? 1000000000 : 1000000;
    const uint64_t fractionsPerMicro = nanoseconds ? 1000 : 1;
    size_t at = 24;
    uint64_t packet = 0;
    while (at < bytes.size()) {
        ++packet;
        if (bytes.size() - at < 16) {
            out.Skip(packet, "数据包头不完整");
            return;
        }
        const uint32_t seconds = in.Get32(at);
        const uint32_t fraction = in.Get32(at + 4);
        const uint32_t captured = in.Get32(at + 8);
        at += 16;
        // Subtracting from the size, rather than adding to the offset, cannot overflow, as at
        // never passes the end of the buffer.
        if (captured > kMaxPacketBytes || captured > bytes.size() - at) {
            out.Skip(packet, "数据包不完整");
            return; // the rest cannot be found again
        }
        const size_t body = at;
        // Moves on before the packet is checked, so each continue below lands on the next packet
        // header.
        at += captured;
        // Identifier, length, flags and padding fill 8 bytes; the reads up to body + 5 depend on
        // them.
        if (captured < 8) {
            out.Skip(packet, "数据包太短");
            continue;
        }
        if (fraction >= fractionsPerSecond) {
            out.Skip(packet, "时间戳无效");
            continue;
        }
        const uint32_t canId = in.GetBig32(body);
        const uint8_t len = in.Get8(body + 4);
        // Tested before the identifier is used, because in an error frame those bits hold an error
        // class.
        if (canId & kErrFlag) {
            out.Skip(packet, "错误帧，已跳过");
            continue;
        }
        // A CAN FD frame is told by its size or by its flag: one with up to 8 bytes may come in a
        // packet no longer than a classic frame's.
        if (captured == kFdFrameBytes || (in.Get8(body + 5) & kFdfFlag) != 0) {
            out.Skip(packet, "CAN FD 帧不支持，已跳过");
            continue;
        }
        if (len > 8) {
            out.Skip(packet, "长度超过 8");
            continue;
        }
        CapturedFrame frame;
        // Nanoseconds are cut to whole microseconds: 1700000000 s with fraction 123456789 gives
        // 1700000000123456.
        frame.timeUs = int64_t(seconds) * 1000000 + int64_t(fraction / fractionsPerMicro);
        CanFrame& f = frame.frame;
        f.bExtended = (canId & kEffFlag) ? 1 : 0;
        f.bRemote = (canId & kRtrFlag) ? 1 : 0;
        const uint32_t id = canId & kExtendedIdMask;
        if (!f.bExtended && id > kStandardIdMask) {
            out.Skip(packet, "标准帧标识符超出 7FF");
            continue;
        }
        SetIdentifier(f, id);
        f.nLen = len;
        if (!f.bRemote) {
            // The data need not be padded to eight bytes: 11 captured bytes suffice for length 3.
            // A remote frame has no data to check.
            if (captured - 8 < len) {
                out.Skip(packet, "数据字节少于长度");
                continue;
            }
            for (int i = 0; i < len; ++i)
                f.byData[i] = in.Get8(body + 8 + size_t(i));
        }
        if (const std::optional<uint16_t> iface = out.Interface(""))
            frame.iface = *iface;
        out.Frame(frame);
    }
}
