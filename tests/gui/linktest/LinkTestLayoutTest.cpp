// The link test window at the size it opens with, in both interface languages: every text it
// shows fits the room it is given. A wrapped label is as tall as its lines at its width, every
// latency label of the histogram is drawn whole, and the steps of a search show every column.
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include "LinkTestWindowFixture.h"
#include "app/InterfaceLanguage.h"
#include "linktest/LinkTestPlots.h"
#include "verify/LatencyHistogram.h"

namespace {

using Lang = InterfaceLanguage::Id;

// Whether a word-wrapped label is at least as tall as its text needs at its present width.
bool ShowsEveryLine(const QLabel* label)
{
    return label->height() >= label->heightForWidth(label->width());
}

// The texts the chart draws now, as a reader sees them: visible items only.
QStringList DrawnTexts(const QChartView* view)
{
    QStringList texts;
    for (QGraphicsItem* item : view->chart()->scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    }
    return texts;
}

class LinkTestLayout : public LinkTestWindow, public ::testing::WithParamInterface<Lang> {
protected:
    void SetUp() override
    {
        LinkTestWindow::SetUp();
        // The windows are built in the language under test, as after a start in it.
        InterfaceLanguage::Instance().Apply(GetParam());
    }
    void TearDown() override
    {
        LinkTestWindow::TearDown();
        InterfaceLanguage::Instance().Apply(Lang::Chinese);
    }
};

TEST_P(LinkTestLayout, LengthNoteShowsEveryLineAtEveryLength)
{
    RecordEchoPeer peer;
    Open(peer, false);
    for (int length = 1; length <= 8; ++length) {
        test->LengthBox()->setValue(length);
        // The layout settles from the event loop; the note has to end up whole.
        EXPECT_TRUE(WaitFor([&] { return ShowsEveryLine(test->LengthNote()); }, 2000))
            << "length " << length << ": " << test->LengthNote()->height() << " px for "
            << test->LengthNote()->heightForWidth(test->LengthNote()->width()) << " px of text";
    }
}

TEST_P(LinkTestLayout, EveryLatencyLabelIsDrawnWhole)
{
    RecordEchoPeer peer;
    Open(peer, false);
    // Latencies from 2 ms to 90 ms: ten bars whose labels have three or four characters.
    LatencyHistogram histogram;
    for (int64_t us = 2000; us <= 90000; us += 50)
        histogram.Add(us);
    LinkTestSnapshot snapshot;
    snapshot.histogram = histogram.Bins(60);
    test->Plots()->Show(snapshot);

    const QChartView* view = test->Plots()->LatencyView();
    auto* axis = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    const QStringList labels = axis->categories();
    ASSERT_EQ(labels.size(), LinkTestPlots::kBars);
    auto allWhole = [&] {
        const QStringList drawn = DrawnTexts(view);
        for (const QString& label : labels) {
            if (!drawn.contains(label))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitFor(allWhole, 2000)) << "drawn: " << S(DrawnTexts(view).join(QLatin1String(" | ")));
    for (const QString& text : DrawnTexts(view))
        EXPECT_FALSE(text.contains(QLatin1String("...")) || text.contains(QChar(0x2026))) << S(text);
}

TEST_P(LinkTestLayout, SearchStepsAndVerdictShowWhole)
{
    // The first step comes back whole, the second loses every second frame: two rows, one of
    // them with its reason, and a verdict of three lines.
    RecordEchoPeer peer(2, 300);
    Open(peer);
    test->MaxP99Edit()->setText(QStringLiteral("60000"));
    RunSearch(QStringLiteral("500"), QStringLiteral("2"), QStringLiteral("0"));
    ASSERT_EQ(test->StepTable()->rowCount(), 2);

    const QTableWidget* table = test->StepTable();
    const QHeaderView* header = table->horizontalHeader();
    // A cell's text needs its width and the style's margin on either side.
    const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    auto columnsFit = [&] {
        if (header->length() > table->viewport()->width())
            return false;
        for (int c = 0; c < table->columnCount(); ++c) {
            if (header->sectionSize(c) < header->sectionSizeHint(c))
                return false;
            for (int r = 0; r < table->rowCount(); ++r) {
                if (header->sectionSize(c)
                    < table->fontMetrics().horizontalAdvance(table->item(r, c)->text()) + margin)
                    return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(WaitFor(columnsFit, 2000))
        << "columns " << header->length() << " px in a view of " << table->viewport()->width() << " px";
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(WaitFor([&] { return ShowsEveryLine(test->VerdictLabel()); }, 2000))
        << S(test->VerdictLabel()->text());
}

INSTANTIATE_TEST_SUITE_P(Languages, LinkTestLayout, ::testing::Values(Lang::Chinese, Lang::English),
    [](const auto& info) { return std::string(info.param == Lang::English ? "English" : "Chinese"); });

} // namespace
