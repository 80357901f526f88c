#include "trace/TraceViewSettings.h"

namespace {
const QString kBitRate = QStringLiteral("busBitRate");
const QString kView = QStringLiteral("view");
const QString kTimeColumn = QStringLiteral("timeColumn");
const QString kList = QStringLiteral("list");
const QString kById = QStringLiteral("byId");
const QString kSinceStart = QStringLiteral("sinceStart");
const QString kWallClock = QStringLiteral("wallClock");
} // namespace

TraceViewSettings TraceViewSettings::FromJson(const QJsonObject& window)
{
    TraceViewSettings s;
    const QJsonValue rate = window.value(kBitRate);
    if (rate.isDouble() && rate.toDouble() == double(rate.toInt()) && BusLoad::IsOfferedBitRate(rate.toInt()))
        s.busBitRate = rate.toInt();
    if (window.value(kView).toString() == kById)
        s.view = View::ById;
    if (window.value(kTimeColumn).toString() == kWallClock)
        s.timeColumn = TimeColumn::WallClock;
    return s;
}

void TraceViewSettings::WriteTo(QJsonObject& window) const
{
    window.insert(kBitRate, busBitRate);
    window.insert(kView, view == View::ById ? kById : kList);
    window.insert(kTimeColumn, timeColumn == TimeColumn::WallClock ? kWallClock : kSinceStart);
}
