/*
 * Builds an ArchiveNode tree while a persist function describes a record, then hands the tree to
 * WriteTree for the text. Store puts a local root on m_stack; the top of that stack is the node
 * that receives attributes and children. References are resolved after the description ends,
 * because an object may be referenced before or after it is written.
 */
#include "persist/archive/TextWriter.h"

#include <cstring>

#include "persist/archive/NumberText.h"

namespace Daziv {

TextWriter::TextWriter()
{
    // The mode is an inherited member, so it is assigned in the body rather than in an initialiser
    // list.
    m_mode = ArchiveModeWrite;
}

std::string TextWriter::Store(const PersistFunction& persist)
{
    ArchiveNode root;
    m_stack.assign(1, &root);
    persist(*this);
    if (!m_referenced.empty()) {
        // Runs before WriteTree so the tags reach the text. Clearing the set keeps these addresses
        // from tagging nodes of the next Store.
        TagReferencedNodes(root);
        m_referenced.clear();
    }
    // The stack points into the local root, so it is emptied before that root goes away.
    m_stack.clear();
    std::string text;
    WriteTree(text, root);
    return text;
}

void TextWriter::TagReferencedNodes(ArchiveNode& node)
{
    // The tag is the same FormatAddress text that ReferenceAddress wrote, which lets the two be
    // matched. Objects nobody refers to get no tag.
    if (node.address != nullptr && m_referenced.count(node.address) != 0)
        node.SetAttribute("address", FormatAddress(node.address));
    for (ArchiveNode& child : node.children)
        TagReferencedNodes(child);
}

void TextWriter::AddAttribute(const char* name, std::string text)
{
    // Appends without looking for an equal name, so describing a name twice gives two attributes
    // in call order.
    if (!m_stack.empty())
        m_stack.back()->attributes.emplace_back(name, std::move(text));
}

bool TextWriter::HasObject(const char* name)
{
    return CountObjects(name) != 0;
}

void TextWriter::BeginObject(const char* name, bool isList)
{
    if (!m_stack.empty())
        m_stack.push_back(&m_stack.back()->AddChild(name, isList));
}

void TextWriter::EndObject()
{
    // The root stays current until Store leaves it, whatever an unbalanced description does.
    if (m_stack.size() > 1)
        m_stack.pop_back();
}

void TextWriter::EndObject(const void* address)
{
    if (m_stack.size() > 1) {
        // The address is stored before the pop, since afterwards the top is the parent.
        m_stack.back()->address = address;
        m_stack.pop_back();
    }
}

void TextWriter::ReferenceAddress(const char* name, void*& pointer)
{
    AddAttribute(name, FormatAddress(pointer));
    // A null pointer still gets its attribute but is not a target to tag.
    if (pointer != nullptr)
        m_referenced.insert(pointer);
}

std::size_t TextWriter::CountObjects(const char* name)
{
    if (m_stack.empty())
        return 0;
    std::size_t count = 0;
    for (const ArchiveNode& child : m_stack.back()->children)
        count += child.name == name ? 1 : 0;
    return count;
}

void TextWriter::SetClassName(const std::string& className)
{
    if (!className.empty() && !m_stack.empty())
        m_stack.back()->SetAttribute("class", className);
}

std::string TextWriter::GetClassName()
{
    return std::string();
}

void TextWriter::Value(const char* name, std::string& value) { AddAttribute(name, value); }

void TextWriter::Value(const char* name, char* buffer, std::size_t size)
{
    // Stops at the first zero byte or at size, so a full buffer of 8 without a terminator gives 8
    // characters.
    AddAttribute(name, std::string(buffer, strnlen(buffer, size)));
}

void TextWriter::Value(const char* name, double& value) { AddAttribute(name, FormatDouble(value)); }
void TextWriter::Value(const char* name, float& value) { AddAttribute(name, FormatDouble(value)); }
void TextWriter::Value(const char* name, unsigned int& value) { AddAttribute(name, std::to_string(value)); }
void TextWriter::Value(const char* name, int& value) { AddAttribute(name, std::to_string(value)); }
void TextWriter::Value(const char* name, unsigned long& value) { AddAttribute(name, std::to_string(value)); }
void TextWriter::Value(const char* name, long& value) { AddAttribute(name, std::to_string(value)); }
void TextWriter::Value(const char* name, unsigned short& value) { AddAttribute(name, std::to_string(value)); }
void TextWriter::Value(const char* name, short& value) { AddAttribute(name, std::to_string(value)); }
// Small integer kinds are written as numbers, never as characters.
void TextWriter::Value(const char* name, unsigned char& value) { AddAttribute(name, std::to_string(unsigned(value))); }
// Going through signed char makes byte 0xFF read "-1" whether or not plain char is signed.
void TextWriter::Value(const char* name, char& value) { AddAttribute(name, std::to_string(int(static_cast<signed char>(value)))); }
void TextWriter::Value(const char* name, signed char& value) { AddAttribute(name, std::to_string(int(value))); }
void TextWriter::Value(const char* name, bool& value) { AddAttribute(name, value ? "1" : "0"); }

}  // namespace Daziv
