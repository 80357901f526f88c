#pragma once
// A connection window's time and statistics settings as its project's sidecar keeps them:
//   "busBitRate": 125000 | 250000 | 500000 | 800000 | 1000000   (default 500000)
//   "view": "list" | "byId" | "signals"                            (default "list")
//   "timeColumn": "sinceStart" | "wallClock"                       (default "sinceStart")
// A missing key or a value not listed means the default.
#include <QJsonObject>

#include "trace/BusLoad.h"

struct TraceViewSettings {
    enum class View { List, ById, Signals };
    enum class TimeColumn { SinceStart, WallClock };

    int busBitRate = BusLoad::kDefaultBitRate;
    View view = View::List;
    TimeColumn timeColumn = TimeColumn::SinceStart;

    static TraceViewSettings FromJson(const QJsonObject& window);
    // Writes these keys into a window's object; its other keys stay.
    void WriteTo(QJsonObject& window) const;

    bool operator==(const TraceViewSettings&) const = default;
};
