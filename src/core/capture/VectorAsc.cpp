#include "capture/VectorAsc.h"

#include <array>
#include <cstring>
#include <ctime>
#include <string>

#include "capture/CaptureText.h"

using namespace capture_text;

namespace {

constexpr std::array<const char*, 7> kDays = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
constexpr std::array<const char*, 12> kMonths
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

// "Tue Nov 14 10:13:20.123 pm 2023" in local time, English names whatever the locale.
void AppendAscDate(std::string& out, int64_t timeUs)
{
    const int64_t ms = timeUs < 0 ? 0 : timeUs / 1000;
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm local {};
    localtime_r(&seconds, &local);
    out.append(kDays[size_t(local.tm_wday) % 7]);
    out.push_back(' ');
    out.append(kMonths[size_t(local.tm_mon) % 12]);
    out.push_back(' ');
    AppendDecimal(out, uint64_t(local.tm_mday), 2);
    out.push_back(' ');
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    AppendDecimal(out, uint64_t(hour12), 2);
    out.push_back(':');
    AppendDecimal(out, uint64_t(local.tm_min), 2);
    out.push_back(':');
    AppendDecimal(out, uint64_t(local.tm_sec), 2);
    out.push_back('.');
    AppendDecimal(out, uint64_t(ms % 1000), 3);
    out.append(local.tm_hour < 12 ? " am " : " pm ");
    AppendDecimal(out, uint64_t(local.tm_year + 1900), 4);
}

class VectorAscWriter : public CaptureWriter {
public:
    bool Append(const CapturedFrame& captured, std::string& out) override
    {
        if (!FitsBusWidth(captured.frame))
            return false;
        if (!m_started)
            Header(captured.timeUs, out);
        const CanFrame& f = captured.frame;
        const int64_t offset = captured.timeUs > m_baseUs ? captured.timeUs - m_baseUs : 0;
        const uint64_t seconds = uint64_t(offset) / 1000000;
        // "%4llu.%06llu ", then the channel as "%-2d ".
        for (uint64_t limit = 1000; limit > 1 && seconds < limit; limit /= 10)
            out.push_back(' ');
        AppendDecimal(out, seconds);
        out.push_back('.');
        AppendDecimal(out, uint64_t(offset) % 1000000, 6);
        out.append(" 1  ");
        // Identifier and 'x' left-aligned in 15 columns, direction in 4.
        const size_t idStart = out.size();
        AppendHexShort(out, IdentifierOf(f));
        if (f.bExtended)
            out.push_back('x');
        out.append(15 - (out.size() - idStart), ' ');
        out.append(f.bSend ? " Tx   " : " Rx   ");
        const int len = f.nLen > 8 ? 8 : f.nLen;
        if (f.bRemote) {
            out.append("r ");
            out.push_back(char('0' + len));
        } else {
            out.append("d ");
            out.push_back(char('0' + len));
            for (int i = 0; i < len; ++i) {
                out.push_back(' ');
                AppendHex(out, f.byData[i], 2);
            }
        }
        out.push_back('\n');
        return true;
    }

    void Finish(int64_t nowUs, std::string& out) override
    {
        if (!m_started)
            Header(nowUs, out);
        out.append("End TriggerBlock\n");
    }

private:
    void Header(int64_t timeUs, std::string& out)
    {
        m_started = true;
        m_baseUs = timeUs < 0 ? 0 : timeUs / 1000 * 1000;
        std::string date;
        AppendAscDate(date, m_baseUs);
        out.append("date ").append(date).push_back('\n');
        out.append("base hex  timestamps absolute\n");
        out.append("no internal events logged\n");
        out.append("// version 9.0.0\n");
        out.append("Begin Triggerblock ").append(date).push_back('\n');
    }

