#pragma once
// Reads a record from JSON text: objects become nodes, arrays become list nodes whose elements
// must be objects, every other value becomes an attribute holding its JSON text. Texts come out as
// UTF-8 whatever the document's encoding was (see TextEncoding.h).
#include "persist/archive/TextEncoding.h"
#include "persist/archive/TextReader.h"

namespace Daziv {

class JsonReader : public TextReader {
public:
    // Arrays and objects nested deeper than this are refused before the parser sees them: the
    // parser recurses once per level.
    static constexpr int kMaxNesting = 64;

    bool ReadTree(std::string_view text, ArchiveNode& root) override;

    // The encoding of the texts in the last document read: a document that is not valid UTF-8
    // was written with the Windows code page and is read as GB18030.
    TextEncoding Encoding() const { return m_encoding; }

private:
    TextEncoding m_encoding = TextEncoding::Utf8;
};

}  // namespace Daziv
