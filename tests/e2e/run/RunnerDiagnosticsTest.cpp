// brelvo-run against a peer whose records break the framing: the JSON report carries each window's
// framing diagnostics with exactly the faults the peer sent, and the progress line names the fault
// counters that are not 0 (and nothing more on a clean link).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "RunnerFixture.h"

namespace {

constexpr int kFrames = 40;

struct FramingCase {
    const char* name;
    std::vector<const char*> frameArgs; // how the simulator makes its frames
    const char* fault; // the report key that counts them; null: a clean link
};

void PrintTo(const FramingCase& c, std::ostream* os)
{
    *os << c.name;
}

// The keys of the report's diagnostics, as the README lists them; every one but the first two
// counts a fault, except the last: reads the kernel gave no receive time for.
const char* const kCounterKeys[]
    = { "bytes", "reads", "partial_at_close", "partial_bytes_at_close", "datagrams_dropped", "reserved_bits",
          "length_above_8", "padding_not_zero", "standard_id_above_7ff", "extended_id_above_1fffffff",
          "reads_without_kernel_time" };

class RunnerFraming : public Runner, public ::testing::WithParamInterface<FramingCase> { };

TEST_P(RunnerFraming, ReportAndProgressLineCarryTheCounts)
{
    const FramingCase& c = GetParam();
    std::vector<const char*> args = { "--listen", "0", "--bind", "127.0.0.1", "--rate", "1000", "--count",
        "40", "--linger", "60000", "--stats", "0" };
    args.insert(args.end(), c.frameArgs.begin(), c.frameArgs.end());
    SimProcess sim(SimArgs(args));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port) << sim.Transcript();
    const QString json = dir.filePath(QStringLiteral("out.json"));
    Start({ MakeProject(*port), QStringLiteral("--json"), json });
    ASSERT_TRUE(process.waitForStarted(kSimWaitMs));

    // The first progress line after every frame arrived; then SIGTERM ends the run with its report.
    const QString received = QStringLiteral(" rx=%1 ").arg(kFrames);
    QString line;
    ASSERT_TRUE(WaitFor(
        [&] {
            out += QString::fromUtf8(process.readAllStandardOutput());
            for (const QString& l : out.split(QLatin1Char('\n'))) {
                if (l.contains(received))
                    line = l;
            }
            return !line.isEmpty();
        },
        kSimWaitMs))
        << Transcript();
    process.terminate();
    ASSERT_EQ(Finish(), 0) << Transcript();

    const QString tail = QStringLiteral("rx=%1 tx=0").arg(kFrames)
        + (c.fault ? QStringLiteral(" %1=%2").arg(QLatin1String(c.fault)).arg(kFrames) : QString());
    EXPECT_TRUE(line.endsWith(tail)) << line.toStdString();

    const QJsonArray windows = QJsonDocument::fromJson(ReadFile(json).toUtf8())
                                   .object()
                                   .value(QStringLiteral("windows"))
                                   .toArray();
    ASSERT_EQ(windows.size(), 1) << ReadFile(json).toStdString();
    const QJsonObject d = windows.at(0).toObject().value(QStringLiteral("diagnostics")).toObject();
    EXPECT_EQ(d.size(), qsizetype(std::size(kCounterKeys)) + 1) << "every counter and records_per_read";
    EXPECT_EQ(d.value(QStringLiteral("bytes")).toInteger(), kFrames * kRecordSize);
    const qint64 reads = d.value(QStringLiteral("reads")).toInteger();
    EXPECT_GE(reads, 1);
    for (size_t k = 2; k < std::size(kCounterKeys); ++k) {
        const char* key = kCounterKeys[k];
        SCOPED_TRACE(key);
        ASSERT_TRUE(d.value(QLatin1String(key)).isDouble());
        if (k == std::size(kCounterKeys) - 1) {
            // The kernel turns receive stamps on a moment after the runner's socket asks (later on a
            // loaded machine), so the first reads of a fresh process may come without one.
            EXPECT_LE(d.value(QLatin1String(key)).toInteger(), reads);
            continue;
        }
        EXPECT_EQ(
            d.value(QLatin1String(key)).toInteger(), c.fault && qstrcmp(key, c.fault) == 0 ? kFrames : 0);
    }
    // A TCP stream arrives in any number of reads; the table adds up to them.
    const QJsonArray perRead = d.value(QStringLiteral("records_per_read")).toArray();
    ASSERT_EQ(perRead.size(), 8);
    qint64 tableReads = 0;
    for (const QJsonValue& v : perRead)
        tableReads += v.toInteger();
    EXPECT_EQ(tableReads, reads);
}

const FramingCase kFramingCases[] = {
    { "StandardIdAbove7FF", { "--id", "800" }, "standard_id_above_7ff" },
    { "ExtendedIdAbove1FFFFFFF", { "--id", "3FFFFFFF", "--extended" }, "extended_id_above_1fffffff" },
    { "CleanLargestStandard", { "--id", "7FF" }, nullptr },
    { "CleanLargestExtended", { "--id", "1FFFFFFF", "--extended" }, nullptr },
};

INSTANTIATE_TEST_SUITE_P(Table, RunnerFraming, ::testing::ValuesIn(kFramingCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