    bool m_started = false;
    int64_t m_baseUs = 0;
};

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

int MonthIndex(std::string_view name)
{
    for (size_t i = 0; i < kMonths.size(); ++i) {
        if (EqualsNoCase(name, kMonths[i]))
            return int(i);
    }
    // German names of the months whose abbreviation differs.
    static constexpr std::array<std::pair<const char*, int>, 4> kGerman
        = { { { "M\xC3\xA4r", 2 }, { "Mai", 4 }, { "Okt", 9 }, { "Dez", 11 } } };
    for (const auto& [german, index] : kGerman) {
        if (EqualsNoCase(name, german))
            return index;
    }
    return -1;
}

// "[weekday] Mon DD hh:mm:ss[.fff] [am|pm] YYYY" in local time.
bool ParseAscDate(std::string_view text, int64_t& timeUs)
{
    std::string_view rest = text;
    std::string_view token = NextToken(rest);
    int month = MonthIndex(token);
    if (month < 0) { // a weekday first
        token = NextToken(rest);
        month = MonthIndex(token);
        if (month < 0)
            return false;
    }
    uint64_t day = 0;
    if (!ParseDecimal(NextToken(rest), day, 2) || day < 1 || day > 31)
        return false;
    const std::string_view clock = NextToken(rest);
    if (clock.size() < 8 || clock[2] != ':' || clock[5] != ':')
        return false;
    uint64_t hour = 0, minute = 0, second = 0;
    if (!ParseDecimal(clock.substr(0, 2), hour, 2) || !ParseDecimal(clock.substr(3, 2), minute, 2)
        || !ParseDecimal(clock.substr(6, 2), second, 2) || hour > 23 || minute > 59 || second > 60)
        return false;
    int64_t fractionUs = 0;
    if (clock.size() > 8) {
        // ".123": the fraction of the second, parsed as seconds "0.123".
        if (clock[8] != '.' || clock.size() > 15)
            return false;
        const std::string fraction = "0" + std::string(clock.substr(8));
        if (!ParseSeconds(fraction, fractionUs))
            return false;
    }
    token = NextToken(rest);
    if (EqualsNoCase(token, "am") || EqualsNoCase(token, "pm")) {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (EqualsNoCase(token, "pm") ? 12 : 0);
        token = NextToken(rest);
    }
    uint64_t year = 0;
    if (!ParseDecimal(token, year, 4) || year < 1970 || !NextToken(rest).empty())
        return false;

    std::tm local {};
    local.tm_year = int(year) - 1900;
    local.tm_mon = month;
    local.tm_mday = int(day);
    local.tm_hour = int(hour);
    local.tm_min = int(minute);
    local.tm_sec = int(second);
    local.tm_isdst = -1; // the time zone's rules decide
    const std::time_t seconds = std::mktime(&local);
    if (seconds < 0)
        return false;
    timeUs = int64_t(seconds) * 1000000 + fractionUs;
    return true;
}

struct AscState {
    bool decimal = false; // "base dec": identifiers and data bytes in decimal
    bool relative = false; // "timestamps relative": each time counts from the previous frame
    int64_t dateUs = 0; // the date line's time; 0 without one (times stay offsets)
    int64_t lastUs = 0; // time of the previous frame or error frame, for relative times
};

bool ParseNumber(std::string_view text, bool decimal, uint32_t& value, size_t maxHexDigits)
{
    if (!decimal)
        return ParseHex(text, value, maxHexDigits);
    uint64_t v = 0;
    if (!ParseDecimal(text, v, 10) || v > 0xFFFFFFFFu)
        return false;
    value = uint32_t(v);
    return true;
}

bool IsIdentifierText(std::string_view text, bool decimal)
{
    if (!text.empty() && (text.back() == 'x' || text.back() == 'X'))
        text.remove_suffix(1);
    uint32_t value = 0;
    return ParseNumber(text, decimal, value, 8);
}

bool IsErrorFrame(std::string_view token)
{
    return EqualsNoCase(token, "ErrorFrame");
}

// "<id>[x]" into the frame.
const char* ParseIdentifier(std::string_view idText, const AscState& state, CanFrame& f)
{
    if (!idText.empty() && (idText.back() == 'x' || idText.back() == 'X')) {
        f.bExtended = 1;
        idText.remove_suffix(1);
    }
    uint32_t id = 0;
    if (!ParseNumber(idText, state.decimal, id, 8))
        return "标识符无效";
    if (id > (f.bExtended ? kExtendedIdMask : kStandardIdMask))
        return f.bExtended ? "扩展帧标识符超出 1FFFFFFF" : "标准帧标识符超出 7FF";
    SetIdentifier(f, id);
    return nullptr;
}

const char* ParseDirection(std::string_view direction, CanFrame& f)
{
    if (direction == "Tx")
        f.bSend = 1;
    else if (direction != "Rx")
        return "方向应为 Rx 或 Tx";
    return nullptr;
}

// The next count data bytes of rest into the frame.
const char* ParseDataBytes(std::string_view& rest, int count, const AscState& state, CanFrame& f)
{
    for (int i = 0; i < count; ++i) {
        uint32_t byte = 0;
        const std::string_view byteText = NextToken(rest);
        if (!ParseNumber(byteText, state.decimal, byte, 2) || byte > 0xFF
            || (!state.decimal && byteText.size() != 2))
            return byteText.empty() ? "数据字节少于长度" : "数据无效";
        f.byData[i] = uint8_t(byte);
    }
    return nullptr;
}

// The part of a classic frame line after its time and channel:
// "<id>[x] <Rx|Tx> <d|r> [<dlc> <bytes>...]".
const char* ParseFrameFields(std::string_view rest, const AscState& state, CanFrame& f)
{
    const std::string_view idText = NextToken(rest);
    if (const char* problem = ParseIdentifier(idText, state, f))
        return problem;
    if (const char* problem = ParseDirection(NextToken(rest), f))
        return problem;

    const std::string_view kind = NextToken(rest);
    const std::string_view dlcText = NextToken(rest);
    uint32_t dlc = 0;
    if (kind == "r" || kind == "R") {
        f.bRemote = 1;
        // Before format 8.5 a remote frame carries no length; other fields may follow.
        if (dlcText.size() == 1 && HexDigit(dlcText[0]) >= 0)
            f.nLen = uint8_t(HexDigit(dlcText[0]) > 8 ? 8 : HexDigit(dlcText[0]));
        return nullptr;
    }
    if (kind != "d" && kind != "D")
        return "帧类型应为 d 或 r";
    if (dlcText.size() != 1 || !ParseHex(dlcText, dlc, 1))
        return "长度无效";
    f.nLen = uint8_t(dlc > 8 ? 8 : dlc);
    // What follows the data (message duration, bit count, symbolic names…) is not needed.
    return ParseDataBytes(rest, f.nLen, state, f);
}

// Flags of a CANFD line.
constexpr uint32_t kFdRemoteFlag = 0x10;
constexpr uint32_t kFdEdlFlag = 0x1000; // extended data length: a CAN FD frame

// "<brs> <esi> <dlc> <data length>" of a CANFD line; false when the tokens are not that.
bool ParseFdLengths(std::string_view& rest, uint32_t& dlc, uint64_t& dataLength)
{
    const std::string_view brs = NextToken(rest);
    const std::string_view esi = NextToken(rest);
    return (brs == "0" || brs == "1") && (esi == "0" || esi == "1") && ParseHex(NextToken(rest), dlc, 1)
        && ParseDecimal(NextToken(rest), dataLength, 2) && dataLength <= 64;
}

// The part of a CANFD line after "CANFD <channel>", as CAN FD channels and "log2asc -f" write
// classic frames too: "<Rx|Tx> <id>[x] [<name>] <brs> <esi> <dlc hex> <data length> <bytes>...
// <duration> <bit count> <flags hex> ...". Only classic frames (EDL flag clear) are read.
const char* ParseFdFields(std::string_view rest, const AscState& state, CanFrame& f)
{
    if (const char* problem = ParseDirection(NextToken(rest), f))
        return problem;
    if (const char* problem = ParseIdentifier(NextToken(rest), state, f))
        return problem;
    uint32_t dlc = 0;
    uint64_t dataLength = 0;
    std::string_view lengths = rest;
    if (!ParseFdLengths(lengths, dlc, dataLength)) {
        lengths = rest;
        NextToken(lengths); // a symbolic name
        if (!ParseFdLengths(lengths, dlc, dataLength))
            return "CAN FD 行的长度字段无效";
    }
    rest = lengths;
    CanFrame data = f;
    const char* dataProblem = ParseDataBytes(rest, int(dataLength > 8 ? 0 : dataLength), state, data);
    if (dataLength > 8) { // a CAN FD frame's payload; its flags tell for sure
        for (uint64_t i = 0; i < dataLength; ++i)
            NextToken(rest);
    }
    NextToken(rest); // message duration
    NextToken(rest); // bit count
    uint32_t flags = 0;
    if (!ParseHex(NextToken(rest), flags))
        return "CAN FD 行缺少标志字段";
    if (flags & kFdEdlFlag)
        return "CAN FD 帧不支持，已跳过";
    if (dataLength > 8)
        return "长度超过 8";
    if (dataProblem)
        return dataProblem;
    if (flags & kFdRemoteFlag) {
        // A remote frame carries no data; its length code is the length asked for.
        f.bRemote = 1;
        f.nLen = uint8_t(dlc > 8 ? 8 : dlc);
        return nullptr;
    }
    f = data;
    f.nLen = uint8_t(dataLength);
    return nullptr;
}

// The time of an event on the bus (a frame, read or not, or an error frame): relative times count
// from the previous such event. False when it lies past kMaxTimeUs: the sum of relative times
// would overflow, or the file is damaged; such a line is skipped and counts for nothing.
bool EventTime(int64_t offsetUs, AscState& state, int64_t& timeUs)
{
    const int64_t base = state.relative ? state.lastUs : state.dateUs;
    if (offsetUs > kMaxTimeUs - base)
        return false;
    timeUs = base + offsetUs;
    if (state.relative)
        state.lastUs = timeUs;
    return true;
}

void ReadEventLine(
    uint64_t number, std::string_view timeText, std::string_view rest, AscState& state, CaptureCollector& out)
{
    int64_t offsetUs = 0;
    if (!ParseSeconds(timeText, offsetUs)) {
        out.Skip(number, "时间戳无效");
        return;
    }
    std::string_view fields = rest;
    const std::string_view channel = NextToken(fields);
    const bool fd = EqualsNoCase(channel, "CANFD");
    const bool xl = EqualsNoCase(channel, "CANXL");
    const std::string_view channelText = fd || xl ? NextToken(fields) : channel;
    uint64_t channelNumber = 0;
    if (!ParseDecimal(channelText, channelNumber, 5)) {
        if (fd || xl)
            out.Skip(number, "通道号无效");
        return; // an event of the measurement ("Start of measurement", "SV:" …), not a frame
    }
    std::string_view probe = fields;
    const std::string_view first = NextToken(probe);
    const std::string_view second = NextToken(probe);
    const bool errorFrame = IsErrorFrame(first) || (fd && IsErrorFrame(second));
    if (!fd && !xl && !errorFrame && second != "Rx" && second != "Tx") {
        // Statistics, chip states and transmit requests of the channel are events, not frames; a
        // line that starts like a frame but is not one is reported.
        if (IsIdentifierText(first, state.decimal) && second != "TxRq")
            out.Skip(number, "方向应为 Rx 或 Tx");
        return;
    }
    // A frame or an error frame was on the bus: its time counts, whether or not it is read.
    CapturedFrame captured;
    if (!EventTime(offsetUs, state, captured.timeUs)) {
        out.Skip(number, "时间超出范围");
        return;
    }
    if (errorFrame)
        return;
    if (xl) {
        out.Skip(number, "CAN XL 帧不支持，已跳过");
        return;
    }
    if (const char* problem = fd ? ParseFdFields(fields, state, captured.frame)
                                 : ParseFrameFields(fields, state, captured.frame)) {
        out.Skip(number, problem);
        return;
    }
    const std::optional<uint16_t> iface = out.Interface(std::to_string(channelNumber));
    if (!iface) {
        out.Skip(number, "接口太多");
        return;
    }
    captured.iface = *iface;
    out.Frame(captured);
}

} // namespace

