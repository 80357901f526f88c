#pragma once
// Vector ASC text, as CANoe/CANalyzer, can-utils (log2asc/asc2log) and python-can read and write it:
//   date Tue Nov 14 10:13:20.123 pm 2023
//   base hex  timestamps absolute
//   no internal events logged
//   // version 9.0.0
//   Begin Triggerblock Tue Nov 14 10:13:20.123 pm 2023
//      0.000000 1  18FF0102x       Rx   d 8 11 22 33 44 55 66 77 88
//      0.001250 1  123             Tx   r 8
//   End TriggerBlock
// The date is local time to the millisecond; each line's time is seconds since that date, so the
// writer takes the first frame's time, cut to the millisecond, as the date and every frame keeps
// its microseconds. Every frame is written on channel 1 (a capture is one link).
#include <memory>
#include <string_view>

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

std::unique_ptr<CaptureWriter> MakeVectorAscWriter();
void ReadVectorAsc(std::string_view text, CaptureCollector& out);
