#pragma once
// A connection window with a signal database in a temporary project folder, fed with records as
// one read each (no link needed: the connection decodes what it is given).
//
// The database, and what its test frames decode to (worked out by hand):
//   EngineData 0x100: EngineSpeed Motorola bytes 0-1 * 0.25 rpm [0, 8000], CoolantTemp byte 2 - 40
//                     degrees [-40, 150], Gear byte 3 bits 0-2 with texts
//   BatteryCells 0x300: CellGroup (bits 0-1) selects Cell1Voltage (0) or Cell2Voltage (1), bytes 1-2
//                       * 0.001 V
//   EEC1: J1939 PGN 0xF004 (any source address), EngineSpeed bytes 3-4 * 0.125 rpm
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "../channel/ChannelTestSupport.h"
#include "channel/CBrelvoDlg.h"
#include "channel/FrameListModel.h"
#include "signals/WindowDatabases.h"

inline const char* const kTestDbc = R"(VERSION ""

BU_: ECM

BO_ 256 EngineData: 8 ECM
 SG_ EngineSpeed : 7|16@0+ (0.25,0) [0|8000] "rpm" Vector__XXX
 SG_ CoolantTemp : 16|8@1+ (1,-40) [-40|150] "°C" Vector__XXX
 SG_ Gear : 24|3@1+ (1,0) [0|7] "" Vector__XXX

BO_ 768 BatteryCells: 8 ECM
 SG_ CellGroup M : 0|2@1+ (1,0) [0|3] "" Vector__XXX
 SG_ Cell1Voltage m0 : 8|16@1+ (0.001,0) [0|5] "V" Vector__XXX
 SG_ Cell2Voltage m1 : 8|16@1+ (0.001,0) [0|5] "V" Vector__XXX

BO_ 2364539904 EEC1: 8 ECM
 SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Vector__XXX

BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BA_DEF_DEF_ "VFrameFormat" "StandardCAN";
BA_ "VFrameFormat" BO_ 2364539904 3;
VAL_ 256 Gear 0 "P" 1 "R" 2 "N" 3 "D, sport" ;
)";

// EngineSpeed 0x1F40 = 8000 -> 2000 rpm, CoolantTemp 0xC8 = 200 -> 160 (above 150), Gear 3
inline QByteArray EngineFast()
{
    return Record13(false, false, 0x100, { 0x1F, 0x40, 0xC8, 0x03 });
}
// EngineSpeed 0x0FA0 = 4000 -> 1000 rpm, CoolantTemp 0x32 = 50 -> 10, Gear 1 "R"
inline QByteArray EngineSlow()
{
    return Record13(false, false, 0x100, { 0x0F, 0xA0, 0x32, 0x01 });
}
// CellGroup 1: Cell2Voltage 0x0CE4 = 3300 -> 3.3 V (Cell1Voltage is not in this frame)
inline QByteArray CellsGroup1()
{
    return Record13(false, false, 0x300, { 0x01, 0xE4, 0x0C });
}
// Priority 6, source address 0x3A; EngineSpeed 0x3E80 = 16000 -> 2000 rpm
inline QByteArray Eec1FromSa3A()
{
    return Record13(true, false, 0x18F0043A, { 0, 0, 0, 0x80, 0x3E });
}
inline QByteArray Unknown()
{
    return Record13(false, false, 0x123, { 1, 2 });
}

class SignalWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        project = dir.filePath(QStringLiteral("demo.bp"));
        dbc = dir.filePath(QStringLiteral("dbc/test.dbc"));
        QDir().mkpath(dir.filePath(QStringLiteral("dbc")));
        WriteFile(dbc, kTestDbc);
        dlg = std::make_unique<CBrelvoDlg>();
        dlg->SetName("demo_1.show");
        dlg->SetProjectPathProvider([this] { return project; });
        dlg->Initialise();
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    void LoadDatabase() { dlg->Databases().SetChoices({ { dbc, DbcEncoding::kAuto } }); }

    void Receive(const QByteArray& records, int64_t timeUs = 1000)
    {
        dlg->Connection().DecodeReceived(
            reinterpret_cast<const uint8_t*>(records.constData()), int(records.size()), timeUs);
        dlg->FrameModel()->Flush();
    }

    QString Cell(int row, int column) const { return dlg->FrameModel()->index(row, column).data().toString(); }

    QTemporaryDir dir;
    QString project;
    QString dbc;
    std::unique_ptr<CBrelvoDlg> dlg;
};
