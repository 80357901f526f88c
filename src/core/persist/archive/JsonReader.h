#pragma once
// Reads a record from JSON text: objects become nodes, arrays become list nodes whose elements
// must be objects, every other value becomes an attribute holding its JSON text.
#include "persist/archive/TextReader.h"

namespace Daziv {

class JsonReader : public TextReader {
public:
    // Arrays and objects nested deeper than this are refused before the parser sees them: the
    // parser recurses once per level.
    static constexpr int kMaxNesting = 64;

    bool ReadTree(std::string_view text, ArchiveNode& root) override;
};

}  // namespace Daziv
