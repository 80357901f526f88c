#pragma once
// A frame list's filter as its project's sidecar keeps it, in the window's object:
//   "filter": { "direction": "any" | "send" | "receive",        (default "any")
//               "frameType": "any" | "standard" | "extended",   (default "any")
//               "identifiers": "<text as typed>",               (default "")
//               "data": "<text as typed>",                      (default "")
//               "messages": "<text as typed>" }                 (default "")
// The texts are kept as the user typed them, so a text that cannot be read comes back as it was
// (shown in red, filtering nothing). A missing "filter", or one with a key of the wrong kind or a
// value not listed, means no filter at all: a half-read filter would hide rows nobody asked to hide.
#include <QJsonObject>

#include "trace/FrameFilter.h"

FilterTexts FilterTextsFromJson(const QJsonObject& window);
// Writes the "filter" key into a window's object; its other keys stay.
void WriteFilterTexts(const FilterTexts& texts, QJsonObject& window);
