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
    void Append(const CapturedFrame& captured, std::string& out) override
    {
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
        AppendHexShort(out, BusIdentifier(f));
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
    int64_t lastUs = 0; // time of the previous event, for relative times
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

// The part of a frame line after its time and channel: "<id>[x] <Rx|Tx> <d|r> [<dlc> <bytes>...]".
const char* ParseFrameFields(std::string_view rest, const AscState& state, CanFrame& f)
{
    std::string_view idText = NextToken(rest);
    const std::string_view direction = NextToken(rest);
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
    if (direction == "Tx")
        f.bSend = 1;
    else if (direction != "Rx")
        return "方向应为 Rx 或 Tx";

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
    for (int i = 0; i < f.nLen; ++i) {
        uint32_t byte = 0;
        const std::string_view byteText = NextToken(rest);
        if (!ParseNumber(byteText, state.decimal, byte, 2) || byte > 0xFF
            || (!state.decimal && byteText.size() != 2))
            return byteText.empty() ? "数据字节少于长度" : "数据无效";
        f.byData[i] = uint8_t(byte);
    }
    // What follows the data (message duration, bit count, symbolic names…) is not needed.
    return nullptr;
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
    if (EqualsNoCase(channel, "CANFD") || EqualsNoCase(channel, "CANXL")) {
        out.Skip(number, "CAN FD 帧不支持，已跳过");
        return;
    }
    uint64_t channelNumber = 0;
    if (!ParseDecimal(channel, channelNumber, 5))
        return; // an event of the measurement ("Start of measurement", "SV:" …), not a frame
    std::string_view probe = fields;
    const std::string_view idText = NextToken(probe);
    const std::string_view direction = NextToken(probe);
    if (direction != "Rx" && direction != "Tx") {
        // Error frames, statistics, chip states and transmit requests of the channel are events,
        // not frames; a line that starts like a frame but is not one is reported.
        if (IsIdentifierText(idText, state.decimal) && direction != "TxRq")
            out.Skip(number, "方向应为 Rx 或 Tx");
        return;
    }
    CapturedFrame captured;
    if (const char* problem = ParseFrameFields(fields, state, captured.frame)) {
        out.Skip(number, problem);
        return;
    }
    if (state.relative) {
        state.lastUs += offsetUs;
        captured.timeUs = state.lastUs;
    } else {
        captured.timeUs = state.dateUs + offsetUs;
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
