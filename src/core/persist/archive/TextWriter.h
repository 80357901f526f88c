/*
 * Serves as the common base of text formats: it collects the record, and a derived class supplies
 * WriteTree to turn the tree into text. Work goes through Store, which sets up the stack that the
 * overrides below act on.
 */
#pragma once
// Writes a record into an ArchiveNode tree: each object becomes a node, each leaf member a text
// attribute of its node.
#include <set>
#include <string>
#include <vector>

#include "persist/archive/Archive.h"
#include "persist/archive/ArchiveNode.h"

namespace Daziv {

class TextWriter : public Archive {
public:
    TextWriter();

    // Writes one record and returns the document text.
    std::string Store(const PersistFunction& persist);

    // Called once per Store, after referenced nodes are tagged, with out empty. Attributes
    // described outside an object are on root itself.
    virtual void WriteTree(std::string& out, const ArchiveNode& root) = 0;

    bool HasObject(const char* name) override;
    void BeginObject(const char* name, bool isList) override;
    void EndObject() override;
    void EndObject(const void* address) override;
    void ReferenceAddress(const char* name, void*& pointer) override;
    std::size_t CountObjects(const char* name) override;
    void SetClassName(const std::string& className) override;
    std::string GetClassName() override;

    void Value(const char* name, std::string& value) override;
    void Value(const char* name, char* buffer, std::size_t size) override;
    void Value(const char* name, double& value) override;
    void Value(const char* name, float& value) override;
    void Value(const char* name, unsigned int& value) override;
    void Value(const char* name, int& value) override;
    void Value(const char* name, unsigned long& value) override;
    void Value(const char* name, long& value) override;
    void Value(const char* name, unsigned short& value) override;
    void Value(const char* name, short& value) override;
    void Value(const char* name, unsigned char& value) override;
    void Value(const char* name, char& value) override;
    void Value(const char* name, signed char& value) override;
    void Value(const char* name, bool& value) override;

private:
    void AddAttribute(const char* name, std::string text);
    void TagReferencedNodes(ArchiveNode& node);

    // Path from the root to the open object, not owning. Children are added only to the last node,
    // so a growing child container cannot move a node that is on the path.
    std::vector<ArchiveNode*> m_stack;
    // Non-null addresses referenced during the current Store.
    std::set<const void*> m_referenced;
};

}  // namespace Daziv
