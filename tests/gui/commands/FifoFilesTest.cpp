// A FIFO named like a file the program reads (a project chosen in Open Project, the per-user
// "RecordParam" read by New Window and by Default Settings) never blocks the program: it is
// refused as not a regular file, and the command goes on as without that file.
#include <ostream>
#include <sstream>

#include "AppFixture.h"
#include "FifoWatch.h"
#include "persist/DefaultParams.h"

namespace {

using namespace CommandId;

enum class FifoAt { OpenedProject, RecordParamForNewWindow, RecordParamForDefaultSettings };

void PrintTo(FifoAt at, std::ostream* os)
{
    *os << (at == FifoAt::OpenedProject             ? "OpenedProject"
            : at == FifoAt::RecordParamForNewWindow ? "RecordParamForNewWindow"
                                                    : "RecordParamForDefaultSettings");
}

class FifoFiles : public AppFixture, public ::testing::WithParamInterface<FifoAt> { };

TEST_P(FifoFiles, AreRefusedWithoutWaiting)
{
    const FifoAt at = GetParam();
    const QString projectFile = CreateProject(QStringLiteral("proj"));
    const QString fifo
        = at == FifoAt::OpenedProject ? work.filePath(QStringLiteral("pipe.bp")) : GetDefaultParamPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).path()));
    FifoWatch watch(fifo);
    ASSERT_TRUE(watch.Made());

    switch (at) {
    case FifoAt::OpenedProject:
        MessageBox::setNextPath(fifo);
        ASSERT_TRUE(Trigger(OpenProject));
        EXPECT_EQ(app->ProjectPath(), projectFile) << "the current project stays";
        break;
    case FifoAt::RecordParamForNewWindow:
        EXPECT_EQ(AddWindow(), QStringLiteral("proj_1.show"));
        ASSERT_EQ(OpenTitles(), QStringList { QStringLiteral("proj_1.show") });
        EXPECT_EQ(app->OpenWindows()[0]->Record().m_FrameCtrlData.AutoSendTime, 100u) << "built-in defaults";
        break;
    case FifoAt::RecordParamForDefaultSettings: {
        QString period;
        auto drive = WhenDialogOpens<CDefaultParamDlg>([&](CDefaultParamDlg* dlg) {
            period = dlg->PeriodEdit()->text();
            QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(Trigger(DefaultSet));
        EXPECT_TRUE(drive->found);
        EXPECT_EQ(period, QStringLiteral("100")) << "built-in defaults";
        break;
    }
    }
    EXPECT_FALSE(watch.HadToRelease()) << "the program waited for a writer on the FIFO";
}

INSTANTIATE_TEST_SUITE_P(Files, FifoFiles,
    ::testing::Values(
        FifoAt::OpenedProject, FifoAt::RecordParamForNewWindow, FifoAt::RecordParamForDefaultSettings),
    [](const auto& info) {
        std::ostringstream name;
        PrintTo(info.param, &name);
        return name.str();
    });

} // namespace
