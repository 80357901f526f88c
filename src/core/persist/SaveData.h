#pragma once
// The parameter record of one connection window: what frame it sends, how, and how it connects.
// Field names and widths are those stored in window files; see WindowFile.h for the file form.
#include <cstdint>
#include <string>

struct FrameCtrlData {
    uint8_t FrameType = 0;    // 0 standard ("标准帧"), 1 extended ("扩展帧")
    uint8_t FrameGeshi = 0;   // 0 data frame ("数据帧"), 1 remote frame ("远程帧")
    std::string strFrameId;   // identifier text as typed (UTF-8)
    uint8_t byFrameId[4] = {};  // working: identifier bytes from strFrameId
    uint8_t nFrameIdLen = 0;    // working: valid bytes in byFrameId
    std::string strFrameData;   // send data text as typed (UTF-8)
    uint8_t byFrameData[2000] = {};  // working: send data bytes from strFrameData
    uint16_t nFrameDataLen = 0;      // working: valid bytes in byFrameData
    uint32_t AutoSendTime = 100;     // period of automatic sending, ms
    uint8_t FramIdAutoInc = 0;
    uint8_t FramDataHex = 1;
    uint8_t FramRecvSave = 0;
};

struct CommuCtrlData {
    uint8_t CommuType = 0;
    uint8_t AutoConnect = 0;
    uint8_t NetWorkMode = 0;  // 0 TcpServer, 1 TcpClient, 2 UDP
    uint16_t LocalPort = 0;
    uint8_t RemoteIp[4] = {};  // element 0 is the first octet of the dotted form
    uint16_t RemotePort = 9000;
    uint8_t LocalPortIncCheck = 0;
    int32_t LocalPortInc = 1;
    uint8_t RemoteAddrIncCheck = 0;
    uint8_t RemotePortIncCheck = 0;
    int32_t RemotePortInc = 1;
};

struct SaveData {
    FrameCtrlData m_FrameCtrlData;
    CommuCtrlData m_CommuCtrlData;
};

enum NetWorkModes : uint8_t { kTcpServer = 0, kTcpClient = 1, kUdp = 2 };

// Gives every field its built-in default (strings empty, arrays zero).
void InitSaveData(SaveData& record);

// The period, in milliseconds, a window or dialog takes from AutoSendTime. Periods are signed
// 32-bit values there, so a stored value beyond 2147483647 (a hand-edited file; a negative text,
// which the unsigned field reads wrapped) saturates at 2147483647 instead of turning negative.
int32_t SendPeriodOf(const FrameCtrlData& frame);
