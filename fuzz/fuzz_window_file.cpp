// Arbitrary bytes as a window file. A refused document must leave the record as it was; an
// accepted one must survive a write and a read unchanged, whatever the record started from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "persist/WindowFile.h"

namespace {

SaveData Fresh()
{
    SaveData record;
    InitSaveData(record);
    return record;
}

// Every stored field away from its built-in value, so a key the writer forgot shows up.
SaveData Different()
{
    SaveData record = Fresh();
    record.m_FrameCtrlData.FrameType = 7;
    record.m_FrameCtrlData.strFrameId = "different";
    record.m_FrameCtrlData.strFrameData = "different";
    record.m_FrameCtrlData.AutoSendTime = 7;
    record.m_FrameCtrlData.FramIdAutoInc = 7;
    record.m_FrameCtrlData.FramDataHex = 7;
    record.m_FrameCtrlData.FramRecvSave = 7;
    record.m_FrameCtrlData.FrameGeshi = 7;
    CommuCtrlData& c = record.m_CommuCtrlData;
    c.CommuType = c.AutoConnect = c.NetWorkMode = 7;
    c.LocalPort = c.RemotePort = 7;
    c.RemoteIp[0] = c.RemoteIp[1] = c.RemoteIp[2] = c.RemoteIp[3] = 7;
    c.LocalPortIncCheck = c.RemoteAddrIncCheck = c.RemotePortIncCheck = 7;
    c.LocalPortInc = c.RemotePortInc = 7;
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const std::string freshText = SaveDataToText(Fresh());

    SaveData record = Fresh();
    if (!LoadSaveDataFromText(text, record)) {
        if (SaveDataToText(record) != freshText)
            std::abort();  // a refused document changed the record
        return 0;
    }
    const std::string stored = SaveDataToText(record);
    SaveData again = Different();
    if (!LoadSaveDataFromText(stored, again))
        std::abort();  // our own output was refused
    if (SaveDataToText(again) != stored)
        std::abort();  // a field did not survive the round trip
    return 0;
}
