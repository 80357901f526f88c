#pragma once
// Which characters a hexadecimal text may hold as the user enters it: 0-9, a-f, A-F, backspace,
// full stop and space (a full stop later reads as a zero digit, a space separates bytes). The
// window's edits filter typed keys with it; the send list judges its cells with it.
#include <QChar>
#include <QString>

bool IsHexEditCharacter(QChar c);

// The first character of text that a hexadecimal edit would not take from the keyboard
// (backspace is not text, so it does not count), or a null QChar when there is none.
QChar FirstNonHexEditCharacter(const QString& text);
