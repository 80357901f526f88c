/*
 * Turns captured frames into CSV text appended to the caller's string, one line per decoded
 * signal. Append decodes each frame into a buffer that the constructor sizes once and later frames
 * reuse. The column line goes out on the first Append or Finish, so a capture without any frames
 * still gets one.
 */
#include "signals/SignalCsv.h"

#include <algorithm>

#include "capture/CaptureText.h"
#include "signals/SignalDecoder.h"
#include "signals/SignalText.h"

namespace {

constexpr std::string_view kHeader = "time,direction,message,signal,value,unit,text\n";

} // namespace

void AppendCsvField(std::string& out, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    // Each inner quote is written twice: 5" pipe becomes "5"" pipe".
    out.push_back('"');
    for (char c : text) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

SignalCsvWriter::SignalCsvWriter(std::shared_ptr<const SignalDatabases> databases)
    : m_databases(std::move(databases))
{
    // Room for the largest message of any database, so DecodeSignals never stops early for lack of
    // space; without databases the buffer stays empty and Append returns before using it.
    if (m_databases)
        m_decoded.resize(m_databases->MaxSignalsPerMessage());
}

void SignalCsvWriter::Header(std::string& out)
{
    if (!m_started)
        out.append(kHeader);
    m_started = true;
}

bool SignalCsvWriter::Append(const CapturedFrame& captured, std::string& out)
{
    Header(out);
    const CanFrame& frame = captured.frame;
    if (!m_databases || frame.bRemote)
        return true;
    const uint32_t id = IdentifierOf(frame);
    const DatabaseMatch match = m_databases->Find(id, frame.bExtended != 0);
    if (!match)
        return true;
    const MessageDef& message = *match.message;
    // At most 8 data bytes count, whatever nLen says, although the decoder itself takes up to 64.
    const size_t count
        = DecodeSignals(message, frame.byData, std::min<size_t>(frame.nLen, 8), std::span<DecodedSignal>(m_decoded));
    if (count == 0)
        return true;
    // In the order the database lists them, not the decode's (switches first).
    std::sort(m_decoded.begin(), m_decoded.begin() + ptrdiff_t(count),
        [](const DecodedSignal& a, const DecodedSignal& b) { return a.signal < b.signal; });
    // What every line of this frame starts with.
    std::string head;
    capture_text::AppendTime(head, captured.timeUs);
    head.append(frame.bSend ? ",Tx," : ",Rx,");
    AppendCsvField(head, MessageNameText(message, id));
    head.push_back(',');
    for (size_t i = 0; i < count; ++i) {
        const DecodedSignal& value = m_decoded[i];
        const SignalDef& signal = message.signals[value.signal];
        out.append(head);
        AppendCsvField(out, signal.name);
        out.push_back(',');
        out.append(PhysicalValueText(signal, value.physical));
        out.push_back(',');
        AppendCsvField(out, signal.unit);
        out.push_back(',');
        // A value without a text leaves the last field empty, so the line ends in a comma.
        if (value.text)
            AppendCsvField(out, *value.text);
        out.push_back('\n');
    }
    m_values += count;
    return true;
}

void SignalCsvWriter::Finish(int64_t, std::string& out)
{
    Header(out);
}
