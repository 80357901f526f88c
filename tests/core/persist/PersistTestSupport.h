#pragma once
// Helpers shared by the persistence tests: comparing records and handling small files.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <cstring>
#include <string>

#include "persist/SaveData.h"

// Every field that window files store.
inline void ExpectSameStoredFields(const SaveData& actual, const SaveData& expected)
{
    const FrameCtrlData& a = actual.m_FrameCtrlData;
    const FrameCtrlData& e = expected.m_FrameCtrlData;
    EXPECT_EQ(a.FrameType, e.FrameType);
    EXPECT_EQ(a.FrameGeshi, e.FrameGeshi);
    EXPECT_EQ(a.strFrameId, e.strFrameId);
    EXPECT_EQ(a.strFrameData, e.strFrameData);
    EXPECT_EQ(a.AutoSendTime, e.AutoSendTime);
    EXPECT_EQ(a.FramIdAutoInc, e.FramIdAutoInc);
    EXPECT_EQ(a.FramDataHex, e.FramDataHex);
    EXPECT_EQ(a.FramRecvSave, e.FramRecvSave);
    const CommuCtrlData& ac = actual.m_CommuCtrlData;
    const CommuCtrlData& ec = expected.m_CommuCtrlData;
    EXPECT_EQ(ac.CommuType, ec.CommuType);
    EXPECT_EQ(ac.AutoConnect, ec.AutoConnect);
    EXPECT_EQ(ac.NetWorkMode, ec.NetWorkMode);
    EXPECT_EQ(ac.LocalPort, ec.LocalPort);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ac.RemoteIp[k], ec.RemoteIp[k]) << "octet " << k;
    EXPECT_EQ(ac.RemotePort, ec.RemotePort);
    EXPECT_EQ(ac.LocalPortIncCheck, ec.LocalPortIncCheck);
    EXPECT_EQ(ac.LocalPortInc, ec.LocalPortInc);
    EXPECT_EQ(ac.RemoteAddrIncCheck, ec.RemoteAddrIncCheck);
    EXPECT_EQ(ac.RemotePortIncCheck, ec.RemotePortIncCheck);
    EXPECT_EQ(ac.RemotePortInc, ec.RemotePortInc);
}

// Stored fields and the working fields a load must never touch.
inline void ExpectSameRecord(const SaveData& actual, const SaveData& expected)
{
    ExpectSameStoredFields(actual, expected);
    const FrameCtrlData& a = actual.m_FrameCtrlData;
    const FrameCtrlData& e = expected.m_FrameCtrlData;
    EXPECT_EQ(std::memcmp(a.byFrameId, e.byFrameId, sizeof a.byFrameId), 0);
    EXPECT_EQ(a.nFrameIdLen, e.nFrameIdLen);
    EXPECT_EQ(std::memcmp(a.byFrameData, e.byFrameData, sizeof a.byFrameData), 0);
    EXPECT_EQ(a.nFrameDataLen, e.nFrameDataLen);
}

// A record with every field away from its built-in default, working fields included.
inline SaveData UnusualRecord()
{
    SaveData r;
    InitSaveData(r);
    FrameCtrlData& f = r.m_FrameCtrlData;
    f.FrameType = 1;
    f.FrameGeshi = 1;
    f.strFrameId = "18FF0102";
    f.strFrameData = "01 02 \"quoted\" \\ / \xe4\xb8\xad\xe6\x96\x87";
    f.byFrameId[0] = 0x18;
    f.nFrameIdLen = 1;
    f.byFrameData[1999] = 0xAB;
    f.nFrameDataLen = 2000;
    f.AutoSendTime = 4000000000u;
    f.FramIdAutoInc = 1;
    f.FramDataHex = 0;
    f.FramRecvSave = 1;
    CommuCtrlData& c = r.m_CommuCtrlData;
    c.CommuType = 3;
    c.AutoConnect = 1;
    c.NetWorkMode = 2;
    c.LocalPort = 65535;
    c.RemoteIp[0] = 192;
    c.RemoteIp[1] = 168;
    c.RemoteIp[2] = 1;
    c.RemoteIp[3] = 255;
    c.RemotePort = 4001;
    c.LocalPortIncCheck = 1;
    c.LocalPortInc = -2147483647 - 1;
    c.RemoteAddrIncCheck = 1;
    c.RemotePortIncCheck = 1;
    c.RemotePortInc = 2147483647;
    return r;
}

inline bool WriteBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

inline std::string ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}
