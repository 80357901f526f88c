#pragma once
// A window's decoded signals as reports write them: one object per signal seen, keys in English
// whatever the interface language, values as the signal view shows them.
//   {"message": "EngineData", "signal": "EngineSpeed", "value": 2500, "unit": "rpm",
//    "text": "…" (only when the value has one), "min": 800, "max": 3100, "count": 42,
//    "last_seconds": 4.2 (of the last frame, on the link's clock)}
#include <QJsonArray>
#include <QJsonObject>

#include "signals/SignalStore.h"

QJsonObject SignalEntryToJson(const SignalEntry& entry);
// In the order the signals were first seen.
QJsonArray SignalsToJson(const SignalStore& store);
