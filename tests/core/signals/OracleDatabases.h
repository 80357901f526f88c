#pragma once
// The databases both canmatrix comparisons use, one per construct the decoder and the encoder
// know (Intel and Motorola signals of every length at odd start bits, signed, float and double,
// simple multiplexing, value texts, extended identifiers, 64-byte frames), each with random
// frames from a fixed seed; and how to run python3-canmatrix.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SignalTestSupport.h"

namespace oracle {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

inline bool CanmatrixAvailable()
{
    static const bool available = [] {
        const ToolRun run = RunTool(kPython, { QStringLiteral("-c"), QStringLiteral("import canmatrix.formats") });
        return run.finished && run.exitCode == 0;
    }();
    return available;
}

struct TestFrame {
    uint32_t id = 0;
    bool extended = false;
    std::vector<uint8_t> data;
};

struct Generated {
    std::string dbc;
    std::vector<TestFrame> frames;
};

// Writes a database's text from messages described in code, and random frames for them.
class DbcWriter {
public:
    explicit DbcWriter(uint64_t seed)
        : rng(seed)
    {
    }

    std::mt19937_64 rng;

    uint64_t Random(uint64_t low, uint64_t high)
    {
        return std::uniform_int_distribution<uint64_t>(low, high)(rng);
    }

    void Message(uint32_t id, bool extended, const std::string& name, int dlc)
    {
        m_text << "\nBO_ " << (extended ? (id | 0x80000000u) : id) << ' ' << name << ": " << dlc << " Node\n";
        m_messages.push_back({ id, extended, dlc });
        m_rawId = extended ? (id | 0x80000000u) : id;
    }

    // A signal at a random place where it fits in the message; its lowest bit is odd where that
    // fits, so signals rarely start on a byte boundary.
    void Signal(const std::string& name, int length, bool intel, bool isSigned, const std::string& mux = "")
    {
        const int bits = m_messages.back().dlc * 8;
        uint64_t position = Random(0, uint64_t(bits - length));
        if (position % 2 == 0 && position + 1 <= uint64_t(bits - length))
            ++position;
        // Intel: the start bit is the lowest bit. Motorola: the start bit is the highest bit, in
        // the file's numbering; position counts from the top of byte 0 down.
        const uint64_t start = intel ? position : (position / 8) * 8 + 7 - position % 8;
        SignalAt(name, start, length, intel, isSigned, mux);
    }

    void SignalAt(const std::string& name, uint64_t start, int length, bool intel, bool isSigned,
        const std::string& mux = "", const char* scale = nullptr)
    {
        static const char* kScales[]
            = { "1,0", "0.1,-40", "0.25,0", "0.001,100.5", "3,-7", "-0.5,0", "1E-005,0", "12.5,-1000" };
        m_text << " SG_ " << name << ' ' << (mux.empty() ? "" : mux + " ") << ": " << start << '|' << length
               << '@' << (intel ? 1 : 0) << (isSigned ? '-' : '+') << " ("
               << (scale ? scale : kScales[Random(0, std::size(kScales) - 1)]) << ") [0|0] \"\" Node\n";
    }

    void Tail(const std::string& text) { m_tail += text; }
    uint32_t RawId() const { return m_rawId; }

