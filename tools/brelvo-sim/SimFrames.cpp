#include "SimFrames.h"

#include <cstring>
#include <vector>

#include "channel/CanCodec.h"

FrameGenerator::FrameGenerator(const GeneratedFrameSpec& pattern) : m_dataLength(pattern.dataLength)
{
    // The codec lays out the record (flags, identifier, length); the data bytes are filled per frame.
    FrameCtrlData fields;
    fields.FrameType = pattern.extended ? 1 : 0;
    fields.FrameGeshi = pattern.remote ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        fields.byFrameId[i] = static_cast<uint8_t>(pattern.identifier >> (24 - 8 * i));
    fields.nFrameIdLen = 4;
    // The codec builds no record from no data, so an empty frame is laid out with one byte and
    // its length then set to 0.
    fields.nFrameDataLen = static_cast<uint16_t>(pattern.dataLength > 0 ? pattern.dataLength : 1);
    std::vector<uint8_t> buffer;
    EncodeSendFields(fields, false, buffer, [](const CanFrame&) {});
    if (buffer.size() >= static_cast<size_t>(kRecordSize))
        std::memcpy(m_template, buffer.data(), kRecordSize);
    m_template[0] = static_cast<uint8_t>((m_template[0] & 0xF0) | m_dataLength);
    std::memset(m_template + 5, 0, 8);
}

void FrameGenerator::Write(uint32_t sequence, uint8_t* out) const
{
    std::memcpy(out, m_template, kRecordSize);
    uint8_t* data = out + 5;
    for (int k = 0; k < m_dataLength; ++k)
        data[k] = k < 4 ? static_cast<uint8_t>(sequence >> (24 - 8 * k)) : static_cast<uint8_t>(sequence + k);
}

FrameCheck CheckGeneratedFrame(const CanFrame& frame)
{
    FrameCheck check;
    if (frame.nLen < 4)
        return check;
    check.hasSequence = true;
    check.sequence = (uint32_t(frame.byData[0]) << 24) | (uint32_t(frame.byData[1]) << 16)
                     | (uint32_t(frame.byData[2]) << 8) | uint32_t(frame.byData[3]);
    for (int k = 4; k < frame.nLen && k < 8; ++k) {
        if (frame.byData[k] != static_cast<uint8_t>(check.sequence + k))
            check.fillerIntact = false;
    }
    return check;
}
