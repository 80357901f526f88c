#pragma once
// A connection window on a UDP link to a peer on 127.0.0.1, with its own config folder (the capture
// bar keeps its settings per user) and a folder for capture files. Exchange() sends one frame with
// "手工发送" and has the peer send two back, so a capture sees both directions.
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

#include "../channel/ChannelTestSupport.h"
#include "../commands/TempConfig.h"
#include "WaitFor.h"
#include "app/MessageBox.h"
#include "capture/CaptureReader.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CaptureControls.h"

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

class CaptureWindowFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(dir.isValid());
        MessageBox::setTestMode(true);
        MessageBox::clearRecorded();
        dlg = std::make_unique<CBrelvoDlg>();
        SaveData& r = dlg->Record();
        r.m_CommuCtrlData.NetWorkMode = kUdp;
        r.m_CommuCtrlData.LocalPort = 0;
        const uint8_t ip[4] = { 127, 0, 0, 1 };
        std::copy(ip, ip + 4, r.m_CommuCtrlData.RemoteIp);
        r.m_CommuCtrlData.RemotePort = peer.Port();
        r.m_FrameCtrlData.strFrameId = "0123";
        r.m_FrameCtrlData.strFrameData = "11 22 33";
        r.m_FrameCtrlData.FramDataHex = 1;
        dlg->SetName("Bench_1.show");
        dlg->Initialise();
        dlg->resize(1000, 600);
        dlg->show();
        QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return dlg->SendButton()->isEnabled(); }));
    }

    void TearDown() override
    {
        dlg.reset();
        MessageBox::clearRecorded();
    }

    CaptureControls* Capture() const { return dlg->Capture(); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static qint64 NowUs() { return QDateTime::currentMSecsSinceEpoch() * 1000; }

    // One frame sent, two received: 123#112233 (sent), 18FF0102x#0102 and 7FFx remote (received).
    void Exchange()
    {
        const int sent = dlg->Connection().SendCount();
        const int received = dlg->Connection().RecvCount();
        QTest::mouseClick(dlg->SendButton(), Qt::LeftButton);
        peer.SendTo(dlg->Connection().BoundPort(),
            Record13(true, false, 0x18FF0102, { 1, 2 }) + Record13(false, true, 0x7FF, {}, 8));
        ASSERT_TRUE(WaitFor([&] {
            return dlg->Connection().SendCount() == sent + 1 && dlg->Connection().RecvCount() == received + 2;
        }));
    }

    // The frames Exchange() makes, as "S|R id len data" in the order they were counted.
    static QStringList ExchangeTexts() { return L({ "S 123 3 112233", "R 18FF0102x 2 0102", "R 7FF r8" }); }
    static QString Text(const CanFrame& f, bool withDirection)
    {
        QString t = withDirection ? QString::fromLatin1(f.bSend ? "S " : "R ") : QString();
        const uint32_t id = (uint32_t(f.byId[0]) << 24) | (uint32_t(f.byId[1]) << 16)
            | (uint32_t(f.byId[2]) << 8) | f.byId[3];
        t += QString::number(id, 16).toUpper() + (f.bExtended ? QStringLiteral("x") : QString());
        if (f.bRemote)
            return t + QStringLiteral(" r%1").arg(f.nLen);
        t += QStringLiteral(" %1 ").arg(f.nLen);
        for (int i = 0; i < f.nLen; ++i)
            t += QStringLiteral("%1").arg(f.byData[i], 2, 16, QLatin1Char('0')).toUpper();
        return t;
    }
    static QStringList Texts(const CaptureReadResult& r, bool withDirection)
    {
        QStringList texts;
        for (const CapturedFrame& c : r.frames)
            texts << Text(c.frame, withDirection);
        return texts;
    }
    static QStringList WithoutDirection(const QStringList& texts)
    {
        QStringList out;
        for (const QString& t : texts)
            out << t.mid(2);
        return out;
    }

    TempConfig config;
    QTemporaryDir dir;
    UdpPeer peer;
    std::unique_ptr<CBrelvoDlg> dlg;
};
