// A save that cannot be written is told in a message box naming the file and the reason, whichever
// way the save was asked for; the window stays open and modified, and an exit is cancelled. The
// faults: the project folder removed, a regular file in its place, the folder read-only, the disk
// full. The last two are a read-only bind mount and a small tmpfs the test makes (as root, where a
// folder's permissions do not stop writes); they are skipped where the test cannot mount.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>

#include "WindowFixture.h"
#include "panes/CTabGroupArea.h"

namespace {

enum class Way { Save, ClosePrompt, ExitPrompt, CloseAllPrompt };
enum class Fault { RemovedFolder, FileForFolder, ReadOnlyFolder, FullDisk };

struct FailCase {
    Way way;
    Fault fault;
};

std::string CaseName(const FailCase& c)
{
    static const char* const ways[]
        = { "CtrlS", "YesInClosePrompt", "YesInExitPrompt", "YesInCloseAllPrompt" };
    static const char* const faults[]
        = { "RemovedFolder", "FileInPlaceOfFolder", "ReadOnlyFolder", "FullDisk" };
    return std::string(ways[int(c.way)]) + "_" + faults[int(c.fault)];
}

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << CaseName(c);
}

class SaveFailure : public WindowLifecycleTest, public ::testing::WithParamInterface<FailCase> {
protected:
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        WindowLifecycleTest::TearDown();
    }

    // Brings the fault about on the project folder. False when this machine cannot (the test is
    // then skipped).
    bool Inflict(Fault fault)
    {
        m_folder = QFileInfo(projectPath).path();
        const QByteArray folder = QFile::encodeName(m_folder);
        switch (fault) {
        case Fault::RemovedFolder:
            return QDir(m_folder).removeRecursively();
        case Fault::FileForFolder: {
            if (!QDir(m_folder).removeRecursively())
                return false;
            QFile file(m_folder);
            return file.open(QIODevice::WriteOnly) && file.write("not a folder") > 0;
        }
        case Fault::ReadOnlyFolder:
            if (::geteuid() != 0
                || ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0)
                return false;
            m_mounted = true;
            return ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
                == 0;
        case Fault::FullDisk: {
            if (::geteuid() != 0 || ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
                return false;
            m_mounted = true;
            // Fill it: at most as many blocks as the size allows, then the disk refuses more.
            const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/filler")).constData(),
                O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                return false;
            const std::string block(4096, 'x');
            bool full = false;
            for (int i = 0; i < 64 && !full; ++i)
                full = ::write(fd, block.data(), block.size()) < 0 && errno == ENOSPC;
            ::close(fd);
            return full;
        }
        }
        return false;
    }

    // The reason, as Qt words it for the fault or as the system does.
    static QStringList ReasonsFor(Fault fault)
    {
        static const int codes[] = { ENOENT, ENOTDIR, EROFS, ENOSPC };
        static const char* const texts[] = { "No such file or directory", "Not a directory",
            "is not writable", "No space left on device" };
        const int code = codes[int(fault)];
        // Qt words the reasons itself, in Chinese where its translations are installed (the
        // read-only case in QSaveFile's "Existing file %1 is not writable").
        const QString qtWords = fault == Fault::ReadOnlyFolder
            ? QCoreApplication::translate("QSaveFile", "Existing file %1 is not writable").section(QStringLiteral("%1"), -1)
            : QCoreApplication::translate("QIODevice", texts[int(fault)]);
        return { QString::fromLatin1(texts[int(fault)]), QString::fromLocal8Bit(std::strerror(code)), qtWords.trimmed() };
    }

    QString m_folder;
    bool m_mounted = false;
};

TEST_P(SaveFailure, IsToldAndTheWindowStaysOpenAndModified)
{
    const FailCase& c = GetParam();
    StartWithProject(2);
    const QPointer<CChildFrame> frame = app->OpenFrames()[0];
    TypePeriod(frame->Dlg(), QStringLiteral("4321"));
    ASSERT_TRUE(frame->Document()->IsModified());
    const QString remembered = QStringLiteral("/somewhere/else.bp");
    Remember(remembered);
    if (!Inflict(c.fault))
        GTEST_SKIP() << "this machine cannot make the fault " << CaseName(c);

    MessageBox::clearRecorded();
    app->MainFrame()->TabGroups()->SetActiveSubWindow(frame);
    switch (c.way) {
    case Way::Save:
        Trigger(CommandId::Save);
        break;
    case Way::ClosePrompt:
        MessageBox::setNextAnswer(QMessageBox::Yes);
        Trigger(CommandId::CloseWindow);
        break;
    case Way::ExitPrompt:
        MessageBox::setNextAnswer(QMessageBox::Yes);
        EXPECT_FALSE(app->MainFrame()->close()) << "the exit is cancelled";
        EXPECT_TRUE(app->MainFrame()->isVisible());
        EXPECT_EQ(Remembered().toString(), remembered);
        break;
    case Way::CloseAllPrompt:
        MessageBox::setNextAnswer(QMessageBox::Yes);
        Trigger(CommandId::CloseAllWindows);
        break;
    }

    const QString failure = MessageBox::lastText();
    EXPECT_TRUE(failure.contains(QDir::toNativeSeparators(WindowFile(1)))) << failure.toStdString();
    bool reasonNamed = false;
    for (const QString& reason : ReasonsFor(c.fault))
        reasonNamed = reasonNamed || failure.contains(reason);
    EXPECT_TRUE(reasonNamed) << failure.toStdString();
    EXPECT_EQ(MessageBox::shownTexts().size(), c.way == Way::Save ? 1 : 2) << "one prompt, one failure";
    ASSERT_TRUE(frame && app->OpenFrames().contains(frame.data())) << "the window stays open";
    EXPECT_TRUE(frame->Document()->IsModified());
    EXPECT_EQ(frame->Dlg()->PeriodEdit()->text(), QStringLiteral("4321"));
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveFailure,
    ::testing::Values(FailCase { Way::Save, Fault::RemovedFolder },
        FailCase { Way::ClosePrompt, Fault::RemovedFolder },
        FailCase { Way::ExitPrompt, Fault::RemovedFolder },
        FailCase { Way::CloseAllPrompt, Fault::RemovedFolder }, FailCase { Way::Save, Fault::FileForFolder },
        FailCase { Way::Save, Fault::ReadOnlyFolder }, FailCase { Way::ClosePrompt, Fault::FullDisk },
        FailCase { Way::Save, Fault::FullDisk }),
    [](const auto& info) { return CaseName(info.param); });

} // namespace
