/*
 * Turns typed text into wire records and back. CommitSendFieldsTo parses the identifier and data
 * texts into the send fields, and EncodeSendFields splits those fields into records of at most 8
 * data bytes, so the commit has to come first for new text to be sent. With automatic increase the
 * encoder also writes the identifier back into the same fields, and the next send continues from
 * there. DecodeRecord and EncodeRecord convert single records and keep no state.
 */
#include "channel/CanCodec.h"

#include <algorithm>
#include <cstring>

namespace {

// Value of one hexadecimal character judged by the low 8 bits of its code unit; anything that is
// not a digit or A-F counts as 0. Only ASCII a-z are upper-cased, so every code unit stays one unit.
uint8_t NibbleOf(char16_t unit)
{
    if (unit >= u'a' && unit <= u'z')
        unit = static_cast<char16_t>(unit - (u'a' - u'A'));
    // The mask comes after the upper-casing, so U+0141 counts as A (low byte 41), while U+0161
    // (low byte 61) was not upper-cased and gives 0.
    const unsigned low = unit & 0xFFu;
    if (low >= '0' && low <= '9')
        return static_cast<uint8_t>(low - '0');
    if (low >= 'A' && low <= 'F')
        return static_cast<uint8_t>(low - 'A' + 10);
    return 0;
}

uint32_t IdentifierValue(const uint8_t id[4])
{
    return (uint32_t(id[0]) << 24) | (uint32_t(id[1]) << 16) | (uint32_t(id[2]) << 8) | uint32_t(id[3]);
}

void StoreIdentifier(uint32_t value, uint8_t id[4])
{
    id[0] = uint8_t(value >> 24);
    id[1] = uint8_t(value >> 16);
    id[2] = uint8_t(value >> 8);
    id[3] = uint8_t(value);
}

}  // namespace

std::vector<uint8_t> ParseHexText(const QString& text)
{
    std::u16string digits;
    digits.reserve(size_t(text.size()) + 1);
    for (QChar c : text) {
        if (c.unicode() != u' ')
            digits.push_back(c.unicode());
    }
    // The last digit becomes a high nibble: "123" gives 12 30, not 01 23.
    if (digits.size() % 2 != 0)
        digits.push_back(u'0');

    std::vector<uint8_t> bytes(digits.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t((NibbleOf(digits[2 * i]) << 4) | NibbleOf(digits[2 * i + 1]));
    return bytes;
}

void CommitSendFieldsTo(FrameCtrlData& fields, const QString& idText, const QString& dataText, bool hexSend)
{
    fields.strFrameId = idText.toStdString();
    const std::vector<uint8_t> id = ParseHexText(idText);
    const size_t idLen = std::min<size_t>(id.size(), sizeof fields.byFrameId);
    // Bytes past idLen keep what an earlier, longer identifier left there; nFrameIdLen tells how
    // many count.
    std::copy_n(id.begin(), idLen, fields.byFrameId);
    fields.nFrameIdLen = uint8_t(idLen);

    fields.strFrameData = dataText.toStdString();
    constexpr size_t kMaxData = sizeof fields.byFrameData;
    if (hexSend) {
        const std::vector<uint8_t> data = ParseHexText(dataText);
        const size_t n = std::min(data.size(), kMaxData);
        std::copy_n(data.begin(), n, fields.byFrameData);
        fields.nFrameDataLen = uint16_t(n);
    } else {
        // Character mode: one byte per UTF-16 code unit, its low 8 bits.
        const size_t n = std::min(size_t(dataText.size()), kMaxData);
        for (size_t i = 0; i < n; ++i)
            fields.byFrameData[i] = uint8_t(dataText.at(qsizetype(i)).unicode() & 0xFFu);
        fields.nFrameDataLen = uint16_t(n);
    }
}

QString EncodeSendFields(FrameCtrlData& fields, bool idAutoInc, std::vector<uint8_t>& buffer,
                         const std::function<void(const CanFrame&)>& onFrame)
{
    // Fewer than four identifier bytes are right-aligned: 12 34 gives 00 00 12 34.
    uint8_t id[4] = {};
    const size_t idLen = std::min<size_t>(fields.nFrameIdLen, 4);
    std::memcpy(id + (4 - idLen), fields.byFrameId, idLen);

    const uint8_t flags = uint8_t((fields.FrameType ? 0x80 : 0) | (fields.FrameGeshi ? 0x40 : 0));
    const size_t dataLen = std::min<size_t>(fields.nFrameDataLen, sizeof fields.byFrameData);
    // Rounded up: 20 data bytes make 3 records of 8, 8 and 4. Without data there are no records,
    // so nothing is handed to onFrame and the identifier is not increased.
    const size_t records = (dataLen + 7) / 8;

    // The buffer holds every record of the send, so nothing is cut.
    buffer.assign(records * kRecordSize, 0);
    bool increased = false;
    for (size_t k = 0; k < records; ++k) {
        const size_t offset = 8 * k;
        const uint8_t len = uint8_t(std::min<size_t>(8, dataLen - offset));
        uint8_t* record = buffer.data() + k * kRecordSize;
        record[0] = uint8_t(flags | len);
        std::memcpy(record + 1, id, 4);
        // A short last record keeps the zeros from assign() behind its data.
        std::memcpy(record + 5, fields.byFrameData + offset, len);

        CanFrame frame;
        frame.bSend = 1;
        frame.bExtended = fields.FrameType;
        frame.bRemote = fields.FrameGeshi;
        std::memcpy(frame.byId, id, 4);
        frame.nLen = len;
        std::memcpy(frame.byData, record + 5, len);
        if (onFrame)
            onFrame(frame);

        // Increased only after the record and its frame are complete, so the fields end on the
        // next unused identifier: 12 34 with 20 data bytes sends 00001234 to 00001236 and returns
        // "00001237".
        if (idAutoInc) {
            StoreIdentifier(IdentifierValue(id) + 1u, id);  // wraps from FFFFFFFF to 0
            std::memcpy(fields.byFrameId, id, 4);
            fields.nFrameIdLen = 4;
            increased = true;
        }
    }
    if (!increased)
        return QString();
    return QString::asprintf("%08x", unsigned(IdentifierValue(id)));
}

CanFrame DecodeRecord(const uint8_t* record)
{
    CanFrame frame;
    frame.bSend = 0;
    frame.bExtended = (record[0] & 0x80) ? 1 : 0;
    frame.bRemote = (record[0] & 0x40) ? 1 : 0;
    // The limit also keeps the copy below inside byData; the frame's bytes past nLen stay 0
    // whatever the record carries there.
    frame.nLen = uint8_t(std::min(record[0] & 0x0F, 8));
    std::memcpy(frame.byId, record + 1, 4);
    std::memcpy(frame.byData, record + 5, frame.nLen);
    return frame;
}

void EncodeRecord(const CanFrame& frame, uint8_t* record)
{
    const uint8_t len = std::min<uint8_t>(frame.nLen, 8);
    record[0] = uint8_t((frame.bExtended ? 0x80 : 0) | (frame.bRemote ? 0x40 : 0) | len);
    std::memcpy(record + 1, frame.byId, 4);
    // Cleared first because byData may hold bytes beyond the frame's length, which must not reach
    // the record.
    std::memset(record + 5, 0, 8);
    std::memcpy(record + 5, frame.byData, len);
}