    // framesEach random frames for every message; the data of a frame is dlc random bytes, where
    // byte 0 (when muxByte) takes a small value so that multiplexers select signals often.
    Generated Finish(int framesEach, bool muxByte = false)
    {
        Generated g;
        g.dbc = "VERSION \"\"\n\nNS_ :\n\tCM_\n\tVAL_\n\nBS_:\n\nBU_: Node\n" + m_text.str() + "\n" + m_tail;
        for (const Msg& m : m_messages) {
            for (int i = 0; i < framesEach; ++i) {
                TestFrame f { m.id, m.extended, std::vector<uint8_t>(size_t(m.dlc)) };
                for (uint8_t& b : f.data)
                    b = uint8_t(Random(0, 255));
                if (muxByte && !f.data.empty())
                    f.data[0] = uint8_t(Random(0, 7));
                g.frames.push_back(f);
            }
        }
        return g;
    }

private:
    struct Msg {
        uint32_t id;
        bool extended;
        int dlc;
    };
    std::ostringstream m_text;
    std::string m_tail;
    std::vector<Msg> m_messages;
    uint32_t m_rawId = 0;
};

// Every length from 1 to 64 in one byte order: in 8-byte messages, and in 16-byte ones where a
// long signal at an odd start spans 9 bytes.
inline Generated EveryLength(bool intel)
{
    DbcWriter w(intel ? 11 : 12);
    for (int length = 1; length <= 64; ++length) {
        for (const int dlc : { 8, 16 }) {
            w.Message(uint32_t(0x100 + length * 2 + (dlc == 16)), false,
                "M" + std::to_string(length) + "_" + std::to_string(dlc), dlc);
            w.Signal("U", length, intel, false);
            w.Signal("S", length, intel, true);
            // At the last odd start where it fits: the most bytes it can span.
            const int bits = dlc * 8;
            const int position = (bits - length) % 2 ? bits - length : std::max(0, bits - length - 1);
            const uint64_t start
                = intel ? uint64_t(position) : uint64_t((position / 8) * 8 + 7 - position % 8);
            w.SignalAt("E", start, length, intel, length % 2 == 0);
        }
    }
    return w.Finish(40);
}

inline Generated MixedOrders()
{
    DbcWriter w(21);
    for (int m = 0; m < 40; ++m) {
        const int dlc = int(w.Random(1, 8));
        w.Message(uint32_t(0x200 + m), false, "Mixed" + std::to_string(m), dlc);
        for (int s = 0; s < 6; ++s)
            w.Signal("Sig" + std::to_string(s), int(w.Random(1, uint64_t(dlc * 8))), w.Random(0, 1) == 1,
                w.Random(0, 1) == 1);
    }
    return w.Finish(30);
}

// Placing bytes as a byte order does: little endian from byte `at` (Intel), or big endian.
template <typename T> inline void Put(std::vector<uint8_t>& data, size_t at, T value, bool intel)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T)); // this machine is little endian
    for (size_t i = 0; i < sizeof(T); ++i)
        data[at + i] = intel ? bytes[i] : bytes[sizeof(T) - 1 - i];
}

inline Generated FloatsAndDoubles()
{
    DbcWriter w(31);
    std::string tail;
    auto realTypes = [&] {
        tail += "SIG_VALTYPE_ " + std::to_string(w.RawId()) + " F : 1;\n";
        tail += "SIG_VALTYPE_ " + std::to_string(w.RawId()) + " D : 2;\n";
    };
    // At fixed places (a float in bytes 0..3, a double in bytes 8..15), for frames of ordinary
    // numbers as well as random bits (mostly huge or tiny exponents, NaNs, infinities).
    for (const bool intel : { true, false }) {
        w.Message(intel ? 0x300 : 0x301, false, intel ? "RealIntel" : "RealMotorola", 16);
        w.SignalAt("F", intel ? 0 : 7, 32, intel, true, "", "1,0");
        w.SignalAt("D", intel ? 64 : 71, 64, intel, false, "", "0.5,10");
        realTypes();
    }
    // Anywhere else, scaled.
    for (int m = 0; m < 6; ++m) {
        const bool intel = m % 2 == 0;
        w.Message(uint32_t(0x310 + m), false, "Real" + std::to_string(m), 8);
        w.Signal("F", 32, intel, m % 3 == 0);
        w.Signal("D", 64, intel, false);
        realTypes();
    }
    w.Tail(tail);
    Generated g = w.Finish(60);
    for (int i = 0; i < 40; ++i) {
        for (const bool intel : { true, false }) {
            TestFrame f { intel ? 0x300u : 0x301u, false, std::vector<uint8_t>(16) };
            Put(f.data, 0, float(i) * 1.75f - 20.0f, intel);
            Put(f.data, 8, double(i) * -1234.5678 + 0.125, intel);
            g.frames.push_back(f);
        }
    }
    return g;
}

inline Generated SimpleMultiplexing()
{
    DbcWriter w(41);
    for (int m = 0; m < 6; ++m) {
        const bool intel = m % 2 == 0;
        w.Message(uint32_t(0x400 + m), m >= 3, "Mux" + std::to_string(m), 8);
        // The switch in byte 0 (its value is 0..7 in the frames), the rest anywhere in bytes 1..7.
        w.SignalAt("Switch", intel ? 0 : 7 - 5, 3, intel, false, "M", "1,0");
        w.SignalAt("Always", intel ? 8 : 15, 8, intel, false, "", "0.5,0");
        for (int v = 0; v < 5; ++v)
            w.SignalAt("Sel" + std::to_string(v), intel ? uint64_t(16 + v * 7) : uint64_t(23 + v * 8), 7 + v,
                intel, v % 2 == 1, "m" + std::to_string(v));
    }
    return w.Finish(80, true);
}

