/*
 * Writes and reads two CSV layouts, Brelvo's own and python-can's. Both writers inherit the header
 * handling, so the first Append puts out the header line and then its row, while Finish adds the
 * header only when no row came before. ReadCsv goes the other way: the first line's header picks
 * the layout, and each later line that is not blank goes to that layout's row parser. A row parser
 * returns null for a good row or a message for the user, and ReadCsv passes the frame or the
 * skipped line on to the collector.
 */
#include "capture/CsvTrace.h"

#include <QByteArray>
#include <array>
#include <string>

#include "capture/CaptureText.h"

using namespace capture_text;

namespace {

// ReadCsv recognizes files by these same header texts, so changing a column name here also stops
// files with the old header from being read.
constexpr std::string_view kBrelvoHeader = "time,direction,type,format,id,length,data";
constexpr std::string_view kPythonCanHeader = "timestamp,arbitration_id,extended,remote,error,dlc,data";

// Each three bytes become four characters of six bits, and a short last group is filled up with
// '='. The bytes 11 22 make the group 0x112200, which is written as "ESI=".
void AppendBase64(std::string& out, const uint8_t* bytes, int count)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < count; i += 3) {
        const int n = count - i < 3 ? count - i : 3;
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (n > 1)
            group |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2)
            group |= bytes[i + 2];
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        out.push_back(n > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        out.push_back(n > 2 ? kAlphabet[group & 63] : '=');
    }
}

// A CSV file starts with its header line, written before the first frame or, for a capture
// without frames, when it finishes.
class CsvHeaderWriter : public CaptureWriter {
public:
    // Only a view of the header is kept, so its text must outlive the writer; both constants above
    // do.
    explicit CsvHeaderWriter(std::string_view header) : m_header(header) {}
    void Finish(int64_t, std::string& out) override
    {
        // The header goes out once per writer, so each file needs a fresh one. After a row has
        // been written, Finish adds nothing, as CSV has no trailer.
        if (m_started)
            return;
        m_started = true;
        out.append(m_header).push_back('\n');
    }

protected:
    bool m_started = false;

private:
    std::string_view m_header;
};

// A row looks like "1700000000.123456,Rx,data,standard,0x123,2,11 22". Append never refuses a
// frame, because the identifier column has room for all 32 bits.
class CsvWriter : public CsvHeaderWriter {
public:
    CsvWriter() : CsvHeaderWriter(kBrelvoHeader) {}
    bool Append(const CapturedFrame& captured, std::string& out) override
    {
        if (!m_started)
            Finish(0, out);
        const CanFrame& f = captured.frame;
        AppendTime(out, captured.timeUs);
        out.append(f.bSend ? ",Tx," : ",Rx,");
        out.append(f.bRemote ? "remote," : "data,");
        out.append(f.bExtended ? "extended,0x" : "standard,0x");
        // The 8 and 3 are minimum widths: a standard identifier 0x12 is written as 0x012, while
        // one wider than 11 bits still appears in full.
        AppendHexShort(out, IdentifierOf(f), f.bExtended ? 8 : 3);
        out.push_back(',');
        // Capping at 8 keeps the length a single character and bounds the data loop below.
        const int len = f.nLen > 8 ? 8 : f.nLen;
        out.push_back(char('0' + len));
        out.push_back(',');
        // A remote frame keeps its length but leaves the data column empty, which is what
        // ParseBrelvoRow demands of it.
        if (!f.bRemote) {
            for (int i = 0; i < len; ++i) {
                if (i)
                    out.push_back(' ');
                AppendHex(out, f.byData[i], 2);
            }
        }
        out.push_back('\n');
        return true;
    }
};

