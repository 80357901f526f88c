#pragma once
// Faults injected into the records one link echoes or forwards, so a tester can be tested: every
// Nth record dropped, duplicated, swapped with the next or damaged, and a cap on the rate, like a
// converter whose CAN side is slower than its network side. Records are counted per link from 1.
#include <QByteArray>
#include <cstdint>

#include "SimOptions.h"

class RecordFaults {
public:
    explicit RecordFaults(const SimOptions& options);

    // Appends to `out` what is sent on for the run of whole records (nowUs: a monotonic time, for
    // the rate cap). A record held back for a swap goes out after the next record.
    void Process(const uint8_t* records, size_t length, int64_t nowUs, QByteArray& out);
    // The record held back for a swap, when no record followed it in time.
    bool HasHeld() const { return !m_held.isEmpty(); }
    int64_t HeldSinceUs() const { return m_heldSinceUs; }
    void ReleaseHeld(QByteArray& out);

private:
    void Emit(const uint8_t* record, QByteArray& out);

    SimOptions m_options;
    uint64_t m_count = 0;
    QByteArray m_held;
    int64_t m_heldSinceUs = 0;
    double m_tokens = 0;
    double m_burst = 0;
    int64_t m_lastUs = -1;
};
