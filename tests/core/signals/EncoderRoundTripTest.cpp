// The encoder against the decoder and against Debian's python3-canmatrix, on every construct of
// the decoder's comparison databases (OracleDatabases.h) and their random frames.
//
// Round trip: a frame's decoded raw values encode back into a frame that decodes to exactly the
// same signals and raw values. Its physical values do too wherever a double carries them exactly
// (integer raw values below 2^50, so that raw * factor + offset still tells neighbouring raw values
// apart); beyond that a physical value names a raw value only to the double's precision.
//
// canmatrix: each frame's raw values become exact decimal physical values; canmatrix encodes
// those, Brelvo encodes the same text read as doubles, and the two frames must carry the same raw
// values (float and double signals: the same numbers to the double's precision), and be the same
// bytes when they carry only integer signals below 2^50. canmatrix encodes simple multiplexing
// only, which is what the databases hold.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "BuildPaths.h"
#include "OracleDatabases.h"
#include "SignalTestSupport.h"
#include "signals/SignalEncoder.h"

namespace {

using namespace oracle;

constexpr double kExactRaw = 1125899906842624.0; // 2^50

// Raw values of a decode, by signal index (0 where absent).
std::vector<uint64_t> RawBySignal(const MessageDef& m, const std::vector<DecodedSignal>& out, size_t n)
{
    std::vector<uint64_t> raw(m.signals.size(), 0);
    for (size_t k = 0; k < n; ++k)
        raw[out[k].signal] = out[k].raw;
    return raw;
}

std::map<uint32_t, uint64_t> RawMap(const std::vector<DecodedSignal>& out, size_t n)
{
    std::map<uint32_t, uint64_t> raw;
    for (size_t k = 0; k < n; ++k)
        raw[out[k].signal] = out[k].raw;
    return raw;
}

// The frame's integer signals all hold raw values a double physical value names exactly.
bool ExactInDoubles(const MessageDef& m, const std::vector<DecodedSignal>& out, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        const SignalDef& s = m.signals[out[k].signal];
        if (s.valueType != ValueType::kInteger || std::fabs(RawNumber(s, out[k].raw)) >= kExactRaw)
            return false;
    }
    return true;
}

class EncoderRoundTrip : public ::testing::TestWithParam<OracleCase> { };

TEST_P(EncoderRoundTrip, DecodedValuesEncodeBackExactly)
{
    const Generated g = GetParam().make();
    const auto db = CleanDatabase(g.dbc);
    ASSERT_TRUE(db);
    std::vector<DecodedSignal> first(db->MaxSignalsPerMessage()), again(db->MaxSignalsPerMessage());
    size_t rawFrames = 0, physicalFrames = 0, failures = 0;
    auto fail = [&](size_t i, const std::string& what) {
        if (++failures <= 10)
            ADD_FAILURE() << "frame " << i << ": " << what;
    };
    for (size_t i = 0; i < g.frames.size(); ++i) {
        const TestFrame& f = g.frames[i];
        const MessageDef* m = db->Find(f.id, f.extended);
        ASSERT_TRUE(m);
        if (f.data.size() < m->dlc)
            continue;
        const size_t n = DecodeSignals(*m, f.data.data(), f.data.size(), first);
        uint8_t data[64];

        const MessageEncoding byRaw = EncodeMessageRaw(*m, RawBySignal(*m, first, n), data);
        const size_t n2 = DecodeSignals(*m, data, byRaw.length, again);
        if (RawMap(again, n2) != RawMap(first, n))
            fail(i, m->name + ": raw values differ after encoding them");
        ++rawFrames;

        std::vector<double> physical(m->signals.size(), 0.0);
        for (size_t k = 0; k < n; ++k)
            physical[first[k].signal] = first[k].physical;
        const MessageEncoding byValue = EncodeMessage(*m, physical, data);
        if (!byValue.Ok()) {
            fail(i, m->name + "." + m->signals[byValue.signal].name + " refused");
            continue;
        }
        if (!ExactInDoubles(*m, first, n))
            continue;
        const size_t n3 = DecodeSignals(*m, data, byValue.length, again);
        if (RawMap(again, n3) != RawMap(first, n))
            fail(i, m->name + ": raw values differ after encoding the physical values");
        ++physicalFrames;
    }
    EXPECT_EQ(failures, 0u);
    EXPECT_GE(rawFrames, g.frames.size() / 2);
    std::printf("%zu frames by raw value, %zu by physical value\n", rawFrames, physicalFrames);
}

