#pragma once
// One connection's status as the status pane shows it; copied whole with every report.
#include <QtGlobal>  // QT_TRANSLATE_NOOP: the state is translated where it is shown
#include <cstdint>
#include <string>

struct ConnectionStatus {
    const void* pOwner = nullptr;  // the reporting connection; the key of its status row
    std::string strName;           // window name, with ".show"
    int32_t nLocalPort = 0;
    std::string strRemoteIp;       // "%d.%d.%d.%d"
    int32_t nRemotePort = 0;
    int64_t nRecvCount = 0;        // 64 bits: at 20,000 frames/s 32 bits wrap within days
    int64_t nSendCount = 0;
    std::string strState = QT_TRANSLATE_NOOP("CConnection", "断开");
    int32_t nRecvRate = 0;         // frames received per second, over the last second
    int32_t nBusLoadPermille = 0;  // bus load over the last second, in tenths of a percent
};