inline Generated ValueTexts()
{
    DbcWriter w(51);
    std::string tail;
    for (int m = 0; m < 6; ++m) {
        w.Message(uint32_t(0x500 + m), false, "Texts" + std::to_string(m), 2);
        w.Signal("Gear", 3, m % 2 == 0, true); // -4..3
        w.Signal("Mode", 2, m % 2 == 1, false);
        const std::string id = std::to_string(w.RawId());
        tail += "VAL_ " + id + " Gear -4 \"SNA\" -1 \"R\" 0 \"N\" 1 \"D1\" 3 \"D3\" ;\n";
        tail += "VAL_ " + id + " Mode 0 \"Off\" 2 \"On \\\"full\\\"\" ;\n";
    }
    w.Tail(tail);
    return w.Finish(60);
}

// Small extended identifiers beside standard ones of the same number, each with its own layout.
inline Generated ExtendedIdentifiers()
{
    DbcWriter w(61);
    for (const uint32_t id : { 0x10u, 0x7FFu, 0x123u }) {
        w.Message(id, false, "Std" + std::to_string(id), 8);
        w.Signal("A", 12, true, false);
        w.Message(id, true, "Ext" + std::to_string(id), 8);
        w.Signal("B", 20, false, true);
    }
    w.Message(0x1FFFFFFF, true, "Highest", 8);
    w.Signal("C", 33, true, true);
    w.Message(0x18FEF100, true, "Typical", 8);
    w.Signal("D", 16, true, false);
    return w.Finish(50);
}

inline Generated CanFd()
{
    DbcWriter w(71);
    for (int m = 0; m < 6; ++m) {
        w.Message(uint32_t(0x600 + m), m % 2 == 1, "Fd" + std::to_string(m), m < 3 ? 64 : 48);
        for (int s = 0; s < 12; ++s)
            w.Signal("S" + std::to_string(s), int(w.Random(1, 64)), w.Random(0, 1) == 1, w.Random(0, 1) == 1);
    }
    return w.Finish(40);
}

struct OracleCase {
    const char* name;
    std::function<Generated()> make;
};

inline void PrintTo(const OracleCase& c, std::ostream* os)
{
    *os << c.name;
}

inline const OracleCase kCases[] = {
    { "intel_every_length", [] { return EveryLength(true); } },
    { "motorola_every_length", [] { return EveryLength(false); } },
    { "mixed_orders_signed_scaled", MixedOrders },
    { "float_and_double", FloatsAndDoubles },
    { "simple_multiplexing", SimpleMultiplexing },
    { "value_texts_negative_raw", ValueTexts },
    { "extended_and_standard_ids", ExtendedIdentifiers },
    { "can_fd_64_bytes", CanFd },
};

inline double ParseNumber(const std::string& text)
{
    // Python writes "nan", "inf"; Decimal writes "NaN", "Infinity", "sNaN".
    if (text == "nan" || text == "NaN" || text == "sNaN" || text == "-nan")
        return std::nan("");
    return std::strtod(text.c_str(), nullptr);
}

// Same number, or both NaN; within relative 1e-9 of the largest term of raw * factor + offset, so
// a value near 0 that canmatrix computes exactly in decimals is not held against the double sum.
inline bool Agrees(double ours, double theirs, double scale)
{
    if (std::isnan(ours) || std::isnan(theirs))
        return std::isnan(ours) && std::isnan(theirs);
    if (std::isinf(ours) || std::isinf(theirs))
        return ours == theirs;
    return std::fabs(ours - theirs) <= 1e-9 * std::max({ std::fabs(ours), std::fabs(theirs), scale, 1e-300 });
}

// A database compared with canmatrix: the case is skipped when canmatrix is missing; otherwise its
// database is generated and read (db) and written where canmatrix reads it (path).
class CanmatrixCase : public ::testing::TestWithParam<OracleCase> {
protected:
    void SetUp() override
    {
        if (!CanmatrixAvailable())
            GTEST_SKIP() << "python3-canmatrix not found for /usr/bin/python3: install it (scripts/install-deps.sh)";
        g = GetParam().make();
        db = CleanDatabase(g.dbc);
        ASSERT_TRUE(db);
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("oracle.dbc"));
        ASSERT_TRUE(WriteFile(path, g.dbc));
    }

    Generated g;
    std::shared_ptr<const Database> db;
    QTemporaryDir dir;
    QString path;
};

} // namespace oracle
