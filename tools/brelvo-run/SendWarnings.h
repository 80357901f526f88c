#pragma once
// Before a headless run sends a window's configured frame (periodic sending: --auto-send, or a
// plan's start step with "auto_send"), it says what the window's send preview says in amber: an
// identifier of odd length that is padded, a standard identifier above 7FF, data that is cut, and
// so on. Nobody watches the window, so a surprising identifier is announced before it goes out.
#include <QStringList>

#include "run/HeadlessProject.h"
#include "verify/TestPlan.h"

// One line per window that will send its frame and whose preview warns: "<window>: <preview>".
// plan: null without one; autoSend: --auto-send (without a plan).
QStringList SendWarnings(HeadlessProject& project, const TestPlan* plan, bool autoSend);

// One line per send-list row by value whose message none of its window's databases has: the row
// sends the data it last encoded, which nobody sees change with the values.
QStringList ByValueRowNotes(HeadlessProject& project);
