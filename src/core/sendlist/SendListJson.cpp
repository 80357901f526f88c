#include "sendlist/SendListJson.h"

#include <QJsonArray>

namespace {

int IntIn(const QJsonValue& v, int low, int high, int fallback)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (d < low || d > high || d != double(qint64(d)))
        return fallback;
    return int(d);
}

} // namespace

SendList SendListFromJson(const QJsonObject& window)
{
    SendList list;
    const QJsonObject o = window.value(QLatin1String(kSendListKey)).toObject();
    list.sequence = o.value(QLatin1String("mode")).toString() == QLatin1String("sequence");
    list.loops = IntIn(o.value(QLatin1String("loops")), 0, 1000000000, 1);
    for (const QJsonValue& v : o.value(QLatin1String("rows")).toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject r = v.toObject();
        SendListRow row;
        row.enabled = r.value(QLatin1String("enabled")).toBool(true);
        row.name = r.value(QLatin1String("name")).toString();
        row.extended = r.value(QLatin1String("extended")).toBool(false);
        row.remote = r.value(QLatin1String("remote")).toBool(false);
        row.idText = r.value(QLatin1String("id")).toString();
        row.dataText = r.value(QLatin1String("data")).toString();
        row.periodMs = IntIn(r.value(QLatin1String("periodMs")), 0, SendListRow::kPeriodMax, 0);
        row.count = IntIn(r.value(QLatin1String("count")), 0, 2147483647, 0);
        list.rows.push_back(row);
    }
    return list;
}

void SendListToJson(const SendList& list, QJsonObject& window)
{
    if (list.rows.empty() && !list.sequence && list.loops == 1) {
        window.remove(QLatin1String(kSendListKey));
        return;
    }
    QJsonArray rows;
    for (const SendListRow& r : list.rows) {
        rows.append(QJsonObject {{QStringLiteral("enabled"), r.enabled},
                                 {QStringLiteral("name"), r.name},
                                 {QStringLiteral("extended"), r.extended},
                                 {QStringLiteral("remote"), r.remote},
                                 {QStringLiteral("id"), r.idText},
                                 {QStringLiteral("data"), r.dataText},
                                 {QStringLiteral("periodMs"), r.periodMs},
                                 {QStringLiteral("count"), r.count}});
    }
    window.insert(QLatin1String(kSendListKey),
                  QJsonObject {{QStringLiteral("mode"), list.sequence ? QStringLiteral("sequence") : QStringLiteral("cyclic")},
                               {QStringLiteral("loops"), list.loops},
                               {QStringLiteral("rows"), rows}});
}
