/*
 * Turns captured frames into candump log text and parses such text back. The writer appends one
 * complete line per frame to the caller's string and needs no header or trailer. The reader goes
 * line by line, splits a line into tokens, gives the frame token to ParseFrameText and passes the
 * outcome to the collector, as a frame or as a numbered skip. A bad line therefore costs only
 * itself.
 */
#include "capture/CandumpLog.h"

#include <cstring>
#include <string>

#include "capture/CaptureText.h"

using namespace capture_text;

namespace {

class CandumpLogWriter : public CaptureWriter {
public:
    explicit CandumpLogWriter(std::string_view interfaceName)
        : m_middle(") ")
    {
        // Built once because it is the same on every line of the file; Append then copies it in
        // one piece.
        m_middle.append(interfaceName);
        m_middle.push_back(' ');
    }

    bool Append(const CapturedFrame& captured, std::string& out) override
    {
        const CanFrame& f = captured.frame;
        // Refused before out is touched, since callers only count the frame and go on with out as
        // it stands.
        if (!FitsBusWidth(f))
            return false;
        // "(<time>) <interface> <id>#<data> <direction>", made in place at the end of out (the
        // worker writes every frame of every window).
        const size_t at = out.size();
        // Grown to the longest possible line first, so the writes through the raw pointer below
        // need no bounds checks.
        out.resize(at + kMaxLineBytes + m_middle.size());
        // Taken after the resize, which may move the buffer.
        char* const start = out.data() + at;
        char* p = start;
        *p++ = '(';
        p = PutTime(p, captured.timeUs);
        std::memcpy(p, m_middle.data(), m_middle.size());
        p += m_middle.size();
        p = PutHex(p, IdentifierOf(f), f.bExtended ? 8 : 3);
        *p++ = '#';
        // Clamped because the reserve above has room for only 16 data digits.
        const int len = f.nLen > 8 ? 8 : f.nLen;
        if (f.bRemote) {
            *p++ = 'R';
            // Length 0 is written as a bare "R", which ParseFrameText accepts as well.
            if (len != 0)
                *p++ = char('0' + len);
        } else {
            for (int i = 0; i < len; ++i)
                p = PutHexByte(p, f.byData[i]);
        }
        std::memcpy(p, f.bSend ? " T\n" : " R\n", 3);
        // Cuts off the part of the reserve this line did not use, so the next line starts right
        // after the newline.
        out.resize(at + size_t(p + 3 - start));
        return true;
    }

