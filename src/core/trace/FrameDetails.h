#pragma once
// The details of one listed frame, for the pane below the list: its number and kind, the 13-byte
// record it travels in, the first byte's fields, the identifier in hexadecimal and decimal, and
// the data as bytes and as characters.
//
// The record is rebuilt from the stored frame: a received length field of 9 to 15 shows as 8,
// and data bytes past the length as 0, as the list stores them.
#include <QString>

#include "channel/CanFrame.h"

QString FrameDetailText(const CanFrame& frame);
