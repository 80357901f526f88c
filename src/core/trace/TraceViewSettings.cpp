/*
 * Converts a window's view settings to and from JSON. Reading starts from the defaults and
 * overwrites a field only when it recognises the stored value; writing puts out all three keys,
 * defaults included, using the same key and value names.
 */
#include "trace/TraceViewSettings.h"

namespace {
const QString kBitRate = QStringLiteral("busBitRate");
const QString kView = QStringLiteral("view");
const QString kTimeColumn = QStringLiteral("timeColumn");
const QString kList = QStringLiteral("list");
const QString kById = QStringLiteral("byId");
const QString kSignals = QStringLiteral("signals");
const QString kSinceStart = QStringLiteral("sinceStart");
const QString kWallClock = QStringLiteral("wallClock");
} // namespace

TraceViewSettings TraceViewSettings::FromJson(const QJsonObject& window)
{
    TraceViewSettings s;
    const QJsonValue rate = window.value(kBitRate);
    // toInt() gives 0 for a number that is not a whole int, so the comparison turns down 500000.5
    // before the rate is checked against the offered ones.
    if (rate.isDouble() && rate.toDouble() == double(rate.toInt()) && BusLoad::IsOfferedBitRate(rate.toInt()))
        s.busBitRate = rate.toInt();
    const QString view = window.value(kView).toString();
    if (view == kById)
        s.view = View::ById;
    else if (view == kSignals)
        s.view = View::Signals;
    if (window.value(kTimeColumn).toString() == kWallClock)
        s.timeColumn = TimeColumn::WallClock;
    return s;
}

void TraceViewSettings::WriteTo(QJsonObject& window) const
{
    window.insert(kBitRate, busBitRate);
    window.insert(kView, view == View::ById ? kById : view == View::Signals ? kSignals : kList);
    window.insert(kTimeColumn, timeColumn == TimeColumn::WallClock ? kWallClock : kSinceStart);
}
