#include <gtest/gtest.h>

#include "persist/SaveData.h"

TEST(SaveData, InitGivesBuiltInDefaults)
{
    SaveData r;
    r.m_FrameCtrlData.FrameType = 1;
    r.m_FrameCtrlData.strFrameId = "123";
    r.m_FrameCtrlData.byFrameData[5] = 9;
    r.m_FrameCtrlData.nFrameDataLen = 6;
    r.m_CommuCtrlData.RemotePort = 1;
    r.m_CommuCtrlData.RemoteIp[2] = 7;
    r.m_CommuCtrlData.LocalPortInc = -4;
    InitSaveData(r);

    const FrameCtrlData& f = r.m_FrameCtrlData;
    EXPECT_EQ(f.FrameType, 0);
    EXPECT_EQ(f.FrameGeshi, 0);
    EXPECT_TRUE(f.strFrameId.empty());
    EXPECT_TRUE(f.strFrameData.empty());
    EXPECT_EQ(f.AutoSendTime, 100u);
    EXPECT_EQ(f.FramIdAutoInc, 0);
    EXPECT_EQ(f.FramDataHex, 1);
    EXPECT_EQ(f.FramRecvSave, 0);
    EXPECT_EQ(f.nFrameDataLen, 0);
    EXPECT_EQ(f.byFrameData[5], 0);
    const CommuCtrlData& c = r.m_CommuCtrlData;
    EXPECT_EQ(c.CommuType, 0);
    EXPECT_EQ(c.AutoConnect, 0);
    EXPECT_EQ(c.NetWorkMode, 0);
    EXPECT_EQ(c.LocalPort, 0);
    EXPECT_EQ(c.RemoteIp[2], 0);
    EXPECT_EQ(c.RemotePort, 9000);
    EXPECT_EQ(c.LocalPortInc, 1);
    EXPECT_EQ(c.RemotePortInc, 1);
}

TEST(SaveData, CopyIsIndependent)
{
    SaveData a;
    InitSaveData(a);
    a.m_FrameCtrlData.strFrameData = "01 02";
    a.m_FrameCtrlData.byFrameData[0] = 1;
    SaveData b = a;
    b.m_FrameCtrlData.strFrameData += " 03";
    b.m_FrameCtrlData.byFrameData[0] = 2;
    EXPECT_EQ(a.m_FrameCtrlData.strFrameData, "01 02");
    EXPECT_EQ(a.m_FrameCtrlData.byFrameData[0], 1);
}
