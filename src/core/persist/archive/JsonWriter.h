#pragma once
// Writes the tree as JSON text. Pretty output is indented by two spaces per level, with CR LF line
// ends and one line break after the document, the form stored files have always had.
#include "persist/archive/TextEncoding.h"
#include "persist/archive/TextWriter.h"

namespace Daziv {

class JsonWriter : public TextWriter {
public:
    void WriteTree(std::string& out, const ArchiveNode& root) override;

    bool m_bPretty = true;
    // The encoding texts are written in; the record's texts are UTF-8.
    TextEncoding m_encoding = TextEncoding::Utf8;
};

}  // namespace Daziv
