// Save As: the question about replacing a file is asked for the name really written (".show"
// added first), and no two open windows ever share one file or one name.
#include <gtest/gtest.h>
#include <ostream>

#include "WindowFixture.h"
#include "panes/CTabGroupArea.h"
#include "CaseName.h"

namespace {

struct SaveAsCase {
    const char* label;
    const char* chosen; // what the chooser gives, relative to the test folder
    const char* existing; // a file already there, relative to the test folder ("" none)
    QMessageBox::StandardButton answer; // to the replace question, when asked
    bool asks; // the replace question is asked
    bool refused; // refused with a message, nothing written
    const char* written; // where the record goes ("" nowhere)
};

void PrintTo(const SaveAsCase& c, std::ostream* os)
{
    *os << c.label;
}

class SaveAsTest : public WindowLifecycleTest, public ::testing::WithParamInterface<SaveAsCase> { };

TEST_P(SaveAsTest, AsksForTheRealNameAndNeverSharesAWindowsFileOrName)
{
    const SaveAsCase& c = GetParam();
    StartWithProject(2);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
    const QByteArray old("someone's file");
    if (*c.existing) {
        QFile f(dir.filePath(QString::fromUtf8(c.existing)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    const QByteArray secondBefore = [&] {
        QFile f(WindowFile(2));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    CChildFrame* frame = app->OpenFrames()[0];
    app->MainFrame()->TabGroups()->SetActiveSubWindow(frame);
    TypePeriod(frame->Dlg(), QStringLiteral("555"));

    MessageBox::clearRecorded();
    MessageBox::setNextPath(dir.filePath(QString::fromUtf8(c.chosen)));
    MessageBox::setNextAnswer(c.answer);
    Trigger(CommandId::SaveAs);

    const QStringList shown = MessageBox::shownTexts();
    if (c.asks) {
        ASSERT_EQ(shown.size(), 1) << c.label;
        // About the file that would be replaced, by its full name.
        EXPECT_TRUE(shown[0].contains(QDir::toNativeSeparators(dir.filePath(QString::fromUtf8(c.existing)))))
            << shown[0].toStdString();
    }
    if (c.refused) {
        ASSERT_EQ(shown.size(), 1) << c.label;
        EXPECT_TRUE(shown[0].contains(QStringLiteral("proj_2.show"))) << shown[0].toStdString();
    }
    if (!c.asks && !c.refused) {
        EXPECT_TRUE(shown.isEmpty()) << c.label << ": " << shown.join(QLatin1Char('|')).toStdString();
    }

    if (*c.written) {
        const QString target = dir.filePath(QString::fromUtf8(c.written));
        EXPECT_EQ(StoredPeriod(target), 555u) << c.label;
        EXPECT_EQ(frame->Document()->Title(), QFileInfo(target).fileName());
        EXPECT_FALSE(frame->Document()->IsModified());
    } else {
        EXPECT_EQ(frame->Document()->Title(), QStringLiteral("proj_1.show")) << c.label;
        EXPECT_TRUE(frame->Document()->IsModified());
        if (*c.existing) {
            QFile f(dir.filePath(QString::fromUtf8(c.existing)));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old) << c.label;
        }
    }
    QFile second(WindowFile(2));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), secondBefore) << "the other window's file is untouched";
    QStringList titles;
    for (CChildFrame* f : app->OpenFrames())
        titles << f->Document()->Title();
    EXPECT_EQ(titles.removeDuplicates(), 0) << titles.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveAsTest,
    ::testing::Values(SaveAsCase { "new name", "copy", "", QMessageBox::NoButton, false, false, "copy.show" },
        SaveAsCase { "existing after adding show, yes", "copy", "copy.show", QMessageBox::Yes, true, false,
            "copy.show" },
        SaveAsCase {
            "existing after adding show, no", "copy", "copy.show", QMessageBox::No, true, false, "" },
        SaveAsCase { "existing as typed", "copy.show", "copy.show", QMessageBox::No, true, false, "" },
        SaveAsCase { "the name without show exists", "copy", "copy", QMessageBox::NoButton, false, false,
            "copy.show" },
        SaveAsCase {
            "its own file", "proj/proj_1", "", QMessageBox::NoButton, false, false, "proj/proj_1.show" },
        SaveAsCase { "another open window's file", "proj/proj_2", "", QMessageBox::Yes, false, true, "" },
        SaveAsCase {
            "another open window's name", "elsewhere/proj_2.show", "", QMessageBox::Yes, false, true, "" }),
    ByLabel());

} // namespace
