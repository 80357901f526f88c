// Logging out or shutting down: the session manager's commit request runs the questions of Exit
// and remembers the project; the close that ends the session then asks nothing more. The request
// is the real signal with the application's own session manager; only its answer to "may the
// program ask the user?" is given by the test.
#include <QGuiApplication>
#include <QSessionManager>
#include <gtest/gtest.h>
#include <ostream>

#include "WindowFixture.h"

namespace {

struct SessionCase {
    const char* label;
    bool mayAsk;
    QMessageBox::StandardButton answer; // to the save prompt
    bool folderGone; // the save fails
    int prompts; // save prompts shown
    bool written; // the window's change reached its file
    bool remembered; // the project path was remembered
    bool shutdownCancelled; // the program goes on: the next close asks again
};

void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.label;
}

class SessionEnd : public WindowLifecycleTest, public ::testing::WithParamInterface<SessionCase> {
protected:
    // Emits the commit request as the desktop's session manager would; false without one.
    bool RequestCommit(bool mayAsk)
    {
        auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        QSessionManager* manager = gui ? gui->findChild<QSessionManager*>() : nullptr;
        if (!manager)
            return false;
        app->SetSessionInteraction([mayAsk](QSessionManager&) { return mayAsk; });
        Q_EMIT gui->commitDataRequest(*manager);
        return true;
    }
};

TEST_P(SessionEnd, RunsTheQuestionsOfExit)
{
    const SessionCase& c = GetParam();
    StartWithProject(2);
    TypePeriod(app->OpenWindows()[0], QStringLiteral("1000"));
    const QString before = QStringLiteral("/somewhere/else.bp");
    Remember(before);
    if (c.folderGone) {
        ASSERT_TRUE(QDir(QFileInfo(projectPath).path()).removeRecursively());
    }

    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(c.answer);
    if (!RequestCommit(c.mayAsk))
        GTEST_SKIP() << "this Qt has no session manager";
    EXPECT_EQ(PromptsShown(), c.prompts) << c.label;
    if (!c.folderGone) {
        EXPECT_EQ(StoredPeriod(WindowFile(1)), c.written ? 1000u : 200u) << c.label;
    }
    EXPECT_EQ(Remembered().toString(), c.remembered ? projectPath : before) << c.label;
    EXPECT_EQ(app->OpenFrames().size(), 2) << "the commit closes nothing";
    if (c.folderGone) {
        EXPECT_TRUE(MessageBox::lastText().contains(QDir::toNativeSeparators(WindowFile(1))));
    }

    // The session ends with the frame's close: it asks nothing once the questions were answered.
    // A cancelled shutdown leaves the program running, and the next close asks again.
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::No);
    EXPECT_TRUE(app->MainFrame()->close());
    EXPECT_EQ(PromptsShown(), c.shutdownCancelled ? 1 : 0) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionEnd,
    ::testing::Values(SessionCase { "yes", true, QMessageBox::Yes, false, 1, true, true, false },
        SessionCase { "no", true, QMessageBox::No, false, 1, false, true, false },
        SessionCase { "cancel", true, QMessageBox::Cancel, false, 1, false, false, true },
        SessionCase { "save fails", true, QMessageBox::Yes, true, 1, false, false, true },
        SessionCase { "may not ask", false, QMessageBox::Yes, false, 0, false, true, false }),
    [](const auto& info) {
        std::string name = info.param.label;
        for (char& ch : name)
            ch = ch == ' ' ? '_' : ch;
        return name;
    });

TEST_F(SessionEnd, AChangeAfterTheQuestionsIsAskedAboutAgain)
{
    StartWithProject(1);
    TypePeriod(app->OpenWindows()[0], QStringLiteral("1000"));
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::No);
    if (!RequestCommit(true))
        GTEST_SKIP() << "this Qt has no session manager";
    ASSERT_EQ(PromptsShown(), 1);

    // Another program cancelled the shutdown; the user goes on working, then exits.
    TypePeriod(app->OpenWindows()[0], QStringLiteral("2000"));
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Yes);
    EXPECT_TRUE(app->MainFrame()->close());
    EXPECT_EQ(PromptsShown(), 1);
    EXPECT_EQ(StoredPeriod(WindowFile(1)), 2000u);
}

} // namespace
