// The project's sidecar document: where it lives, a round trip that keeps keys it does not know,
// and damaged or missing documents that give defaults instead of stopping anything.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "persist/ProjectSidecar.h"
#include "trace/TraceViewSettings.h"

namespace {

class ProjectSidecarTest : public ::testing::Test {
protected:
    QString Project() const { return dir.filePath(QStringLiteral("demo.bp")); }
    QString Sidecar() const { return dir.filePath(QStringLiteral("demo.brelvo.json")); }
    void Write(const QByteArray& bytes) const
    {
        QFile f(Sidecar());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Read() const
    {
        QFile f(Sidecar());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(ProjectSidecarTest, LivesBesideTheProjectFile)
{
    EXPECT_EQ(ProjectSidecar::PathFor(QStringLiteral("/p/demo.bp")), QStringLiteral("/p/demo.brelvo.json"));
    EXPECT_EQ(ProjectSidecar::PathFor(QStringLiteral("/p/Demo.BP")), QStringLiteral("/p/Demo.brelvo.json"));
    EXPECT_EQ(ProjectSidecar::PathFor(QString()), QString());
}

TEST_F(ProjectSidecarTest, RoundTripKeepsUnknownKeys)
{
    // A later version of the program may have written keys this one does not know.
    Write(R"({"version": 1, "note": "kept",
              "windows": {"demo_1.show": {"busBitRate": 250000, "view": "byId", "filters": ["100-1FF"]},
                          "demo_2.show": {"timeColumn": "wallClock"}}})");
    ProjectSidecar sidecar;
    ASSERT_EQ(sidecar.Load(Project()), ProjectSidecar::LoadResult::Loaded);
    QJsonObject one = sidecar.Window(QStringLiteral("demo_1.show"));
    TraceViewSettings settings = TraceViewSettings::FromJson(one);
    EXPECT_EQ(settings.busBitRate, 250000);
    EXPECT_EQ(settings.view, TraceViewSettings::View::ById);
    EXPECT_EQ(settings.timeColumn, TraceViewSettings::TimeColumn::SinceStart);

    settings.busBitRate = 1000000;
    settings.WriteTo(one);
    sidecar.SetWindow(QStringLiteral("demo_1.show"), one);
    sidecar.SetWindow(
        QStringLiteral("demo_3.show"), QJsonObject { { QStringLiteral("view"), QStringLiteral("list") } });
    sidecar.RemoveWindow(QStringLiteral("demo_2.show"));
    ASSERT_TRUE(sidecar.Save(Project()));

    ProjectSidecar again;
    ASSERT_EQ(again.Load(Project()), ProjectSidecar::LoadResult::Loaded);
    const QJsonObject reread = again.Window(QStringLiteral("demo_1.show"));
    EXPECT_EQ(TraceViewSettings::FromJson(reread).busBitRate, 1000000);
    EXPECT_EQ(
        reread.value(QStringLiteral("filters")).toArray().first().toString(), QStringLiteral("100-1FF"));
    EXPECT_TRUE(again.Window(QStringLiteral("demo_2.show")).isEmpty());
    EXPECT_EQ(again.Window(QStringLiteral("demo_3.show")).value(QStringLiteral("view")).toString(),
        QStringLiteral("list"));
    const QJsonObject root = QJsonDocument::fromJson(Read()).object();
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_EQ(root.value(QStringLiteral("note")).toString(), QStringLiteral("kept"));
    // Nothing but the document was written: no temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("demo.brelvo.json") });
}

TEST_F(ProjectSidecarTest, MissingDocumentMeansDefaults)
{
    ProjectSidecar sidecar;
    EXPECT_EQ(sidecar.Load(Project()), ProjectSidecar::LoadResult::Missing);
    EXPECT_EQ(
        TraceViewSettings::FromJson(sidecar.Window(QStringLiteral("demo_1.show"))), TraceViewSettings {});
    // The first save writes a document of version 1.
    ASSERT_TRUE(sidecar.Save(Project()));
    EXPECT_EQ(QJsonDocument::fromJson(Read()).object().value(QStringLiteral("version")).toInt(), 1);
}

struct DamagedCase {
    const char* name;
    QByteArray bytes;
};

class DamagedSidecarTest : public ProjectSidecarTest, public ::testing::WithParamInterface<DamagedCase> { };

TEST_P(DamagedSidecarTest, IsIgnoredWithAReasonAndReplacedOnSave)
{
    Write(GetParam().bytes);
    ProjectSidecar sidecar;
    EXPECT_EQ(sidecar.Load(Project()), ProjectSidecar::LoadResult::Damaged);
    EXPECT_FALSE(sidecar.ErrorText().isEmpty());
    EXPECT_TRUE(sidecar.Window(QStringLiteral("demo_1.show")).isEmpty());
    QJsonObject window;
    TraceViewSettings {}.WriteTo(window);
    sidecar.SetWindow(QStringLiteral("demo_1.show"), window);
    ASSERT_TRUE(sidecar.Save(Project()));
    ProjectSidecar again;
    EXPECT_EQ(again.Load(Project()), ProjectSidecar::LoadResult::Loaded);
    EXPECT_EQ(again.Window(QStringLiteral("demo_1.show")), window);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSidecarTest,
    ::testing::Values(DamagedCase { "NotJson", "not json at all" },
        DamagedCase { "CutShort", R"({"version": 1, "windows": {"demo_1.show": {"vi)" },
        DamagedCase { "Empty", "" }, DamagedCase { "ArrayAtTheTop", "[1, 2]" },
        DamagedCase { "NoVersion", R"({"windows": {}})" },
        DamagedCase { "LaterVersion", R"({"version": 2, "windows": {}})" },
        DamagedCase { "VersionAsText", R"({"version": "1", "windows": {}})" },
        DamagedCase { "WindowsNotAnObject", R"({"version": 1, "windows": []})" },
        DamagedCase { "BinaryBytes", QByteArray("\xff\xfe\x00{", 4) }),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectSidecarTest, APipeOfThatNameIsNotOpened)
{
    ASSERT_EQ(::mkfifo(Sidecar().toLocal8Bit().constData(), 0600), 0);
    ProjectSidecar sidecar;
    EXPECT_EQ(sidecar.Load(Project()), ProjectSidecar::LoadResult::Damaged); // returns at once
}

TEST_F(ProjectSidecarTest, AFolderThatCannotBeWrittenIsReported)
{
    ProjectSidecar sidecar;
    EXPECT_FALSE(sidecar.Save(dir.filePath(QStringLiteral("missing/demo.bp"))));
    EXPECT_FALSE(sidecar.ErrorText().isEmpty());
}

struct SettingsCase {
    const char* name;
    const char* window; // JSON of a window's object
    TraceViewSettings expected;
};

class TraceViewSettingsTest : public ::testing::TestWithParam<SettingsCase> { };

TEST_P(TraceViewSettingsTest, ValuesNotListedMeanTheDefault)
{
    const QJsonObject window = QJsonDocument::fromJson(GetParam().window).object();
    EXPECT_EQ(TraceViewSettings::FromJson(window), GetParam().expected);
}

using V = TraceViewSettings::View;
using T = TraceViewSettings::TimeColumn;
INSTANTIATE_TEST_SUITE_P(Cases, TraceViewSettingsTest,
    ::testing::Values(SettingsCase { "Empty", "{}", { 500000, V::List, T::SinceStart } },
        SettingsCase { "AllSet", R"({"busBitRate": 125000, "view": "byId", "timeColumn": "wallClock"})",
            { 125000, V::ById, T::WallClock } },
        SettingsCase { "RateNotOffered", R"({"busBitRate": 300000})", { 500000, V::List, T::SinceStart } },
        SettingsCase { "RateFraction", R"({"busBitRate": 500000.5})", { 500000, V::List, T::SinceStart } },
        SettingsCase { "RateAsText", R"({"busBitRate": "1000000"})", { 500000, V::List, T::SinceStart } },
        SettingsCase {
            "UnknownView", R"({"view": "chart", "timeColumn": "utc"})", { 500000, V::List, T::SinceStart } }),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

} // namespace
