#include "RecordFaults.h"

#include <algorithm>

#include "channel/CanFrame.h"

RecordFaults::RecordFaults(const SimOptions& options)
    : m_options(options)
{
    // A tenth of a second's worth may come at once, so a sender's uneven pacing below the cap
    // loses nothing.
    m_burst = std::max(1.0, options.capRate * 0.1);
    m_tokens = m_burst;
}

void RecordFaults::Process(const uint8_t* records, size_t length, int64_t nowUs, QByteArray& out)
{
    if (m_options.capRate > 0) {
        if (m_lastUs >= 0)
            m_tokens = std::min(m_burst, m_tokens + m_options.capRate * double(nowUs - m_lastUs) / 1e6);
        m_lastUs = nowUs;
    }
    for (size_t offset = 0; offset < length; offset += kRecordSize) {
        const uint8_t* in = records + offset;
        if (m_options.capRate > 0) {
            if (m_tokens < 1)
                continue; // beyond the cap: gone, and not counted as a record of the link
            m_tokens -= 1;
        }
        const uint64_t k = ++m_count;
        if (m_options.dropEvery && k % m_options.dropEvery == 0)
            continue;
        uint8_t record[kRecordSize];
        std::copy(in, in + kRecordSize, record);
        if (m_options.corruptEvery && k % m_options.corruptEvery == 0) {
            const int length = record[0] & 0x0F;
            record[length > 0 ? 4 + std::min(length, 8) : 4] ^= 0x01;
        }
        if (m_options.swapEvery && k % m_options.swapEvery == 0 && m_held.isEmpty()) {
            m_held = QByteArray(reinterpret_cast<const char*>(record), kRecordSize);
            m_heldSinceUs = nowUs;
            continue;
        }
        Emit(record, out);
        if (m_options.duplicateEvery && k % m_options.duplicateEvery == 0)
            Emit(record, out);
    }
}

void RecordFaults::Emit(const uint8_t* record, QByteArray& out)
{
    out.append(reinterpret_cast<const char*>(record), kRecordSize);
    // The held record follows the one after it.
    if (!m_held.isEmpty()) {
        out.append(m_held);
        m_held.clear();
    }
}

void RecordFaults::ReleaseHeld(QByteArray& out)
{
    out.append(m_held);
    m_held.clear();
}
