// A connection window is built with its tab but shown only once the tab is on top of its group;
// whichever way a tab comes to the top, its window is there to see.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "AppFixture.h"
#include "WaitFor.h"
#include "app/CBrelvoDoc.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "panes/CMainFrame.h"
#include "panes/CTabGroupArea.h"

namespace {

constexpr int kWaitMs = 5000;

struct TopCase {
    const char* name;
    // Brings another tab to the top; the frames in the order they were opened.
    std::function<void(CBrelvoApp&, const QList<CChildFrame*>&)> act;
};

void PrintTo(const TopCase& c, std::ostream* os)
{
    *os << c.name;
}

class TabContentTest : public AppFixture, public ::testing::WithParamInterface<TopCase> {
protected:
    void StartWithFourWindows()
    {
        Remember(MakeProject(QStringLiteral("tabs"), { 0, 0, 0, 0 }));
        Start();
        ASSERT_EQ(app->OpenFrames().size(), 4);
    }

    // The window on top of each group.
    QList<QMdiSubWindow*> TopWindows() const
    {
        QList<QMdiSubWindow*> tops;
        CTabGroupArea* groups = app->MainFrame()->TabGroups();
        for (int i = 0; i < groups->GroupCount(); ++i) {
            const QList<QMdiSubWindow*> stack = groups->Group(i)->subWindowList(QMdiArea::StackingOrder);
            if (!stack.isEmpty())
                tops << stack.last();
        }
        return tops;
    }

    static bool ContentShown(QMdiSubWindow* window)
    {
        auto* frame = qobject_cast<CChildFrame*>(window);
        return frame && frame->Dlg() && frame->Dlg()->isVisible();
    }
};

TEST_F(TabContentTest, StartUpShowsOnlyTheWindowOnTop)
{
    StartWithFourWindows();
    const QList<CChildFrame*> frames = app->OpenFrames();
    ASSERT_TRUE(WaitFor([&] { return ContentShown(frames.last()); }, kWaitMs));
    // The covered tabs are built (their links run) but not laid out and painted.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(frames[i]->Document()->Title().toStdString());
        EXPECT_TRUE(frames[i]->isVisible());
        EXPECT_FALSE(frames[i]->Dlg()->isVisible());
    }
}

TEST_P(TabContentTest, TheTabBroughtToTheTopShowsItsWindow)
{
    StartWithFourWindows();
    const QList<CChildFrame*> frames = app->OpenFrames();
    ASSERT_TRUE(WaitFor([&] { return ContentShown(frames.last()); }, kWaitMs));
    GetParam().act(*app, frames);
    const auto allTopsShown = [&] {
        const QList<QMdiSubWindow*> tops = TopWindows();
        return !tops.isEmpty() && std::all_of(tops.begin(), tops.end(), ContentShown);
    };
    EXPECT_TRUE(WaitFor(allTopsShown, kWaitMs));
    for (QMdiSubWindow* top : TopWindows()) {
        SCOPED_TRACE(top->windowTitle().toStdString());
        EXPECT_TRUE(ContentShown(top));
    }
}

const TopCase kTopCases[] = {
    { "TabClicked",
        [](CBrelvoApp& a, const QList<CChildFrame*>&) {
            a.MainFrame()->TabGroups()->Group(0)->findChild<QTabBar*>()->setCurrentIndex(0);
        } },
    { "WindowCommand",
        [](CBrelvoApp& a, const QList<CChildFrame*>& f) {
            a.MainFrame()->TabGroups()->SetActiveSubWindow(f[1]);
        } },
    { "TopWindowClosed", [](CBrelvoApp&, const QList<CChildFrame*>& f) { f.last()->close(); } },
    // The window on top moves to a new group: the old group shows the tab below it.
    { "NewGroup",
        [](CBrelvoApp& a, const QList<CChildFrame*>&) { a.MainFrame()->TabGroups()->NewGroup(true); } },
    { "OpeningAnOpenWindow",
        [](CBrelvoApp& a, const QList<CChildFrame*>& f) { a.OpenWindowFile(f[2]->Document()->PathName()); } },
};

INSTANTIATE_TEST_SUITE_P(Ways, TabContentTest, ::testing::ValuesIn(kTopCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
