#include "persist/archive/JsonWriter.h"

#include <picojson.h>

namespace Daziv {
namespace {

// Texts are encoded before serialising: the serialiser then escapes every backslash byte, also
// the second byte of a GBK character, as the writer on Windows did.
picojson::value ToJson(const ArchiveNode& node, TextEncoding encoding)
{
    if (node.isList) {
        picojson::array array;
        array.reserve(node.children.size());
        for (const ArchiveNode& child : node.children)
            array.push_back(ToJson(child, encoding));
        return picojson::value(std::move(array));
    }
    picojson::object object;
    for (const auto& [name, text] : node.attributes)
        object[EncodeText(name, encoding)] = picojson::value(EncodeText(text, encoding));  // a later one wins
    for (const ArchiveNode& child : node.children)
        object.emplace(EncodeText(child.name, encoding), ToJson(child, encoding));  // the first one stays
    return picojson::value(std::move(object));
}

std::string WithCrLf(const std::string& text)
{
    // Line breaks occur only between tokens: strings carry theirs escaped.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

void JsonWriter::WriteTree(std::string& out, const ArchiveNode& root)
{
    picojson::object document;
    if (!root.children.empty()) {
        const ArchiveNode& record = root.children.front();
        document.emplace(EncodeText(record.name, m_encoding), ToJson(record, m_encoding));
    }
    out = WithCrLf(picojson::value(std::move(document)).serialize(m_bPretty));
}

}  // namespace Daziv
