/*
 * Implements a tree node that owns its children by value while each child points back at its
 * parent. Copying or moving a node changes the address those children must point to, so the
 * constructors and assignments all lead to AdoptChildren.
 */
#include "persist/archive/ArchiveNode.h"

namespace Daziv {

// A copy starts detached, with no parent. Copying the children runs this constructor for each,
// which repairs the deeper levels.
ArchiveNode::ArchiveNode(const ArchiveNode& other)
    : address(other.address),
      parent(nullptr),
      isList(other.isList),
      name(other.name),
      attributes(other.attributes),
      children(other.children)
{
    AdoptChildren();
}

ArchiveNode::ArchiveNode(ArchiveNode&& other) noexcept
    : address(other.address),
      parent(nullptr),
      isList(other.isList),
      name(std::move(other.name)),
      attributes(std::move(other.attributes)),
      children(std::move(other.children))
{
    AdoptChildren();
}

ArchiveNode& ArchiveNode::operator=(const ArchiveNode& other)
{
    if (this != &other) {
        // The full copy comes first so that a node can be assigned from one of its own
        // descendants, which replacing the children destroys.
        ArchiveNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ArchiveNode& ArchiveNode::operator=(ArchiveNode&& other) noexcept
{
    if (this != &other) {
        // The parent is left alone: the node keeps its place in its tree and only its content
        // changes.
        address = other.address;
        isList = other.isList;
        name = std::move(other.name);
        attributes = std::move(other.attributes);
        children = std::move(other.children);
        AdoptChildren();
    }
    return *this;
}

void ArchiveNode::AdoptChildren()
{
    for (ArchiveNode& child : children)
        child.parent = this;
}

ArchiveNode& ArchiveNode::AddChild(std::string childName, bool childIsList)
{
    ArchiveNode& child = children.emplace_back();
    child.parent = this;
    child.isList = childIsList;
    child.name = std::move(childName);
    return child;
}

const std::string* ArchiveNode::FindAttribute(std::string_view attributeName) const
{
    for (const auto& [key, text] : attributes) {
        if (key == attributeName)
            return &text;
    }
    return nullptr;
}

void ArchiveNode::SetAttribute(std::string attributeName, std::string text)
{
    for (auto& [key, value] : attributes) {
        if (key == attributeName) {
            value = std::move(text);
            return;
        }
    }
    attributes.emplace_back(std::move(attributeName), std::move(text));
}

}  // namespace Daziv