std::unique_ptr<CaptureWriter> MakeVectorAscWriter()
{
    return std::make_unique<VectorAscWriter>();
}

void ReadVectorAsc(std::string_view text, CaptureCollector& out)
{
    AscState state;
    bool dated = false;
    ForEachLine(text, [&](uint64_t number, std::string_view line) {
        std::string_view rest = TrimBlanks(line);
        if (rest.empty() || rest.substr(0, 2) == "//")
            return true;
        if (StartsWithNoCase(rest, "date ")) {
            if (dated)
                return true;
            dated = true;
            if (!ParseAscDate(rest.substr(5), state.dateUs)) {
                state.dateUs = 0;
                out.Note(number, "日期无法识别，时间从 0 算起");
            }
            state.lastUs = state.dateUs;
            return true;
        }
        if (StartsWithNoCase(rest, "base ")) {
            std::string_view fields = rest.substr(5);
            const std::string_view base = NextToken(fields);
            const std::string_view keyword = NextToken(fields);
            const std::string_view stamps = NextToken(fields);
            if (EqualsNoCase(base, "hex") || EqualsNoCase(base, "dec"))
                state.decimal = EqualsNoCase(base, "dec");
            else
                out.Note(number, "进制应为 hex 或 dec");
            if (EqualsNoCase(keyword, "timestamps"))
                state.relative = EqualsNoCase(stamps, "relative");
            return true;
        }
        if (StartsWithNoCase(rest, "internal events logged")
            || StartsWithNoCase(rest, "no internal events logged")
            || StartsWithNoCase(rest, "begin triggerblock") || StartsWithNoCase(rest, "end triggerblock"))
            return true;
        const std::string_view first = NextToken(rest);
        if (first.empty() || first[0] < '0' || first[0] > '9') {
            out.Skip(number, "无法识别的行");
            return true;
        }
        ReadEventLine(number, first, rest, state, out);
        return true;
    });
}
