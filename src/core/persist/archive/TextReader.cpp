/*
 * Fills a record by running its persist function against a parsed tree, with a stack of current
 * nodes deciding where each named value is looked up. Load may run that function twice: the first
 * pass fills members and records which stored address belongs to which object, the second hands
 * out pointers whose targets came later in the document. Both passes share the address map. Each
 * BeginObject needs a matching EndObject, since leaving a node also removes it from the tree.
 */
#include "persist/archive/TextReader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "persist/archive/NumberText.h"

namespace Daziv {

bool TextReader::Load(std::string_view text, const PersistFunction& persist)
{
    ArchiveNode firstPassTree;
    if (!ReadTree(text, firstPassTree))
        return false;
    // The first pass consumes its tree; the resolve pass needs it whole.
    ArchiveNode resolveTree(firstPassTree);

    m_mode = ArchiveModeRead;
    m_stack.assign(1, &firstPassTree);
    persist(*this);
    m_stack.clear();

    // The map gains entries only from stored addresses and non-zero references; without them there
    // is nothing to resolve and one pass is enough. It has to survive until the second pass ends,
    // because that pass reads the objects found by the first.
    if (!m_addressMap.empty()) {
        m_mode = ArchiveModeResolve;
        m_stack.assign(1, &resolveTree);
        persist(*this);
        m_stack.clear();
        m_addressMap.clear();
    }
    m_listMap.clear();
    return true;
}

const std::string* TextReader::Attribute(const char* name) const
{
    return m_stack.empty() ? nullptr : m_stack.back()->FindAttribute(name);
}

bool TextReader::HasObject(const char* name)
{
    if (m_stack.empty())
        return false;
    for (const ArchiveNode& child : m_stack.back()->children) {
        if (child.name == name)
            return true;
    }
    return false;
}

void TextReader::BeginObject(const char* name, bool /*isList*/)
{
    // A missing object still pushes a node, so the matching EndObject pops the right one. The
    // empty node has no children, so objects nested inside a missing one land on it as well.
    ArchiveNode* next = &m_emptyNode;
    if (!m_stack.empty()) {
        ArchiveNode& current = *m_stack.back();
        for (ArchiveNode& child : current.children) {
            if (current.isList || child.name == name) {
                next = &child;
                break;
            }
        }
    }
    m_stack.push_back(next);
}

void TextReader::EndObject()
{
    if (m_stack.empty())
        return;
    ArchiveNode* node = m_stack.back();
    m_stack.pop_back();
    // The shared empty node and the root belong to no sibling list, so they are only popped.
    if (node == &m_emptyNode || node->parent == nullptr)
        return;
    // Consume the node, so the next object of that name (or the next list element) comes up.
    auto& siblings = node->parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (&*it == node) {
            // Erasing destroys the node and its whole subtree, so nothing may use the node after
            // this.
            siblings.erase(it);
            break;
        }
    }
}

void TextReader::EndObject(const void* address)
{
    if (m_stack.empty())
        return;
    // The address is read before the node is left, since EndObject() erases the node together with
    // its attributes. If two objects carry the same address, the first non-null one stays in the
    // map.
    if (const std::string* text = Attribute("address")) {
        if (const auto key = ParseAddress(*text)) {
            // A Reference that came before its target left a null placeholder: fill it in, so the
            // resolve pass can hand the pointer its object.
            void*& entry = m_addressMap[*key];
            if (entry == nullptr)
                entry = const_cast<void*>(address);
        }
    }
    EndObject();
}

void TextReader::ReferenceAddress(const char* name, void*& pointer)
{
    const std::string* text = Attribute(name);
    if (text == nullptr)
        return;
    const auto key = ParseAddress(*text);
    if (!key)
        return;
    if (*key == 0) {
        pointer = nullptr;
        return;
    }
    // With a reference to "1f" ahead of its object, the first pass stores null under 0x1f and
    // returns null; EndObject then fills the entry, and the resolve pass returns the object. An
    // address no object claims stays null.
    pointer = m_addressMap.try_emplace(*key, nullptr).first->second;
}

// Counts what is still unconsumed: a list of three gives 2 once its first element has been ended,
// so a loop bound has to be taken before the loop starts.
std::size_t TextReader::CountObjects(const char* name)
{
    if (m_stack.empty())
        return 0;
    const ArchiveNode& current = *m_stack.back();
    if (current.isList)
        return current.children.size();
    std::size_t count = 0;
    for (const ArchiveNode& child : current.children)
        count += child.name == name ? 1 : 0;
    return count;
}

void TextReader::SetClassName(const std::string& /*className*/) {}

std::string TextReader::GetClassName()
{
    const std::string* text = Attribute("class");
    return text ? *text : std::string();
}

void TextReader::Value(const char* name, std::string& value)
{
    if (const std::string* text = Attribute(name))
        value = *text;
}

void TextReader::Value(const char* name, char* buffer, std::size_t size)
{
    const std::string* text = Attribute(name);
    if (text == nullptr || size == 0)
        return;
    // Longer texts are cut to leave room for the terminator: with size 4, "abcde" is stored as
    // "abc". The check for size 0 above keeps size - 1 from wrapping around.
    const std::size_t length = std::min(text->size(), size - 1);
    std::memcpy(buffer, text->data(), length);
    buffer[length] = '\0';
}

void TextReader::Value(const char* name, double& value)
{
    if (const std::string* text = Attribute(name)) {
        if (const auto parsed = ParseDouble(*text))
            value = *parsed;
    }
}

void TextReader::Value(const char* name, float& value)
{
    const std::string* text = Attribute(name);
    const auto parsed = text ? ParseDouble(*text) : std::nullopt;
    if (!parsed)
        return;
    // A finite number beyond the float range has no float value; keep the old one.
    if (std::isfinite(*parsed) && std::fabs(*parsed) > double(FLT_MAX))
        return;
    value = static_cast<float>(*parsed);
}

// The range check is the 32-bit one whatever T is: 300 read into a signed char becomes 44, while
// 3000000000 leaves even a 64-bit long unchanged.
template <class T>
void TextReader::SignedValue(const char* name, T& value)
{
    if (const std::string* text = Attribute(name)) {
        if (const auto parsed = ParseSigned32(*text))
            value = static_cast<T>(*parsed);  // keeps the low bits for narrower members
    }
}

template <class T>
void TextReader::UnsignedValue(const char* name, T& value)
{
    if (const std::string* text = Attribute(name)) {
        if (const auto parsed = ParseUnsigned32(*text))
            value = static_cast<T>(*parsed);
    }
}

void TextReader::Value(const char* name, unsigned int& value) { UnsignedValue(name, value); }
void TextReader::Value(const char* name, int& value) { SignedValue(name, value); }
void TextReader::Value(const char* name, unsigned long& value) { UnsignedValue(name, value); }
void TextReader::Value(const char* name, long& value) { SignedValue(name, value); }
void TextReader::Value(const char* name, unsigned short& value) { UnsignedValue(name, value); }
void TextReader::Value(const char* name, short& value) { SignedValue(name, value); }
void TextReader::Value(const char* name, unsigned char& value) { UnsignedValue(name, value); }
// Character members are stored as numbers, so "65" gives 'A'.
void TextReader::Value(const char* name, char& value) { SignedValue(name, value); }
void TextReader::Value(const char* name, signed char& value) { SignedValue(name, value); }

void TextReader::Value(const char* name, bool& value)
{
    // Only these two exact texts mean false; any other text, such as "1" or "true", sets the
    // member to true.
    if (const std::string* text = Attribute(name))
        value = !(*text == "0" || *text == "false");
}

}  // namespace Daziv
