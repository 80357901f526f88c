/*
 * Renders framing counters in two forms from one table, kFramingCounters, whose entries pair a key
 * with a pointer to the member. The JSON holds every entry, zeros included; the text names only
 * faults that occurred.
 */
#include "WindowDiagnostics.h"

#include <QJsonArray>

QJsonObject FramingDiagnosticsJson(const FramingDiagnostics& d)
{
    QJsonObject o;
    // JSON numbers are doubles: exact up to 2^53, far beyond what a run counts.
    for (const FramingCounter& c : kFramingCounters)
        o[QLatin1String(c.key)] = double(d.*c.field);
    QJsonArray perRead;
    for (uint64_t reads : d.recordsPerRead)
        perRead.append(double(reads));
    o[QStringLiteral("records_per_read")] = perRead;
    return o;
}

QString FramingFaultsText(const FramingDiagnostics& d)
{
    QString text;
    for (const FramingCounter& c : kFramingCounters) {
        // Each entry brings its own leading space, so the result can be appended to a line and is
        // empty without faults.
        if (c.fault && d.*c.field != 0)
            text += QStringLiteral(" %1=%2").arg(QLatin1String(c.key)).arg(d.*c.field);
    }
    return text;
}
