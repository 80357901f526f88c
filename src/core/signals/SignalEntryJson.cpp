/*
 * Converts decoded signal entries to JSON: SignalsToJson walks the store and builds one object per
 * entry, in the store's order.
 */
#include "signals/SignalEntryJson.h"

QJsonObject SignalEntryToJson(const SignalEntry& entry)
{
    QJsonObject o;
    o[QStringLiteral("message")] = QString::fromStdString(entry.message->name);
    o[QStringLiteral("signal")] = QString::fromStdString(entry.signal->name);
    o[QStringLiteral("value")] = entry.physical;
    o[QStringLiteral("unit")] = QString::fromStdString(entry.signal->unit);
    // The key is left out when the value has no text, so readers must test for it.
    if (entry.text)
        o[QStringLiteral("text")] = QString::fromStdString(*entry.text);
    o[QStringLiteral("min")] = entry.minimum;
    o[QStringLiteral("max")] = entry.maximum;
    // A JSON number holds whole numbers up to 2^53 exactly, far beyond any frame count.
    o[QStringLiteral("count")] = double(entry.count);
    // Microseconds to seconds: 1500000 becomes 1.5.
    o[QStringLiteral("last_seconds")] = double(entry.timeUs) / 1e6;
    return o;
}

QJsonArray SignalsToJson(const SignalStore& store)
{
    QJsonArray signalList;
    for (const SignalEntry& entry : store.Entries())
        signalList.append(SignalEntryToJson(entry));
    return signalList;
}
