/*
 * Picks the writer that belongs to a capture format and hands the new object to the caller, who
 * owns it.
 */
#include "capture/CaptureWriter.h"

#include "capture/CandumpLog.h"
#include "capture/CsvTrace.h"
#include "capture/PcapSocketCan.h"
#include "capture/VectorAsc.h"

std::unique_ptr<CaptureWriter> MakeCaptureWriter(CaptureFormat format, std::string_view interfaceName)
{
    switch (format) {
    case CaptureFormat::CandumpLog:
        return MakeCandumpLogWriter(interfaceName);
    case CaptureFormat::VectorAsc:
        return MakeVectorAscWriter();
    case CaptureFormat::Pcap:
        return MakePcapWriter();
    case CaptureFormat::Csv:
        return MakeCsvWriter();
    case CaptureFormat::PythonCanCsv:
        return MakePythonCanCsvWriter();
    }
    // Reached only by a value that has no case above, so a new format needs its own case or its
    // callers get null.
    return nullptr;
}
