/*
 * Resets a parameter record to its defaults and limits the send period to the signed range.
 */
#include "persist/SaveData.h"

#include <algorithm>
#include <limits>

void InitSaveData(SaveData& record)
{
    record = SaveData{};
}

int32_t SendPeriodOf(const FrameCtrlData& frame)
{
    constexpr uint32_t kLongest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::min(frame.AutoSendTime, kLongest));
}