class PythonCanCsvWriter : public CsvHeaderWriter {
public:
    PythonCanCsvWriter() : CsvHeaderWriter(kPythonCanHeader) {}
    bool Append(const CapturedFrame& captured, std::string& out) override
    {
        if (!m_started)
            Finish(0, out);
        const CanFrame& f = captured.frame;
        AppendTime(out, captured.timeUs);
        out.append(",0x");
        // out may already hold earlier rows, so the position is remembered and only this
        // identifier's digits are changed to lower case.
        const size_t idStart = out.size();
        AppendHexShort(out, IdentifierOf(f));
        for (size_t i = idStart; i < out.size(); ++i) { // python writes hex() in lower case
            if (out[i] >= 'A' && out[i] <= 'F')
                out[i] = char(out[i] - 'A' + 'a');
        }
        out.append(f.bExtended ? ",1" : ",0");
        // The two columns are remote and error; the error column is always 0.
        out.append(f.bRemote ? ",1,0," : ",0,0,");
        const int len = f.nLen > 8 ? 8 : f.nLen;
        out.push_back(char('0' + len));
        out.push_back(',');
        if (!f.bRemote)
            AppendBase64(out, f.byData, len);
        out.push_back('\n');
        return true;
    }
};

// Folds only the ASCII letters, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// Splits a line at commas into exactly `count` fields, each trimmed.
template <size_t N> bool SplitFields(std::string_view line, std::array<std::string_view, N>& fields)
{
    size_t i = 0;
    while (true) {
        const size_t comma = line.find(',');
        // Tested before the store, so an extra column is refused instead of being written past the
        // array. Too few columns fail at the final comparison. Quotes have no special meaning.
        if (i == N)
            return false;
        fields[i++] = TrimBlanks(line.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    return i == N;
}

bool ParseIdentifier(std::string_view text, uint32_t& id)
{
    // The prefix is optional. A bare "0x" is too short to be stripped and then fails in ParseHex
    // at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    return ParseHex(text, id);
}

bool ParseFlag(std::string_view text, uint8_t& flag)
{
    if (text != "0" && text != "1")
        return false;
    flag = text == "1" ? 1 : 0;
    return true;
}

// "11 22 33" or "112233".
bool ParseHexBytes(std::string_view text, CanFrame& f, int& count)
{
    count = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        // Refuses a lone last digit, and a ninth byte before it could be stored.
        if (i + 1 >= text.size() || count == 8)
            return false;
        // Blanks may stand between bytes but not inside one: in "1 12" the first pair is '1' and a
        // blank, which is refused.
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        f.byData[count++] = uint8_t(hi << 4 | lo);
        i += 2;
    }
    return true;
}

// The flags are only ever set to 1 here; Rx, data and standard leave them as they came. The caller
// must therefore pass a fresh frame for each row, as ReadCsv does. After a failure the frame may
// be partly filled and must not be used.
const char* ParseBrelvoRow(std::string_view line, CapturedFrame& captured)
{
    std::array<std::string_view, 7> c;
    if (!SplitFields(line, c))
        return "应有 7 列";
    CanFrame& f = captured.frame;
    if (!ParseSeconds(c[0], captured.timeUs))
        return "时间无效";
    if (EqualsNoCase(c[1], "Tx"))
        f.bSend = 1;
    else if (!EqualsNoCase(c[1], "Rx"))
        return "方向应为 Rx 或 Tx";
    if (EqualsNoCase(c[2], "remote"))
        f.bRemote = 1;
    else if (!EqualsNoCase(c[2], "data"))
        return "类型应为 data 或 remote";
    if (EqualsNoCase(c[3], "extended"))
        f.bExtended = 1;
    else if (!EqualsNoCase(c[3], "standard"))
        return "格式应为 standard 或 extended";
    uint32_t id = 0;
    if (!ParseIdentifier(c[4], id))
        return "标识符无效";
    SetIdentifier(f, id);
    uint64_t length = 0;
    if (!ParseDecimal(c[5], length, 1) || length > 8)
        return "长度应为 0 到 8";
    f.nLen = uint8_t(length);
    int count = 0;
    // A remote frame may state a length without carrying bytes, so its length is not compared with
    // the data.
    if (f.bRemote)
        return c[6].empty() ? nullptr : "远程帧不应有数据";
    if (!ParseHexBytes(c[6], f, count))
        return "数据无效";
    return uint64_t(count) == length ? nullptr : "数据字节数与长度不符";
}

const char* ParsePythonCanRow(std::string_view line, CapturedFrame& captured, bool& errorFrame)
{
    std::array<std::string_view, 7> c;
    if (!SplitFields(line, c))
        return "应有 7 列";
    CanFrame& f = captured.frame;
    uint8_t error = 0;
    if (!ParseDecimalSeconds(c[0], captured.timeUs)) // python prints a float
        return "时间无效";
    // Unlike in the other layout, these flags are assigned either way, 0 as well as 1.
    if (!ParseFlag(c[2], f.bExtended) || !ParseFlag(c[3], f.bRemote) || !ParseFlag(c[4], error))
        return "标志列应为 0 或 1";
    // Checked before identifier, length and data, so that an error frame is reported as such
    // whatever those columns hold.
    if (error) {
        errorFrame = true;
        return "错误帧，已跳过";
    }
    uint32_t id = 0;
    if (!ParseIdentifier(c[1], id))
        return "标识符无效";
    SetIdentifier(f, id);
    uint64_t dlc = 0;
    if (!ParseDecimal(c[5], dlc, 2) || dlc > 8)
        return "长度应为 0 到 8";
    f.nLen = uint8_t(dlc);
    // Eight bytes take 12 base64 characters with padding, so this is only a coarse limit on what
    // gets decoded; the comparison with dlc below is the exact one.
    if (c[6].size() > 16)
        return "数据超过 8 字节";
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(c[6].data(), qsizetype(c[6].size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return "数据不是 base64";
    if (f.bRemote)
        return decoded.decoded.isEmpty() ? nullptr : "远程帧不应有数据";
    // dlc is at most 8 here, so equality also bounds the copy below to eight bytes.
    if (uint64_t(decoded.decoded.size()) != dlc)
        return "数据字节数与长度不符";
    for (qsizetype i = 0; i < decoded.decoded.size(); ++i)
        f.byData[i] = uint8_t(decoded.decoded[i]);
    return nullptr;
}

} // namespace

std::unique_ptr<CaptureWriter> MakeCsvWriter()
{
    return std::make_unique<CsvWriter>();
}

std::unique_ptr<CaptureWriter> MakePythonCanCsvWriter()
{
    return std::make_unique<PythonCanCsvWriter>();
}

// The header must be on the first line; a blank or unknown one fails the read and ends it. A bad
// row is only skipped, with its line number, and reading goes on. An empty text has no lines and
// reports nothing.
void ReadCsv(std::string_view text, CaptureCollector& out)
{
    enum class Layout { Unknown, Brelvo, PythonCan } layout = Layout::Unknown;
    std::optional<uint16_t> iface;
    ForEachLine(text, [&](uint64_t number, std::string_view line) {
        // TrimBlanks removes only spaces and tabs, so the mark would otherwise spoil the header
        // comparison.
        if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") // a byte-order mark
            line.remove_prefix(3);
        if (layout == Layout::Unknown) {
            const std::string_view header = TrimBlanks(line);
            if (EqualsNoCase(header, kBrelvoHeader))
                layout = Layout::Brelvo;
            else if (EqualsNoCase(header, kPythonCanHeader))
                layout = Layout::PythonCan;
            else
                out.Fail("第 1 行不是已知的 CSV 表头");
            return layout != Layout::Unknown;
        }
        if (TrimBlanks(line).empty())
            return true;
        CapturedFrame captured;
        bool errorFrame = false;
        const char* problem = layout == Layout::Brelvo ? ParseBrelvoRow(line, captured)
                                                       : ParsePythonCanRow(line, captured, errorFrame);
        if (problem) {
            out.Skip(number, problem);
            return true;
        }
        // The interface is requested only once a row has parsed, so a file without a good row
        // registers none. CSV has no interface column, and all frames share this one.
        if (!iface)
            iface = out.Interface("");
        captured.iface = iface.value_or(0);
        out.Frame(captured);
        return true;
    });
}
