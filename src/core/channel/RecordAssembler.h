#pragma once
// TCP is a byte stream: a read may end anywhere inside a 13-byte record. The assembler keeps the
// bytes of an incomplete record until the rest arrives and hands on runs of whole records only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "channel/CanFrame.h"

class RecordAssembler {
public:
    // Calls onRecords(const uint8_t* bytes, size_t length) with runs of whole records, in stream
    // order; length is always a nonzero multiple of 13.
    template <typename OnRecords>
    void Feed(const uint8_t* data, size_t length, OnRecords&& onRecords)
    {
        if (length == 0)
            return;
        if (m_pending > 0) {
            const size_t take = std::min(length, size_t(kRecordSize) - m_pending);
            std::memcpy(m_partial + m_pending, data, take);
            m_pending += take;
            data += take;
            length -= take;
            if (m_pending < size_t(kRecordSize))
                return;
            m_pending = 0;
            onRecords(static_cast<const uint8_t*>(m_partial), size_t(kRecordSize));
        }
        const size_t whole = length - length % kRecordSize;
        if (whole > 0)
            onRecords(data, whole);
        m_pending = length - whole;
        std::memcpy(m_partial, data + whole, m_pending);
    }

    size_t Pending() const { return m_pending; }  // bytes of an incomplete record held back
    void Reset() { m_pending = 0; }               // the connection closed: the remainder is dropped

private:
    uint8_t m_partial[kRecordSize] = {};
    size_t m_pending = 0;
};
