#include "persist/archive/JsonWriter.h"

#include <picojson.h>

namespace Daziv {
namespace {

picojson::value ToJson(const ArchiveNode& node)
{
    if (node.isList) {
        picojson::array array;
        array.reserve(node.children.size());
        for (const ArchiveNode& child : node.children)
            array.push_back(ToJson(child));
        return picojson::value(std::move(array));
    }
    picojson::object object;
    for (const auto& [name, text] : node.attributes)
        object[name] = picojson::value(text);  // a later attribute of the same name wins
    for (const ArchiveNode& child : node.children)
        object.emplace(child.name, ToJson(child));  // a name already taken keeps its value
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
    if (!root.children.empty())
        document.emplace(root.children.front().name, ToJson(root.children.front()));
    out = WithCrLf(picojson::value(std::move(document)).serialize(m_bPretty));
}

}  // namespace Daziv
