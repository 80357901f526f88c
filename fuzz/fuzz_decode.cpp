// Arbitrary bytes through the receive path: the stream reassembly of TCP reads, then each whole
// record decoded and its cells formatted. The first byte sets how the input is cut into reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "channel/CanCodec.h"
#include "channel/FrameText.h"
#include "channel/RecordAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t step = size_t(data[0]) + 1;  // read length, 1 to 256 bytes
    ++data;
    --size;

    RecordAssembler assembler;
    size_t records = 0;
    auto onRecords = [&](const uint8_t* bytes, size_t length) {
        if (length == 0 || length % kRecordSize != 0)
            std::abort();
        for (size_t off = 0; off < length; off += kRecordSize) {
            const CanFrame frame = DecodeRecord(bytes + off);
            if (frame.nLen > 8 || frame.bSend != 0)
                std::abort();
            char text[kLogLineTextMax];
            for (int column = 0; column < kColumnCount; ++column) {
                for (bool hex : {false, true}) {
                    if (FormatCellUtf8(frame, hex, column, text) > kCellTextMax)
                        std::abort();
                }
            }
            if (FormatLogLineUtf8(frame, (bytes[off] & 0x20) != 0, text) > kLogLineTextMax)
                std::abort();
            ++records;
        }
    };
    for (size_t off = 0; off < size; off += step) {
        const size_t n = size - off < step ? size - off : step;
        assembler.Feed(data + off, n, onRecords);
    }
    if (records != size / kRecordSize || assembler.Pending() != size % kRecordSize)
        std::abort();
    return 0;
}
