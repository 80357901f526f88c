#pragma once
// Which frames a list shows: direction, frame type, identifier ranges and masks, and data bytes a
// frame must contain. A frame is shown when it passes every criterion that is set. Filtering only
// hides rows from a view; counting, logging and the row store never see a filter.
//
// The two texts the user types are parsed here, with a reason for a text that cannot be read:
//   identifiers  "100-1FF, 18FF0000/FFFF0000, 7E0"  ranges, value/mask pairs and single values,
//                separated by commas or blanks, hexadecimal with an optional 0x
//   data bytes   "11 22" or "1122"                  whole bytes, at most eight
//   messages     "EngineData, EngineData.Speed>3000" names from the window's signal databases
//                (see MessageFilter.h)
#include <QString>
#include <cstdint>
#include <vector>

#include "channel/CanFrame.h"
#include "signals/MessageFilter.h"

enum class DirectionChoice : uint8_t { kAny, kSend, kReceive };
enum class FrameTypeChoice : uint8_t { kAny, kStandard, kExtended };

// One identifier criterion: a range low..high (a single value is a range of one), or a value
// under a mask (the identifier's masked bits equal the value's masked bits).
struct IdentifierTerm {
    enum Kind : uint8_t { kRange, kMask };
    Kind kind = kRange;
    uint32_t first = 0; // low end, or the value
    uint32_t second = 0; // high end, or the mask

    bool Matches(uint32_t id) const
    {
        return kind == kRange ? id >= first && id <= second : (id & second) == (first & second);
    }
    bool operator==(const IdentifierTerm&) const = default;
};

struct IdentifierListResult {
    std::vector<IdentifierTerm> terms; // empty text: no terms
    QString error; // empty when the text was read
    bool Ok() const { return error.isEmpty(); }
};

struct DataBytesResult {
    std::vector<uint8_t> bytes;
    QString error;
    bool Ok() const { return error.isEmpty(); }
};

IdentifierListResult ParseIdentifierList(const QString& text);
DataBytesResult ParseDataBytes(const QString& text);

class FrameFilter {
public:
    DirectionChoice direction = DirectionChoice::kAny;
    FrameTypeChoice type = FrameTypeChoice::kAny;
    std::vector<IdentifierTerm> identifiers; // empty: every identifier; else any term matches
    std::vector<uint8_t> dataContains; // empty: any data; else these bytes in a row
    MessageFilter messages; // no terms: any message or none

    // False when every frame passes: the list then needs no index of its own.
    bool IsActive() const
    {
        return direction != DirectionChoice::kAny || type != FrameTypeChoice::kAny || !identifiers.empty()
            || !dataContains.empty() || messages.IsActive();
    }
    bool Matches(const CanFrame& frame) const;
};

// What the filter bar holds, and the filter it gives. A text that cannot be read filters nothing
// (its criterion stays unset) and says why; the other criteria still apply.
struct FilterTexts {
    DirectionChoice direction = DirectionChoice::kAny;
    FrameTypeChoice type = FrameTypeChoice::kAny;
    QString identifiers;
    QString data;
    QString messages;

    bool operator==(const FilterTexts&) const = default;
};

struct FilterBuild {
    FrameFilter filter;
    QString identifierError;
    QString dataError;
    QString messageError;
};

// databases: the window's, which message names are looked up in (none: a name is an error).
FilterBuild BuildFilter(const FilterTexts& texts, std::shared_ptr<const SignalDatabases> databases = {});
