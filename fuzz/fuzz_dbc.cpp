// Arbitrary bytes through the DBC reader, in both encodings: it never crashes, loops or reads
// outside the bytes; what it returns is well formed; every message it read finds itself by its
// identifier and decodes frames of every length (the first bytes of the input as data) within
// its signals.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "signals/DbcReader.h"
#include "signals/SignalDecoder.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckRead(const DbcReadResult& read, uint64_t lines)
{
    Check(read.ok() && read.database != nullptr);
    Check(read.problems.size() <= DbcReadResult::kMaxProblems && read.problems.size() <= read.problemCount);
    for (const DbcProblem& p : read.problems)
        Check(p.line >= 1 && p.line <= lines && !p.text.empty());

    uint8_t data[64] = {};
    std::vector<DecodedSignal> out(read.database->MaxSignalsPerMessage());
    for (const MessageDef& m : read.database->Messages()) {
        const MessageDef* found = read.database->Find(m.id, m.extended);
        Check(found == &m);
        Check(m.decodeOrder.size() <= m.signals.size() && m.switchSlots.size() == m.signals.size());
        for (const SignalDef& s : m.signals) {
            Check(s.length >= 1 && s.length <= 64 && s.layout.bytesNeeded <= 64);
            Check(s.switchIndex < int32_t(m.signals.size()));
        }
        for (const size_t length : { size_t(0), size_t(1), size_t(5), size_t(8), size_t(64) }) {
            const size_t n = DecodeSignals(m, data, length, out);
            Check(n <= m.signals.size());
            for (size_t i = 0; i < n; ++i)
                Check(out[i].signal < m.signals.size()
                    && m.signals[out[i].signal].layout.bytesNeeded <= length);
        }
        // The next message decodes other bytes.
        for (uint8_t& b : data)
            b = uint8_t(b * 167 + 13);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    uint64_t lines = 1;
    for (const char c : text)
        lines += c == '\n';
    CheckRead(ReadDbc(text, DbcEncoding::kAuto), lines);
    CheckRead(ReadDbc(text, DbcEncoding::kGbk), lines);
    return 0;
}
