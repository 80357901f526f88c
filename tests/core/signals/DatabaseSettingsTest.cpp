// The "databases" key of a window's sidecar object: files inside the project folder are kept
// relative to it (so a moved project finds them in its new place), others absolute; encodings;
// entries that cannot be used.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "signals/DatabaseSettings.h"

// Puts lists of chosen database files into a window's JSON object with WriteDatabaseChoices and
// reads them back with DatabaseChoicesFromJson, each time for a given project folder. Writing is
// checked against the exact JSON text, reading against the expected list in order, and one test
// writes under one folder and reads under another. This printer stands outside the unnamed
// namespace, beside the type it prints, because GoogleTest finds it by argument-dependent lookup.
void PrintTo(const DatabaseChoice& c, std::ostream* os)
{
    *os << c.path.toStdString() << (c.encoding == DbcEncoding::kGbk ? " (gbk)" : " (auto)");
}

namespace {

// Text that is not valid JSON gives an empty object here, so a typing slip in a test's JSON looks
// like a window without keys.
QJsonObject Parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// QJsonObject keeps its keys sorted, so "encoding" comes before "path" whatever the order of
// insertion. A missing key gives "[]".
QString Written(const QJsonObject& window)
{
    return QString::fromUtf8(QJsonDocument(window.value(QStringLiteral("databases")).toArray()).toJson(QJsonDocument::Compact));
}

struct KeptCase {
    const char* name;
    const char* path; // as chosen, absolute
    const char* kept; // as the sidecar keeps it, for a project in /work/proj
};

// Without a printer GoogleTest would show the raw bytes of the parameter.
void PrintTo(const KeptCase& c, std::ostream* os)
{
    *os << c.name;
}

class DatabasePathKeptTest : public ::testing::TestWithParam<KeptCase> { };

TEST_P(DatabasePathKeptTest, RelativeOnlyInsideTheProjectFolder)
{
    const KeptCase& c = GetParam();
    QJsonObject window;
    WriteDatabaseChoices({ { QString::fromUtf8(c.path), DbcEncoding::kAuto } }, window, QStringLiteral("/work/proj"));
    // The expected path is put into the JSON text unescaped, so a case's path must not hold a
    // quote or a backslash.
    EXPECT_EQ(Written(window), QStringLiteral(R"([{"encoding":"auto","path":"%1"}])").arg(QString::fromUtf8(c.kept)));
}

// "/work/project2" starts with the text "/work/proj" but lies outside it, so comparing bare
// prefixes would fail. The dotted paths show that a path is cleaned before it is judged:
// "/work/proj/../proj/dbc/a.dbc" is inside and kept as "dbc/a.dbc".
INSTANTIATE_TEST_SUITE_P(Paths, DatabasePathKeptTest,
    ::testing::Values(KeptCase { "BesideTheProject", "/work/proj/engine.dbc", "engine.dbc" },
        KeptCase { "InASubfolder", "/work/proj/dbc/车身.dbc", "dbc/车身.dbc" },
        KeptCase { "Elsewhere", "/srv/can/body.dbc", "/srv/can/body.dbc" },
        KeptCase { "FolderWithTheSamePrefix", "/work/project2/a.dbc", "/work/project2/a.dbc" },
        KeptCase { "OutAndBackIn", "/work/proj/../proj/dbc/a.dbc", "dbc/a.dbc" },
        KeptCase { "OutViaDotDot", "/work/proj/../other/a.dbc", "/work/other/a.dbc" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseSettings, AMovedProjectFindsItsFilesInTheNewFolderAndKeepsTheOthers)
{
    const std::vector<DatabaseChoice> chosen = {
        { QStringLiteral("/work/proj/dbc/engine.dbc"), DbcEncoding::kAuto },
        { QStringLiteral("/srv/can/车身.dbc"), DbcEncoding::kGbk },
    };
    QJsonObject window = Parse(R"({"busBitRate": 250000})");
    WriteDatabaseChoices(chosen, window, QStringLiteral("/work/proj"));
    EXPECT_EQ(window.value(QStringLiteral("busBitRate")).toInt(), 250000) << "other keys stay";

    EXPECT_EQ(DatabaseChoicesFromJson(window, QStringLiteral("/work/proj")), chosen);
    // The first file was stored as "dbc/engine.dbc" and is joined to the new folder; the second
    // was stored absolute and keeps both its path and its encoding.
    const std::vector<DatabaseChoice> moved = {
        { QStringLiteral("/home/me/copy/dbc/engine.dbc"), DbcEncoding::kAuto },
        { QStringLiteral("/srv/can/车身.dbc"), DbcEncoding::kGbk },
    };
    EXPECT_EQ(DatabaseChoicesFromJson(window, QStringLiteral("/home/me/copy")), moved);
}

TEST(DatabaseSettings, NoFilesLeavesTheKeyOut)
{
    // The window starts with an entry, so the empty list has to remove the key; leaving it alone
    // would bring the old file back at the next read.
    QJsonObject window = Parse(R"({"databases": [{"path": "a.dbc"}], "view": "list"})");
    WriteDatabaseChoices({}, window, QStringLiteral("/p"));
    EXPECT_FALSE(window.contains(QStringLiteral("databases")));
    EXPECT_TRUE(window.contains(QStringLiteral("view")));
}

struct StoredCase {
    const char* name;
    const char* json;
    std::vector<DatabaseChoice> choices; // for a project in /p
};

void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

class DatabaseSettingsReadTest : public ::testing::TestWithParam<StoredCase> { };

// Unusable entries are dropped one by one, and the comparison of whole lists also checks that the
// others keep their order.
TEST_P(DatabaseSettingsReadTest, TakesWhatItCanUse)
{
    const StoredCase& c = GetParam();
    EXPECT_EQ(DatabaseChoicesFromJson(Parse(c.json), QStringLiteral("/p")), c.choices);
}

// Of the six entries in the mixed array only the last has a non-empty string as its path. An
// unlisted encoding does not cost the entry its place. Reading accepts a relative path that leaves
// the folder: "../shared/c.dbc" from /p is "/shared/c.dbc".
INSTANTIATE_TEST_SUITE_P(Stored, DatabaseSettingsReadTest,
    ::testing::Values(StoredCase { "Missing", R"({})", {} },
        StoredCase { "NotAnArray", R"({"databases": "a.dbc"})", {} },
        StoredCase { "EntriesThatAreNotObjectsOrHaveNoPath",
            R"({"databases": ["a.dbc", 3, {"encoding": "gbk"}, {"path": ""}, {"path": 7}, {"path": "b.dbc"}]})",
            { { QStringLiteral("/p/b.dbc"), DbcEncoding::kAuto } } },
        StoredCase { "EncodingNotListedIsAuto",
            R"({"databases": [{"path": "a.dbc", "encoding": "latin1"}, {"path": "b.dbc", "encoding": "gbk"}]})",
            { { QStringLiteral("/p/a.dbc"), DbcEncoding::kAuto }, { QStringLiteral("/p/b.dbc"), DbcEncoding::kGbk } } },
        StoredCase { "RelativePathLeavingTheFolder", R"({"databases": [{"path": "../shared/c.dbc"}]})",
            { { QStringLiteral("/shared/c.dbc"), DbcEncoding::kAuto } } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
