#pragma once
// A window's send list in its object of the project's sidecar document (docs/sidecar.md):
//   "sendList": { "mode": "cyclic" | "sequence", "loops": 1,
//                 "rows": [ { "enabled": true, "name": "", "extended": false, "remote": false,
//                             "id": "123", "data": "01 02", "length": 0, "periodMs": 10,
//                             "count": 0 } ] }
// A row by value adds "message", "signals" (name → physical value) and, when it has them,
// "counter", "checksum" and "checksumType" ("crc8SaeJ1850" or "xor"); "id" and "data" keep the
// frame it last encoded.
// Missing or unusable values mean defaults; a row's cells are kept as they were typed, even bad
// ones (the list shows them in red): a period or count that is not a whole number in its range is
// written as its text.
#include <QJsonObject>

#include "sendlist/SendListRow.h"

inline constexpr const char* kSendListKey = "sendList";

SendList SendListFromJson(const QJsonObject& window);
// Writes the list under kSendListKey; an empty list in cyclic mode removes the key.
void SendListToJson(const SendList& list, QJsonObject& window);
