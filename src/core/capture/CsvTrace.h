#pragma once
// Two CSV layouts, each with a header line and one frame per line:
// - Brelvo's, for people, spreadsheets and scripts:
//     time,direction,type,format,id,length,data
//     1700000000.123456,Rx,data,extended,0x18FF0102,8,11 22 33 44 55 66 77 88
//   (the "0x" keeps a spreadsheet from reading an identifier such as 1E5 as a number);
// - python-can's (can.CSVWriter / can.LogReader), which has no direction and carries the data in
//   base64:
//     timestamp,arbitration_id,extended,remote,error,dlc,data
//     1700000000.123456,0x18ff0102,1,0,0,8,ESIzRFVmd4g=
// The reader tells the two apart by the header line. Both hold any 32-bit identifier as it was on
// the link: a standard frame's identifier above 7FF is written and read as it is, never cut.
#include <memory>
#include <string_view>

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

std::unique_ptr<CaptureWriter> MakeCsvWriter();
std::unique_ptr<CaptureWriter> MakePythonCanCsvWriter();
void ReadCsv(std::string_view text, CaptureCollector& out);
