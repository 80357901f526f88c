// A window's database files: windows asking for the same unchanged file share one read of it, and
// a file changed on disk is read again once and shared again.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "signals/WindowDatabases.h"

namespace {

const QByteArray kDbc = "VERSION \"\"\nBU_: ECM\nBO_ 256 EngineData: 8 ECM\n"
                        " SG_ Speed : 0|16@1+ (0.1,0) [0|8000] \"rpm\" Vector__XXX\n";

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(WindowDatabases, WindowsShareOneReadOfAnUnchangedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.dbc"));
    Write(path, kDbc);
    WindowDatabases first;
    WindowDatabases second;
    first.SetChoices({ { path, DbcEncoding::kAuto } });
    second.SetChoices({ { path, DbcEncoding::kAuto } });
    ASSERT_NE(first.Files()[0].database, nullptr);
    EXPECT_EQ(first.Files()[0].database, second.Files()[0].database);

    // Another encoding is another read.
    WindowDatabases gbk;
    gbk.SetChoices({ { path, DbcEncoding::kGbk } });
    EXPECT_NE(gbk.Files()[0].database, first.Files()[0].database);

    // Changed on disk: each window reads it again on its next look, and they share the new read.
    Write(path, kDbc + "BO_ 512 Body: 8 ECM\n");
    QSignalSpy onDisk(&first, &WindowDatabases::changedOnDisk);
    const auto before = first.Files()[0].database;
    first.CheckFiles();
    second.CheckFiles();
    ASSERT_EQ(onDisk.count(), 1);
    EXPECT_EQ(onDisk[0][0].toStringList(), QStringList { path });
    EXPECT_NE(first.Files()[0].database, before);
    EXPECT_EQ(first.Files()[0].database->Messages().size(), 2u);
    EXPECT_EQ(first.Files()[0].database, second.Files()[0].database);

    // Nothing changed since: nothing is read or announced.
    first.CheckFiles();
    EXPECT_EQ(onDisk.count(), 1);
}

TEST(WindowDatabases, AFileThatWasMissingIsReadWhenItAppears)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("later.dbc"));
    WindowDatabases window;
    window.SetChoices({ { path, DbcEncoding::kAuto } });
    EXPECT_TRUE(window.Databases()->Empty());
    EXPECT_FALSE(window.Files()[0].error.empty());
    window.CheckFiles();
    EXPECT_TRUE(window.Databases()->Empty());
    Write(path, kDbc);
    window.CheckFiles();
    EXPECT_FALSE(window.Databases()->Empty());
}

} // namespace
