#pragma once
// Reads a record from an ArchiveNode tree. Nodes are consumed as the record enters and leaves its
// objects, so a second object of the same name, or the next element of a list, comes next.
// An object missing from the document is entered as an empty node: every member inside it reads as
// missing and keeps its value.
#include <map>
#include <string_view>
#include <vector>

#include "persist/archive/Archive.h"
#include "persist/archive/ArchiveNode.h"

namespace Daziv {

class TextReader : public Archive {
public:
    TextReader() = default;

    // Reads one record from the document text. False when the text is not a readable document;
    // the record is then untouched.
    bool Load(std::string_view text, const PersistFunction& persist);

    // Parses the document text into the tree; false leaves the tree as it was.
    virtual bool ReadTree(std::string_view text, ArchiveNode& root) = 0;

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
    const std::string* Attribute(const char* name) const;
    template <class T>
    void SignedValue(const char* name, T& value);
    template <class T>
    void UnsignedValue(const char* name, T& value);

    ArchiveNode m_emptyNode;  // stands for every object missing from the document
    std::vector<ArchiveNode*> m_stack;
    std::map<uint64_t, void*> m_addressMap;  // address text in the document -> object in memory
};

}  // namespace Daziv
