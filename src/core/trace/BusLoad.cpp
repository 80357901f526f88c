/*
 * Turns a count of bits into a load percentage and checks bit rates against the offered list.
 */
#include "trace/BusLoad.h"

#include <algorithm>

namespace BusLoad {

double Percent(uint64_t bits, int64_t elapsedUs, int bitRate)
{
    if (elapsedUs <= 0 || bitRate <= 0)
        return 0;
    // 1e8 is 1e6 µs per second times 100 percent: 250,000 bits in 1,000,000 µs at 500,000 bit/s
    // give 50.
    return double(bits) * 1e8 / (double(elapsedUs) * double(bitRate));
}

bool IsOfferedBitRate(int bitRate)
{
    return std::find(kBitRates.begin(), kBitRates.end(), bitRate) != kBitRates.end();
}

} // namespace BusLoad
