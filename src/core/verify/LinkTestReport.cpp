/*
 * Turns link test snapshots into a JSON object or CSV rows and writes finished bytes to disk. A
 * single test goes through LinkTestToJson, and a rate search calls the same function for its steps
 * and adds its own settings and outcome around them. AddOrigin can then put the program version,
 * the times and the connection details into such an object, from values DescribeWindow copied out
 * of a connection. JSON and CSV take their verdict word from one helper, so they agree on it. No
 * state is kept between calls.
 */
#include "verify/LinkTestReport.h"

#include <QJsonArray>
#include <QSaveFile>

#include "channel/CConnection.h"

#ifndef BRELVO_VERSION
#error "BRELVO_VERSION is set by the build"
#endif

namespace {

// A mode outside the three known ones is written as its number, so the report still shows what was
// set.
QString LinkModeName(uint8_t mode)
{
    switch (mode) {
    case kTcpServer:
        return QStringLiteral("TcpServer");
    case kTcpClient:
        return QStringLiteral("TcpClient");
    case kUdp:
        return QStringLiteral("UDP");
    default:
        return QString::number(mode);
    }
}

// Both ports are kept because they can differ: local_port is the setting, where 0 lets the system
// choose, and bound_port is what the link got.
QJsonObject WindowToJson(const LinkTestWindowInfo& w)
{
    QJsonObject o;
    o[QStringLiteral("name")] = w.name;
    o[QStringLiteral("link_mode")] = w.linkMode;
    o[QStringLiteral("local_port")] = w.localPort;
    o[QStringLiteral("bound_port")] = w.boundPort;
    o[QStringLiteral("remote_ip")] = w.remoteIp;
    o[QStringLiteral("remote_port")] = w.remotePort;
    o[QStringLiteral("can_bit_rate")] = w.canBitRate;
    return o;
}

// Local time with its offset, so the moment is the same wherever the file is read.
QString TimeText(const QDateTime& t)
{
    // Qt writes no offset for a plain local time, so the value is first converted to a fixed
    // offset. At two hours ahead of UTC the text then ends in +02:00.
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonObject ParamsToJson(const LinkTestParams& p)
{
    QJsonObject o;
    o[QStringLiteral("mode")] = QLatin1String(ModeName(p.mode));
    o[QStringLiteral("rate")] = p.rate;
    o[QStringLiteral("count")] = double(p.count);
    o[QStringLiteral("duration_ms")] = p.durationMs;
    // Hexadecimal text without a prefix, so 0x100 becomes "100"; a reader must not take it for a
    // decimal number.
    o[QStringLiteral("identifier")] = QString::number(p.identifier, 16).toUpper();
    o[QStringLiteral("extended")] = p.extended;
    o[QStringLiteral("length")] = p.dataLength;
    // A negative limit means none was set. Its key is then left out, while a limit of 0 is
    // written, since it is a real limit.
    if (p.limits.maxLossPercent >= 0)
        o[QStringLiteral("max_loss_percent")] = p.limits.maxLossPercent;
    if (p.limits.maxLatencyP99Ms >= 0)
        o[QStringLiteral("max_latency_p99_ms")] = p.limits.maxLatencyP99Ms;
    return o;
}

// A test that ended early gives "fail" even when its failures list is empty, because Passed() also
// requires that it ran to its end.
QString Verdict(const LinkTestSnapshot& s)
{
    if (!s.finished)
        return QStringLiteral("running");
    return s.Passed() ? QStringLiteral("pass") : QStringLiteral("fail");
}

} // namespace

// Copies the values, so the result no longer follows the connection. Call it while the link is
// still in the state the report should show.
LinkTestWindowInfo DescribeWindow(const CConnection& connection)
{
    const CommuCtrlData& commu = connection.m_SaveData.m_CommuCtrlData;
    LinkTestWindowInfo w;
    w.name = QString::fromStdString(connection.Name());
    w.linkMode = LinkModeName(commu.NetWorkMode);
    w.localPort = commu.LocalPort;
    w.boundPort = connection.BoundPort();
    w.remoteIp = connection.RemoteIpText();
    w.remotePort = commu.RemotePort;
    w.canBitRate = connection.BusBitRate();
    return w;
}

// Changes the report in place. Without a receiving window its key is absent rather than null.
void AddOrigin(QJsonObject& report, const LinkTestOrigin& origin)
{
    report[QStringLiteral("brelvo_version")] = QStringLiteral(BRELVO_VERSION);
    report[QStringLiteral("started_at")] = TimeText(origin.started);
    report[QStringLiteral("finished_at")] = TimeText(origin.finished);
    report[QStringLiteral("window")] = WindowToJson(origin.window);
    if (origin.receivingWindow)
        report[QStringLiteral("receiving_window")] = WindowToJson(*origin.receivingWindow);
}

// Counters are cast to double, the number type of JSON in Qt, which is exact for whole numbers up
// to 2 to the power of 53. Can also be called on a running test, whose verdict is then "running".
QJsonObject LinkTestToJson(const LinkTestSnapshot& s)
{
    QJsonObject o;
    o[QStringLiteral("parameters")] = ParamsToJson(s.params);
    o[QStringLiteral("verdict")] = Verdict(s);
    o[QStringLiteral("failures")] = QJsonArray::fromStringList(s.failures);
    // The key holds the reason as text and exists only for a test that ended early, so its
    // presence is the sign.
    if (s.stoppedEarly)
        o[QStringLiteral("ended_early")] = s.endReason;
    o[QStringLiteral("elapsed_s")] = double(s.elapsedUs) / 1e6;
    o[QStringLiteral("sent")] = double(s.counts.sent);
    o[QStringLiteral("received")] = double(s.counts.received);
    o[QStringLiteral("lost")] = double(s.counts.lost);
    o[QStringLiteral("duplicated")] = double(s.counts.duplicated);
    o[QStringLiteral("out_of_order")] = double(s.counts.outOfOrder);
    o[QStringLiteral("corrupted")] = double(s.counts.corrupted);
    o[QStringLiteral("foreign")] = double(s.counts.foreign);
    o[QStringLiteral("loss_percent")] = s.LossPercent();
    o[QStringLiteral("sent_rate")] = s.SentRate();
    // The keys are written even when nothing was measured. Check samples first, since a figure of
    // 0 with 0 samples is not a latency.
    QJsonObject latency;
    latency[QStringLiteral("samples")] = double(s.latencySamples);
    latency[QStringLiteral("p50_us")] = double(s.latencyP50Us);
    latency[QStringLiteral("p99_us")] = double(s.latencyP99Us);
    latency[QStringLiteral("max_us")] = double(s.latencyMaxUs);
    QJsonArray bins;
    for (const LatencyHistogram::Bin& b : s.histogram)
        bins.append(QJsonArray { double(b.lowUs), double(b.highUs), double(b.count) });
    latency[QStringLiteral("histogram")] = bins; // [from µs, to µs, frames]
    o[QStringLiteral("latency")] = latency;
    // How late frames were written against the test's rate (no samples at "as fast as allowed").
    QJsonObject lateness;
    lateness[QStringLiteral("samples")] = double(s.sendLatenessSamples);
    lateness[QStringLiteral("p50_us")] = double(s.sendLatenessP50Us);
    lateness[QStringLiteral("p99_us")] = double(s.sendLatenessP99Us);
    lateness[QStringLiteral("max_us")] = double(s.sendLatenessMaxUs);
    o[QStringLiteral("send_lateness")] = lateness;
    QJsonArray rates;
    for (const LinkTestRatePoint& r : s.rates)
        rates.append(QJsonArray { r.second, double(r.sent), double(r.received) });
    o[QStringLiteral("rates")] = rates; // [second, sent, received]
    return o;
}

// Here ended_early is a boolean about the whole search, whereas inside a step it is the reason
// text of that test.
QJsonObject RateSearchToJson(const RateSearchResult& r, const RateSearchParams& p)
{
    QJsonObject o;
    o[QStringLiteral("start_rate")] = p.startRate;
    o[QStringLiteral("factor")] = p.factor;
    o[QStringLiteral("loss_threshold_percent")] = p.lossThresholdPercent;
    o[QStringLiteral("max_rate")] = p.maxRate;
    o[QStringLiteral("highest_lossless_rate")] = r.highestLosslessRate;
    o[QStringLiteral("ended_early")] = r.stoppedEarly;
    QJsonArray steps;
    for (const RateSearchStep& step : r.steps) {
        QJsonObject s = LinkTestToJson(step.result);
        // Can differ from the step's own verdict: with 0.5 % loss, a threshold of 0.1 % and no
        // loss limit, the verdict is "pass" but step_passed is false.
        s[QStringLiteral("step_passed")] = step.passed;
        if (!step.passed)
            s[QStringLiteral("step_reason")] = step.reason;
        steps.append(s);
    }
    o[QStringLiteral("steps")] = steps;
    return o;
}

QByteArray LinkTestsToCsv(const std::vector<LinkTestSnapshot>& results)
{
    // The names here and the arguments below are matched by position alone, so a new column needs
    // a name, a placeholder and an argument at the same place.
    QByteArray out
        = "mode,rate,identifier,extended,length,elapsed_s,sent,received,lost,duplicated,out_of_order,"
          "corrupted,foreign,loss_percent,latency_p50_us,latency_p99_us,latency_max_us,"
          "send_lateness_p50_us,send_lateness_p99_us,send_lateness_max_us,verdict\r\n";
    for (const LinkTestSnapshot& s : results) {
        const LinkTestParams& p = s.params;
        // Cells need no quoting: the texts are fixed words or hexadecimal digits, and arg() writes
        // numbers with a decimal point and no grouping in any locale. An elapsed time of 1234567
        // µs becomes 1.235.
        out += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16,%17,%18,%19,%20,%21\r\n")
                   .arg(QLatin1String(ModeName(p.mode)))
                   .arg(p.rate)
                   .arg(QString::number(p.identifier, 16).toUpper())
                   .arg(p.extended ? 1 : 0)
                   .arg(p.dataLength)
                   .arg(double(s.elapsedUs) / 1e6, 0, 'f', 3)
                   .arg(s.counts.sent)
                   .arg(s.counts.received)
                   .arg(s.counts.lost)
                   .arg(s.counts.duplicated)
                   .arg(s.counts.outOfOrder)
                   .arg(s.counts.corrupted)
                   .arg(s.counts.foreign)
                   .arg(s.LossPercent(), 0, 'g', 6)
                   .arg(s.latencyP50Us)
                   .arg(s.latencyP99Us)
                   .arg(s.latencyMaxUs)
                   .arg(s.sendLatenessP50Us)
                   .arg(s.sendLatenessP99Us)
                   .arg(s.sendLatenessMaxUs)
                   .arg(Verdict(s))
                   .toUtf8();
    }
    return out;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). A failure on the
// way leaves an existing report as it was.
bool WriteReportFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // The order matters: a short write must stop the chain before commit(), or a cut-off file
    // would replace the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
