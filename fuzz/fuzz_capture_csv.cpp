// Arbitrary bytes through the Csv reader, then what it read through the writer and the reader
// again (see CaptureFuzz.h).
#include "CaptureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return capture_fuzz::FuzzReader(CaptureFormat::Csv, data, size);
}
