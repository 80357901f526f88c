// Brelvo's decoder against Debian's python3-canmatrix: generated databases, one per construct
// (Intel and Motorola signals of every length at odd start bits, signed, float and double,
// simple multiplexing, value texts, extended identifiers, 64-byte frames), and random frames from
// a fixed seed. canmatrix decodes every frame once per database in one run of its interpreter;
// every signal it gives must be the one Brelvo gives, with the same raw value and physical value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "BuildPaths.h"
#include "OracleDatabases.h"
#include "SignalTestSupport.h"

namespace {

using namespace oracle;

// Writes each generated frame as one line of text, has canmatrix decode them in a single run, and
// turns its tab-separated output into maps from frame number to signal name to values. The same
// frames then go through DecodeSignals and are compared signal by signal. The two sides meet only
// through a frame's position in g.frames, so the input must be written in that order. Mismatches
// are collected during the comparison and reported after it.
struct Value {
    std::string raw;
    std::string physical;
    std::string text;
};
using FrameValues = std::map<std::string, Value>; // by signal name

// canmatrix's output: per frame number, the signals it decoded.
std::map<size_t, FrameValues> ParseOracle(const std::string& out)
{
    std::map<size_t, FrameValues> frames;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        // Empty fields are kept, so a signal without a value text still gives five:
        // "3\tSpeed\t16\t2\t" ends in an empty fifth field.
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        fields.push_back(line.substr(start));
        if (fields.size() != 5) {
            ADD_FAILURE() << "canmatrix line: " << line;
            continue;
        }
        frames[std::stoul(fields[0])][fields[1]] = { fields[2], fields[3], fields[4] };
    }
    return frames;
}

class CanmatrixOracle : public CanmatrixCase { };

TEST_P(CanmatrixOracle, EverySignalAgrees)
{
    std::string input;
    for (const TestFrame& f : g.frames) {
        char head[32];
        // Identifier in hex, extended flag, then the data bytes run together: a standard frame
        // 0x100 with bytes 1 and 255 becomes "100 0 01ff".
        std::snprintf(head, sizeof head, "%X %d ", f.id, f.extended ? 1 : 0);
        input += head;
        for (const uint8_t b : f.data) {
            std::snprintf(head, sizeof head, "%02x", b);
            input += head;
        }
        input += '\n';
    }
    const QString script = SourceDir() + QStringLiteral("/tests/core/signals/canmatrix_decode.py");
    const ToolRun run = RunTool(kPython, { script, path }, QByteArray::fromStdString(input), 120000);
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;
    const auto oracle = ParseOracle(run.out);

    size_t compared = 0;
    std::vector<std::string> mismatches;
    // Keeps the report short: a thirteenth mismatch replaces the last entry with the note, and
    // later ones leave the list at twelve.
    auto mismatch = [&](size_t frame, const std::string& what) {
        if (mismatches.size() < 12)
            mismatches.push_back("frame " + std::to_string(frame) + ": " + what);
        else
            mismatches.back() = "… and more";
    };
    // Sized once for the largest message and reused; only the first n entries belong to the
    // current frame.
    std::vector<DecodedSignal> out(db->MaxSignalsPerMessage());
    for (size_t i = 0; i < g.frames.size(); ++i) {
        const TestFrame& f = g.frames[i];
        const MessageDef* m = db->Find(f.id, f.extended);
        ASSERT_NE(m, nullptr) << "frame " << i;
        const size_t n = DecodeSignals(*m, f.data.data(), f.data.size(), out);
        const auto found = oracle.find(i);
        // Stands in for a frame without output lines. It is a named object so that the reference
        // below stays valid through the whole pass.
        const FrameValues none;
        const FrameValues& theirs = found == oracle.end() ? none : found->second;
        // The loop below walks only our signals, so this count is what catches a signal that only
        // canmatrix gives.
        if (theirs.size() != n)
            mismatch(i,
                m->name + ": " + std::to_string(n) + " signals, canmatrix " + std::to_string(theirs.size()));
        for (size_t k = 0; k < n; ++k) {
            const SignalDef& s = m->signals[out[k].signal];
            const auto it = theirs.find(s.name);
            if (it == theirs.end()) {
                mismatch(i, m->name + "." + s.name + " not decoded by canmatrix");
                continue;
            }
            const Value& v = it->second;
            ++compared;
            // Integers are compared as decimal text because a double cannot hold every 64-bit
            // value. The signed cast relies on sign extension: all 64 bits set prints as -1.
            if (s.valueType == ValueType::kInteger) {
                const std::string raw
                    = s.isSigned ? std::to_string(int64_t(out[k].raw)) : std::to_string(out[k].raw);
                if (raw != v.raw)
                    mismatch(i, m->name + "." + s.name + " raw " + raw + ", canmatrix " + v.raw);
            } else if (!Agrees(RawNumber(s, out[k].raw), ParseNumber(v.raw), 0)) {
                mismatch(i,
                    m->name + "." + s.name + " raw " + std::to_string(RawNumber(s, out[k].raw))
                        + ", canmatrix " + v.raw);
            }
            // Rounding error follows the size of the terms, not of their sum: 320 * 0.125 - 40 is
            // 0, but the scale is 40.
            const double scale
                = std::max(std::fabs(RawNumber(s, out[k].raw) * s.factor), std::fabs(s.offset));
            if (!Agrees(out[k].physical, ParseNumber(v.physical), scale)) {
                char ours[40];
                std::snprintf(ours, sizeof ours, "%.17g", out[k].physical);
                mismatch(i, m->name + "." + s.name + " physical " + ours + ", canmatrix " + v.physical);
            }
            // A null text becomes an empty string, which is how the parsed output shows a signal
            // without one.
            const std::string text = out[k].text ? *out[k].text : std::string();
            if (text != v.text)
                mismatch(i, m->name + "." + s.name + " text \"" + text + "\", canmatrix \"" + v.text + "\"");
        }
    }
    for (const std::string& line : mismatches)
        ADD_FAILURE() << line;
    // Without this, a run that decoded nothing on both sides would pass.
    EXPECT_GE(compared, g.frames.size()) << "too few signals compared to mean anything";
}

INSTANTIATE_TEST_SUITE_P(Databases, CanmatrixOracle, ::testing::ValuesIn(oracle::kCases),
    [](const ::testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

} // namespace
