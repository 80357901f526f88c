/*
 * Turns frame numbers into due times, rounded up: at 3 frames/s frame 1 is due 333334 us after
 * startUs.
 */
#include "verify/SendSchedule.h"

#include <algorithm>
#include <cmath>

int64_t SendSchedule::DueUs(uint64_t k) const
{
    if (!HasSchedule())
        return startUs;
    return startUs + static_cast<int64_t>(std::ceil(double(k) * 1e6 / rate));
}

int64_t SendSchedule::LatenessUs(uint64_t k, int64_t writeUs) const
{
    return std::max<int64_t>(0, writeUs - DueUs(k));
}
