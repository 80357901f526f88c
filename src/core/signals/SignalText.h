#pragma once
// How decoded values and message names are written for people. The frame list, the frame details,
// the signal view and the signal CSV all use these, so a value reads the same everywhere. The
// texts never depend on the interface language (they also go into files).
#include <cstdint>
#include <string>

#include "signals/Database.h"

// A physical value with up to 15 significant digits, so the rounding of the scaling
// (0.1 * 3 = 0.30000000000000004) does not show: "0.3", "1234.5", "-40", "1e+20". A float
// signal's value has 7 (what a single holds). Never "-0".
std::string PhysicalValueText(const SignalDef& signal, double physical);
// The raw value as the signal's bits mean it: signed or unsigned decimal, or the float or double.
std::string RawValueText(const SignalDef& signal, uint64_t raw);
// The message's name; a J1939 message matches frames from every sender, so its source address
// follows: "EEC1 (SA 0x00)".
std::string MessageNameText(const MessageDef& message, uint32_t identifier);
