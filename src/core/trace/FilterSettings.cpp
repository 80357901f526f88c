/*
 * Converts a filter's choices and texts to and from the JSON object nested in a window's object.
 * Reading is all or nothing: Choice and Text return nullopt for a damaged value, and
 * FilterTextsFromJson gives defaults unless all five were read. The name arrays serve both
 * directions, so a choice is stored by name and turned back into the enum by its position.
 */
#include "trace/FilterSettings.h"

#include <array>
#include <optional>

namespace {
const QString kFilter = QStringLiteral("filter");
const QString kDirection = QStringLiteral("direction");
const QString kFrameType = QStringLiteral("frameType");
const QString kIdentifiers = QStringLiteral("identifiers");
const QString kData = QStringLiteral("data");
const QString kMessages = QStringLiteral("messages");

// Indexed by the choice's value.
const std::array<QString, 3> kDirectionNames
    = { QStringLiteral("any"), QStringLiteral("send"), QStringLiteral("receive") };
// Same order as FrameTypeChoice: "extended" at index 2 reads back as kExtended.
const std::array<QString, 3> kTypeNames
    = { QStringLiteral("any"), QStringLiteral("standard"), QStringLiteral("extended") };

// The index of a listed name; a missing key is the first (the default), anything else is damage.
std::optional<int> Choice(const QJsonObject& filter, const QString& key, const std::array<QString, 3>& names)
{
    // An absent key gives Undefined, while an explicit JSON null does not, so null counts as
    // damage.
    const QJsonValue v = filter.value(key);
    if (v.isUndefined())
        return 0;
    for (size_t i = 0; i < names.size(); ++i) {
        // The comparison is exact: "Send" matches no name and gives nullopt.
        if (v.isString() && v.toString() == names[i])
            return int(i);
    }
    return std::nullopt;
}

std::optional<QString> Text(const QJsonObject& filter, const QString& key)
{
    const QJsonValue v = filter.value(key);
    if (v.isUndefined())
        return QString();
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}
} // namespace

FilterTexts FilterTextsFromJson(const QJsonObject& window)
{
    const QJsonValue value = window.value(kFilter);
    if (!value.isObject())
        return {};
    const QJsonObject filter = value.toObject();
    const std::optional<int> direction = Choice(filter, kDirection, kDirectionNames);
    const std::optional<int> type = Choice(filter, kFrameType, kTypeNames);
    const std::optional<QString> identifiers = Text(filter, kIdentifiers);
    const std::optional<QString> data = Text(filter, kData);
    const std::optional<QString> messages = Text(filter, kMessages);
    // Tests whether each value was read, not what it holds: choice 0 and an empty text both pass.
    if (!direction || !type || !identifiers || !data || !messages)
        return {};
    FilterTexts t;
    t.direction = DirectionChoice(*direction);
    t.type = FrameTypeChoice(*type);
    t.identifiers = *identifiers;
    t.data = *data;
    t.messages = *messages;
    return t;
}

void WriteFilterTexts(const FilterTexts& texts, QJsonObject& window)
{
    QJsonObject filter;
    // The index is not checked, so the choice must be one of the enumerators.
    filter.insert(kDirection, kDirectionNames[size_t(texts.direction)]);
    filter.insert(kFrameType, kTypeNames[size_t(texts.type)]);
    filter.insert(kIdentifiers, texts.identifiers);
    filter.insert(kData, texts.data);
    filter.insert(kMessages, texts.messages);
    // Replaces an existing "filter" as a whole; nothing from the old object is merged.
    window.insert(kFilter, filter);
}
