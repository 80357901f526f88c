// A frame list's filter in the project's sidecar: written and read back, and what a damaged or
// missing "filter" key gives (no filter at all, never half of one).
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "trace/FilterSettings.h"

namespace {

FilterTexts Texts(DirectionChoice d, FrameTypeChoice t, const char* ids, const char* data)
{
    FilterTexts f;
    f.direction = d;
    f.type = t;
    f.identifiers = QString::fromUtf8(ids);
    f.data = QString::fromUtf8(data);
    return f;
}

// Starts from an object that already holds a "view" key, writes the filter into it and reads it
// back. The third case holds texts that the filter parser cannot read, "1G" and "1"; they must
// survive because the sidecar keeps what was typed, not what was parsed.
TEST(FilterSettings, WrittenTextsReadBackAsTheyWereAndOtherKeysStay)
{
    const FilterTexts cases[] = {
        {},
        Texts(DirectionChoice::kReceive, FrameTypeChoice::kExtended, "100-1FF, 18FF0000/FFFF0000", "11 22"),
        Texts(
            DirectionChoice::kSend, FrameTypeChoice::kStandard, "1G", "1"), // unreadable texts kept as typed
    };
    for (const FilterTexts& texts : cases) {
        SCOPED_TRACE(texts.identifiers.toStdString());
        QJsonObject window { { QStringLiteral("view"), QStringLiteral("byId") } };
        WriteFilterTexts(texts, window);
        EXPECT_EQ(window.value(QStringLiteral("view")).toString(), QStringLiteral("byId"));
        EXPECT_EQ(FilterTextsFromJson(window), texts);
    }
}

struct StoredCase {
    const char* name;
    const char* window; // the window's object as JSON
    FilterTexts expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// StoredCase.
void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredFilter : public ::testing::TestWithParam<StoredCase> { };

TEST_P(StoredFilter, GivesTheFilterOrNone)
{
    // Text that is not valid JSON would turn into an empty object here and look like the Missing
    // case, so the case texts must stay well-formed.
    const QJsonObject window = QJsonDocument::fromJson(GetParam().window).object();
    EXPECT_EQ(FilterTextsFromJson(window), GetParam().expected);
}

// An absent key falls back to its default, but one unusable value drops the whole filter: in
// TextOfWrongKind the number 256 for identifiers also discards the valid direction "send".
INSTANTIATE_TEST_SUITE_P(Cases, StoredFilter,
    ::testing::Values(StoredCase { "Missing", R"({"view": "list"})", {} },
        StoredCase { "NotAnObject", R"({"filter": "100-1FF"})", {} },
        StoredCase { "OnlySomeKeys", R"({"filter": {"identifiers": "7E0"}})",
            Texts(DirectionChoice::kAny, FrameTypeChoice::kAny, "7E0", "") },
        StoredCase { "UnlistedDirection", R"({"filter": {"direction": "up", "identifiers": "7E0"}})", {} },
        StoredCase { "TypeOfWrongKind", R"({"filter": {"frameType": 1, "data": "11"}})", {} },
        StoredCase { "TextOfWrongKind", R"({"filter": {"direction": "send", "identifiers": 256}})", {} },
        StoredCase { "UnknownKeysIgnored", R"({"filter": {"frameType": "standard", "later": [1]}})",
            Texts(DirectionChoice::kAny, FrameTypeChoice::kStandard, "", "") }),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

} // namespace
