#include "persist/archive/JsonReader.h"

#include <picojson.h>

#include <exception>

namespace Daziv {
namespace {

// Deepest nesting of arrays and objects in the first JSON value of the text, counted without
// parsing, stopping early once the limit is passed.
bool NestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return true;
        } else if (c == '}' || c == ']') {
            if (--depth <= 0)
                return false;  // the first value has ended; the parser looks no further
        }
    }
    return false;
}

bool FillNode(ArchiveNode& node, const picojson::object& object, TextEncoding encoding);

bool FillMember(ArchiveNode& node, const std::string& key, const picojson::value& value,
                TextEncoding encoding)
{
    // The parser takes string bytes as they stand, so texts are decoded only once parsed: a GBK
    // character whose second byte is a backslash was escaped by the writer like any backslash.
    const std::string name = DecodeText(key, encoding);
    if (value.is<picojson::object>())
        return FillNode(node.AddChild(name, false), value.get<picojson::object>(), encoding);
    if (value.is<picojson::array>()) {
        ArchiveNode& list = node.AddChild(name, true);
        for (const picojson::value& element : value.get<picojson::array>()) {
            // An element that is not an object has no place in a record: the document is unreadable.
            if (!element.is<picojson::object>())
                return false;
            if (!FillNode(list.AddChild(std::string(), false), element.get<picojson::object>(), encoding))
                return false;
        }
        return true;
    }
    // Strings as they stand; numbers, booleans and null through their JSON text.
    node.attributes.emplace_back(name, DecodeText(value.to_str(), encoding));
    return true;
}

bool FillNode(ArchiveNode& node, const picojson::object& object, TextEncoding encoding)
{
    for (const auto& [key, value] : object) {
        if (!FillMember(node, key, value, encoding))
            return false;
    }
    return true;
}

}  // namespace

bool JsonReader::ReadTree(std::string_view text, ArchiveNode& root)
{
    if (NestsDeeperThan(text, kMaxNesting))
        return false;
    picojson::value document;
    std::string error;
    try {
        picojson::parse(document, text.begin(), text.end(), &error);
    } catch (const std::exception&) {
        // The parser throws for a number it cannot hold (1e999 overflows to infinity) and when
        // memory runs out; either way the document cannot be read.
        return false;
    }
    if (!error.empty() || !document.is<picojson::object>())
        return false;
    const TextEncoding encoding = DetectTextEncoding(text);
    ArchiveNode parsed;
    if (!FillNode(parsed, document.get<picojson::object>(), encoding))
        return false;
    m_encoding = encoding;
    for (auto& attribute : parsed.attributes)
        root.attributes.push_back(std::move(attribute));
    for (ArchiveNode& child : parsed.children)
        child.parent = &root;
    root.children.splice(root.children.end(), parsed.children);
    return true;
}

}  // namespace Daziv
