// The status pane's receive rate and bus load columns: their texts, the amber and red marks of a
// busy bus, and only changed values marked for repainting.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QColor>

#include "panes/StatusTableModel.h"

namespace {

struct LoadCase {
    const char* name;
    // Tenths of a percent: 701 shows as "70.1 %". Values over 1000 are not clipped, so 1234 shows
    // as "123.4 %".
    int32_t permille;
    const char* text;
    QColor background; // invalid: none
};

class BusLoadCellTest : public ::testing::TestWithParam<LoadCase> { };

TEST_P(BusLoadCellTest, TextAndColour)
{
    const LoadCase& c = GetParam();
    StatusTableModel model;
    // Attached before the first Update, so the insertion of the row is checked too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int owner = 0;
    ConnectionStatus s;
    s.pOwner = &owner;
    s.nBusLoadPermille = c.permille;
    s.nRecvRate = 1234;
    model.Update(s);
    EXPECT_EQ(model.CellText(0, StatusTableModel::kBusLoad), QString::fromUtf8(c.text));
    EXPECT_EQ(model.CellText(0, StatusTableModel::kRecvRate), QStringLiteral("1234"));
    // With no colour set the variant is invalid and converts to a default QColor, which equals the
    // invalid colour of the unmarked cases. One comparison thus serves both.
    const QVariant background = model.index(0, StatusTableModel::kBusLoad).data(Qt::BackgroundRole);
    EXPECT_EQ(background.value<QColor>(), c.background);
    // The mark belongs to the load cell alone, even when that cell is red.
    EXPECT_FALSE(model.index(0, StatusTableModel::kRecvRate).data(Qt::BackgroundRole).isValid());
}

const QColor kAmber(255, 192, 0);
const QColor kRed(240, 90, 80);

// Both limits are exclusive: 700 is still unmarked and 701 amber, 900 still amber and 901 red.
INSTANTIATE_TEST_SUITE_P(Cases, BusLoadCellTest,
    ::testing::Values(LoadCase { "Idle", 0, "0.0 %", QColor() },
        LoadCase { "Seventy", 700, "70.0 %", QColor() }, LoadCase { "AboveSeventy", 701, "70.1 %", kAmber },
        LoadCase { "Ninety", 900, "90.0 %", kAmber }, LoadCase { "AboveNinety", 901, "90.1 %", kRed },
        LoadCase { "Overloaded", 1234, "123.4 %", kRed }),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(StatusRateColumns, OnlyAChangedFigureIsMarked)
{
    StatusTableModel model;
    int owner = 0;
    ConnectionStatus s;
    s.pOwner = &owner;
    model.Update(s);
    model.Flush();
    // The same s is reused, so each Update differs from the one before in a single field, and the
    // last in none. No Flush comes between them: the mask is taken against the stored values, not
    // the last announced ones.
    s.nRecvRate = 20000;
    EXPECT_EQ(model.Update(s), 1u << StatusTableModel::kRecvRate);
    s.nBusLoadPermille = 543;
    EXPECT_EQ(model.Update(s), 1u << StatusTableModel::kBusLoad);
    EXPECT_EQ(model.Update(s), 0u);
    EXPECT_EQ(model.headerData(StatusTableModel::kBusLoad, Qt::Horizontal, Qt::DisplayRole).toString(),
        QStringLiteral("总线负载"));
    EXPECT_EQ(model.headerData(StatusTableModel::kState, Qt::Horizontal, Qt::DisplayRole).toString(),
        QStringLiteral("连接状态"));
}

} // namespace
