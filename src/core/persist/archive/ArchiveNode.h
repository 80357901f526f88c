#pragma once
// One node of the in-memory tree that sits between a record and its JSON text: objects become
// nodes, leaf members become named text attributes of their node.
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Daziv {

struct ArchiveNode {
    const void* address = nullptr;  // the object this node describes, recorded when it ends
    ArchiveNode* parent = nullptr;  // null for a root
    bool isList = false;            // a JSON array rather than an object
    std::string name;               // key in the parent; empty for elements of a list read from JSON
    std::vector<std::pair<std::string, std::string>> attributes;
    // A std::list keeps every node at a fixed address while siblings are added or consumed, so
    // parent pointers and the reader's stack of current nodes stay valid.
    std::list<ArchiveNode> children;

    ArchiveNode() = default;
    ArchiveNode(const ArchiveNode& other);
    ArchiveNode(ArchiveNode&& other) noexcept;
    ArchiveNode& operator=(const ArchiveNode& other);
    ArchiveNode& operator=(ArchiveNode&& other) noexcept;
    ~ArchiveNode() = default;

    ArchiveNode& AddChild(std::string childName, bool childIsList);
    // The text of the first attribute of that name, or null.
    const std::string* FindAttribute(std::string_view attributeName) const;
    void SetAttribute(std::string attributeName, std::string text);  // replaces the first of that name

private:
    void AdoptChildren();  // points every direct child back at this node
};

}  // namespace Daziv
