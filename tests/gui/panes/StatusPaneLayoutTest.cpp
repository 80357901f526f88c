// The status pane in a main window at the size it opens with, in both interface languages: it
// shows its default rows, and every column, headings and values whole, without scrolling.
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "WaitFor.h"
#include "app/InterfaceLanguage.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/StatusTableModel.h"
#include "verify/LinkTestTypes.h"
#include "verify/RateSearch.h"

namespace {

using Lang = InterfaceLanguage::Id;

int owners[COutputBar::kDefaultRows];

class StatusPaneLayout : public ::testing::TestWithParam<Lang> {
protected:
    void SetUp() override { InterfaceLanguage::Instance().Apply(GetParam()); }
    void TearDown() override
    {
        frame.reset();
        InterfaceLanguage::Instance().Apply(Lang::Chinese);
    }

    // As many windows as the pane shows by default, with the widest values their columns hold.
    void FillRows(COutputBar* pane)
    {
        for (int i = 0; i < COutputBar::kDefaultRows; ++i) {
            ConnectionStatus s;
            s.pOwner = &owners[i];
            s.strName = "converter_can" + std::to_string(i + 1) + ".show";
            s.nLocalPort = 65535;
            s.strRemoteIp = "255.255.255.255";
            s.nRemotePort = 65535;
            s.nRecvCount = 2147483647;
            s.nSendCount = 2147483647;
            s.nRecvRate = 1000000;
            s.nBusLoadPermille = 1000;
            s.strState = "等待客户端连接...";
            pane->UpdateConnection(s);
        }
        // "速率搜索：通过，通过的最高速率 3703 帧/秒" and "测试：未通过，丢失 12345，p99 123.456 ms"
        RateSearchResult search;
        search.finished = true;
        search.highestLosslessRate = 3703;
        RateSearchParams searchParams;
        searchParams.lossThresholdPercent = 2;
        pane->SetTestSummary(&owners[0], LinkTestSummary::OfSearch(search, searchParams));
        LinkTestSnapshot test;
        test.finished = true;
        test.counts.lost = 12345;
        test.latencySamples = 1000;
        test.latencyP99Us = 123456;
        test.failures << QStringLiteral("max_loss_percent");
        pane->SetTestSummary(&owners[1], LinkTestSummary::OfTest(test));
        pane->Model()->Flush();
    }

    std::unique_ptr<CMainFrame> frame;
};

TEST_P(StatusPaneLayout, OpensShowingItsRowsAndEveryColumnWhole)
{
    frame = std::make_unique<CMainFrame>();
    COutputBar* pane = frame->OutputBar();
    FillRows(pane);
    frame->show();
    QTableView* list = pane->List();
    const QHeaderView* header = list->horizontalHeader();
    const int rowHeight = list->verticalHeader()->defaultSectionSize();
    ASSERT_TRUE(WaitFor([&] { return list->viewport()->height() > 0 && list->viewport()->width() > 0; }));

    EXPECT_TRUE(
        WaitFor([&] { return list->viewport()->height() >= COutputBar::kDefaultRows * rowHeight; }, 2000))
        << list->viewport()->height() << " px for rows of " << rowHeight << " px";
    // Every column lies within the view: the state column, last, is not cut off at the right.
    EXPECT_LE(header->length(), list->viewport()->width());
    EXPECT_TRUE(WaitFor([&] { return !list->horizontalScrollBar()->isVisible(); }, 2000));
    // A cell's text needs its width and the style's margin on either side.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int c = 0; c < StatusTableModel::kColumnCount; ++c) {
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
            << "heading of column " << c << ": "
            << pane->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
        for (int r = 0; r < pane->Model()->rowCount(); ++r) {
            const QString text = pane->Model()->data(pane->Model()->index(r, c)).toString();
            EXPECT_GE(header->sectionSize(c), list->fontMetrics().horizontalAdvance(text) + margin)
                << "row " << r << ", column " << c << ": " << text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusPaneLayout, ::testing::Values(Lang::Chinese, Lang::English),
    [](const auto& info) { return std::string(info.param == Lang::English ? "English" : "Chinese"); });

} // namespace
