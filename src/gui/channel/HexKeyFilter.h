#pragma once
// The typed-character rule shared by the hexadecimal edits. Only what the user types is judged;
// text set by the program or pasted is never filtered.
#include <QChar>

class QKeyEvent;

namespace HexKeyFilter {

// Characters a hexadecimal edit accepts from the keyboard: 0-9, a-f, A-F, backspace, full stop and
// space (a full stop later reads as a zero digit and a space separates bytes).
bool IsAccepted(QChar c);

// Whether a key press must be swallowed by an edit whose filter is on. Keys that type nothing
// (arrows, Home, Delete, ...) always pass, and so does Ctrl+A (select all). Control characters are
// swallowed, including Enter, Tab and the clipboard shortcuts Ctrl+C/V/X; a single-line edit lets
// Enter through (passEnter) so that it still presses the window's send button without typing
// anything.
bool Rejects(const QKeyEvent* event, bool passEnter);

} // namespace HexKeyFilter
