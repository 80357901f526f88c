#pragma once
// The decoded signals of frames as CSV, one line per signal of each frame, for spreadsheets and
// scripts:
//   time,direction,message,signal,value,unit,text
//   1700000000.123456,Rx,EngineData,EngineSpeed,1234.5,rpm,
//   1700000000.123456,Rx,EngineData,Gear,3,,"D, sport"
// time in seconds since 1970 (as Brelvo's frame CSV), direction Tx or Rx, the message as the list
// names it ("EEC1 (SA 0x00)" for J1939), the physical value, the unit and the value's text (empty
// when it has none). Fields holding a comma, a quote or a line end are quoted, quotes doubled;
// the texts are UTF-8 as the databases hold them. Frames no database knows and remote frames give
// no line. Only written, never read back: it holds values, not frames.
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/CaptureWriter.h"
#include "signals/SignalDatabases.h"
#include "signals/SignalDecoder.h"

class SignalCsvWriter : public CaptureWriter {
public:
    explicit SignalCsvWriter(std::shared_ptr<const SignalDatabases> databases);
    // Always true: a frame without signals simply gives no line.
    bool Append(const CapturedFrame& frame, std::string& out) override;
    void Finish(int64_t nowUs, std::string& out) override;

    // Lines of values written so far.
    uint64_t Values() const { return m_values; }

private:
    void Header(std::string& out);

    std::shared_ptr<const SignalDatabases> m_databases;
    std::vector<DecodedSignal> m_decoded;
    bool m_started = false;
    uint64_t m_values = 0;
};

// A CSV field: as it is, or quoted (quotes doubled) when it holds a comma, a quote or a line end.
void AppendCsvField(std::string& out, std::string_view text);

// The file-format name a save chooser offers it under.
constexpr const char* kSignalCsvLabel = "信号 CSV (*.csv)";
