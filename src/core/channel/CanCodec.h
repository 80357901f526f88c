#pragma once
// Conversions between the user's texts, the send fields of a parameter record, and 13-byte records.
//
// Record layout: byte 0 = bit 7 extended, bit 6 remote, bits 3-0 data length; bytes 1-4 identifier,
// most significant first; bytes 5-12 data, unused bytes 0.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "channel/CanFrame.h"
#include "persist/SaveData.h"

// Hexadecimal text to bytes: spaces removed, an odd length padded with '0', each character judged
// by the low 8 bits of its UTF-16 code unit (not a hex digit: 0). Never fails.
std::vector<uint8_t> ParseHexText(const QString& text);

// The identifier and data texts into the send fields (strFrameId, byFrameId, nFrameIdLen,
// strFrameData, byFrameData, nFrameDataLen). hexSend: data text is hexadecimal, else each UTF-16
// code unit gives its low 8 bits.
void CommitSendFieldsTo(FrameCtrlData& fields, const QString& idText, const QString& dataText, bool hexSend);

// Encodes the send fields into records appended to `buffer` (cleared first), one CanFrame per
// record handed to onFrame in order (nIndex left 0 for the caller to set). With idAutoInc the
// identifier is increased after each record and written back into byFrameId/nFrameIdLen; the
// function then returns its "%08x" text, otherwise a null QString.
QString EncodeSendFields(FrameCtrlData& fields, bool idAutoInc, std::vector<uint8_t>& buffer,
                         const std::function<void(const CanFrame&)>& onFrame);

// One 13-byte record into a received frame (bSend 0, nIndex 0). Length 9-15 is taken as 8.
CanFrame DecodeRecord(const uint8_t* record);

// A frame into its 13-byte record (a length above 8 is written as 8, unused data bytes 0).
void EncodeRecord(const CanFrame& frame, uint8_t* record);