    void Finish(int64_t, std::string&) override { }

private:
    // Bytes of a line besides the interface name: "(", the time, the identifier, "#", 16 digits
    // of data (or "R" and a length) and the direction.
    static constexpr size_t kMaxLineBytes = 1 + kMaxPutBytes + 8 + 1 + 16 + 3;
    std::string m_middle; // ") <interface> "
};

// "<id>#<data>" into the frame; the text of what is wrong otherwise.
const char* ParseFrameText(std::string_view text, CanFrame& f, bool& errorFrame)
{
    errorFrame = false;
    const size_t hash = text.find('#');
    if (hash == std::string_view::npos)
        return "缺少 '#'";
    const std::string_view idText = text.substr(0, hash);
    std::string_view data = text.substr(hash + 1);
    uint32_t id = 0;
    // The number of digits decides the kind of frame: "123" is standard and "00000123" is
    // extended, though both have the same value.
    if ((idText.size() != 3 && idText.size() != 8) || !ParseHex(idText, id))
        return "标识符应为 3 位或 8 位十六进制数";
    if (idText.size() == 8) {
        // Tested before the range check, which would otherwise report such an identifier as merely
        // too large.
        if (id & 0x20000000u) {
            errorFrame = true;
            return "错误帧，已跳过";
        }
        if (id > kExtendedIdMask)
            return "扩展帧标识符超出 1FFFFFFF";
        f.bExtended = 1;
    } else if (id > kStandardIdMask) {
        return "标准帧标识符超出 7FF";
    }
    SetIdentifier(f, id);
    // The search above stopped at the first '#', so a "##" separator shows up here as data that
    // starts with '#'.
    if (!data.empty() && data.front() == '#')
        return "CAN FD 帧不支持，已跳过";
    if (!data.empty() && (data.front() == 'R' || data.front() == 'r')) {
        f.bRemote = 1;
        data.remove_prefix(1);
        if (data.empty())
            return nullptr;
        // Exactly one digit may follow, so "R8" passes while "R9" and "R08" are refused.
        if (data.size() != 1 || data[0] < '0' || data[0] > '8')
            return "远程帧长度应为 0 到 8";
        f.nLen = uint8_t(data[0] - '0');
        return nullptr;
    }
    int len = 0;
    size_t i = 0;
    while (i < data.size()) {
        if (data[i] == '.') { // can-utils allows dots between bytes
            ++i;
            continue;
        }
        // Exactly one digit from 9 to F must follow: "1122334455667788_B" ends the loop with a
        // length of 8. A character that is no hexadecimal digit also compares below 9 and is
        // refused.
        if (data[i] == '_' && len == 8) { // "_<dlc>": a raw length code above 8 for 8 bytes
            if (data.size() - i != 2 || HexDigit(data[i + 1]) < 9)
                return "数据无效";
            break;
        }
        // A lone last digit has no partner: "112" gives the byte 11 and then fails at the "2".
        if (i + 1 >= data.size())
            return "数据的十六进制位数应为偶数";
        const int hi = HexDigit(data[i]);
        const int lo = HexDigit(data[i + 1]);
        if (hi < 0 || lo < 0)
            return "数据无效";
        // Checked before the store, so a ninth byte is never written to byData.
        if (len == 8)
            return "数据超过 8 字节";
        f.byData[len++] = uint8_t(hi << 4 | lo);
        i += 2;
    }
    f.nLen = uint8_t(len);
    return nullptr;
}

} // namespace

std::unique_ptr<CaptureWriter> MakeCandumpLogWriter(std::string_view interfaceName)
{
    return std::make_unique<CandumpLogWriter>(interfaceName);
}

void ReadCandumpLog(std::string_view text, CaptureCollector& out)
{
    ForEachLine(text, [&](uint64_t number, std::string_view line) {
        std::string_view rest = TrimBlanks(line);
        if (rest.empty() || rest.front() == '#')
            return true; // blank lines and comments
        CapturedFrame captured;
        const std::string_view timeText = NextToken(rest);
        // At least three characters means one or more between the parentheses, and keeps the size
        // passed to substr from wrapping.
        if (timeText.size() < 3 || timeText.front() != '(' || timeText.back() != ')'
            || !ParseSeconds(timeText.substr(1, timeText.size() - 2), captured.timeUs)) {
            out.Skip(number, "时间戳无效");
            return true;
        }
        const std::string_view name = NextToken(rest);
        const std::string_view frameText = NextToken(rest);
        const std::string_view direction = NextToken(rest);
        // Only the direction may be absent; bSend is then left as it was.
        if (name.empty() || frameText.empty()) {
            out.Skip(number, "行不完整");
            return true;
        }
        if (!NextToken(rest).empty()) {
            out.Skip(number, "行尾有多余内容");
            return true;
        }
        if (name.size() > 64) {
            out.Skip(number, "接口名太长");
            return true;
        }
        bool errorFrame = false;
        if (const char* problem = ParseFrameText(frameText, captured.frame, errorFrame)) {
            out.Skip(number, problem);
            return true;
        }
        if (direction == "T" || direction == "t")
            captured.frame.bSend = 1;
        else if (!direction.empty() && direction != "R" && direction != "r") {
            out.Skip(number, "方向应为 R 或 T");
            return true;
        }
        // Asked for last, so a line skipped for another reason adds no name to the interface
        // table.
        const std::optional<uint16_t> iface = out.Interface(name);
        if (!iface) {
            out.Skip(number, "接口太多");
            return true;
        }
        captured.iface = *iface;
        out.Frame(captured);
        return true;
    });
}