INSTANTIATE_TEST_SUITE_P(Databases, EncoderRoundTrip, ::testing::ValuesIn(oracle::kCases),
    [](const ::testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

std::string Hex(const uint8_t* data, size_t length)
{
    std::string text;
    char byte[3];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        text += byte;
    }
    return text;
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

class CanmatrixEncode : public CanmatrixCase { };

TEST_P(CanmatrixEncode, SameFramesAsCanmatrix)
{
    // The raw values canmatrix is given: those of the random frames. Float and double values that
    // decimals cannot hold (NaN, infinities) are left out with their frames.
    std::vector<DecodedSignal> out(db->MaxSignalsPerMessage());
    std::string input;
    size_t given = 0;
    for (size_t i = 0; i < g.frames.size(); ++i) {
        const TestFrame& f = g.frames[i];
        const MessageDef* m = db->Find(f.id, f.extended);
        ASSERT_TRUE(m);
        const size_t n = DecodeSignals(*m, f.data.data(), f.data.size(), out);
        std::ostringstream line;
        line << i << ' ' << std::hex << std::uppercase << f.id << std::dec << ' ' << (f.extended ? 1 : 0);
        bool usable = n > 0;
        for (size_t k = 0; k < n; ++k) {
            const SignalDef& s = m->signals[out[k].signal];
            line << ' ' << s.name << '=';
            if (s.valueType == ValueType::kInteger) {
                line << (s.isSigned ? std::to_string(int64_t(out[k].raw)) : std::to_string(out[k].raw));
            } else {
                const double v = RawNumber(s, out[k].raw);
                usable = usable && std::isfinite(v);
                char text[40];
                std::snprintf(text, sizeof text, "%.17g", v);
                line << text;
            }
        }
        if (!usable)
            continue;
        input += line.str() + '\n';
        ++given;
    }
    const QString script = SourceDir() + QStringLiteral("/tests/core/signals/canmatrix_encode.py");
    const ToolRun run = RunTool(kPython, { script, path }, QByteArray::fromStdString(input), 120000);
    ASSERT_TRUE(run.finished && run.exitCode == 0) << run.err;

    std::istringstream lines(run.out);
    std::string line;
    size_t compared = 0, sameBytes = 0, signalsCompared = 0, failures = 0;
    auto fail = [&](const std::string& what) {
        if (++failures <= 12)
            ADD_FAILURE() << what;
    };
    std::vector<DecodedSignal> theirs(db->MaxSignalsPerMessage()), ours(db->MaxSignalsPerMessage());
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        size_t number = 0;
        std::string hex, pair;
        fields >> number >> hex;
        const TestFrame& f = g.frames.at(number);
        const MessageDef* m = db->Find(f.id, f.extended);
        std::vector<double> physical(m->signals.size(), 0.0);
        std::map<std::string, std::string> texts;
        while (fields >> pair) {
            const size_t eq = pair.find('=');
            texts[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        for (size_t s = 0; s < m->signals.size(); ++s) {
            const auto it = texts.find(m->signals[s].name);
            if (it != texts.end())
                physical[s] = std::strtod(it->second.c_str(), nullptr);
        }
        uint8_t data[64];
        const MessageEncoding e = EncodeMessage(*m, physical, data);
        const std::string where = "frame " + std::to_string(number) + " " + m->name;
        if (!e.Ok()) {
            fail(where + "." + m->signals[e.signal].name + " refused");
            continue;
        }
        const std::vector<uint8_t> expected = FromHex(hex);
        if (expected.size() != e.length) {
            fail(where + ": " + std::to_string(e.length) + " bytes, canmatrix " + std::to_string(expected.size()));
            continue;
        }
        ++compared;
        const size_t nt = DecodeSignals(*m, expected.data(), expected.size(), theirs);
        const size_t no = DecodeSignals(*m, data, e.length, ours);
        const std::map<uint32_t, uint64_t> theirRaw = RawMap(theirs, nt), ourRaw = RawMap(ours, no);
        if (ExactInDoubles(*m, theirs, nt)) {
            if (!std::equal(expected.begin(), expected.end(), data))
                fail(where + ": bytes differ, canmatrix " + hex + ", ours " + Hex(data, e.length) + " from " + line);
            ++sameBytes;
            continue;
        }
        if (theirRaw.size() != ourRaw.size()) {
            fail(where + ": other signals present");
            continue;
        }
        // Beyond what doubles carry exactly the raw values may differ in their last bits, and so
        // may the signals that share those bits: only signals alone in their bits are compared.
        std::vector<std::vector<uint8_t>> bits(nt, std::vector<uint8_t>(e.length, 0));
        for (size_t k = 0; k < nt; ++k)
            WriteRaw(m->signals[theirs[k].signal], ~uint64_t(0), bits[k].data(), e.length);
        for (size_t k = 0; k < nt; ++k) {
            bool alone = true;
            for (size_t j = 0; j < nt && alone; ++j) {
                for (size_t b = 0; b < e.length && alone && j != k; ++b)
                    alone = (bits[k][b] & bits[j][b]) == 0;
            }
            if (!alone)
                continue;
            const SignalDef& s = m->signals[theirs[k].signal];
            const auto it = ourRaw.find(theirs[k].signal);
            if (it == ourRaw.end()) {
                fail(where + "." + s.name + " missing");
                continue;
            }
            ++signalsCompared;
            const double a = RawNumber(s, it->second), b = RawNumber(s, theirs[k].raw);
            // Within a few units of the double's last place of the physical value, counted in raw steps.
            const double physical = std::fabs(b * s.factor) + std::fabs(s.offset);
            const bool close = s.valueType == ValueType::kInteger && std::fabs(b) < kExactRaw
                ? it->second == theirs[k].raw
                : std::fabs(a - b) <= 4 * physical * 0x1p-52 / std::fabs(s.factor);
            if (!close)
                fail(where + "." + s.name + " raw " + std::to_string(a) + ", canmatrix " + std::to_string(b));
        }
    }
    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(compared, given);
    std::printf("%zu frames compared, %zu of them byte for byte, %zu signals of the others\n", compared,
        sameBytes, signalsCompared);
}

INSTANTIATE_TEST_SUITE_P(Databases, CanmatrixEncode, ::testing::ValuesIn(oracle::kCases),
    [](const ::testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

} // namespace
