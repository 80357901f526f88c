#pragma once
// A record describes its members once, in one persist function, and the same description both
// writes the record and reads it back. Archive is the set of operations such a description may use;
// TextWriter/TextReader implement them over an ArchiveNode tree, JsonWriter/JsonReader turn that
// tree into JSON text and back.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Daziv {

enum ArchiveMode : int32_t {
    ArchiveModeRead = 0,     // first pass of a read
    ArchiveModeWrite = 1,
    ArchiveModeResolve = 2,  // second pass of a read, run only when pointers must be resolved
};

class Archive;
using PersistFunction = std::function<void(Archive&)>;

class Archive {
public:
    virtual ~Archive() = default;

    ArchiveMode GetMode() const { return m_mode; }
    bool IsWriting() const { return m_mode == ArchiveModeWrite; }

    virtual bool HasObject(const char* name) = 0;
    virtual void BeginObject(const char* name, bool isList) = 0;
    virtual void EndObject() = 0;
    virtual void EndObject(const void* address) = 0;
    virtual void ReferenceAddress(const char* name, void*& pointer) = 0;
    virtual std::size_t CountObjects(const char* name) = 0;
    virtual void SetClassName(const std::string& className) = 0;
    virtual std::string GetClassName() = 0;

    virtual void Value(const char* name, std::string& value) = 0;
    virtual void Value(const char* name, char* buffer, std::size_t size) = 0;
    virtual void Value(const char* name, double& value) = 0;
    virtual void Value(const char* name, float& value) = 0;
    virtual void Value(const char* name, unsigned int& value) = 0;
    virtual void Value(const char* name, int& value) = 0;
    virtual void Value(const char* name, unsigned long& value) = 0;
    virtual void Value(const char* name, long& value) = 0;
    virtual void Value(const char* name, unsigned short& value) = 0;
    virtual void Value(const char* name, short& value) = 0;
    virtual void Value(const char* name, unsigned char& value) = 0;
    virtual void Value(const char* name, char& value) = 0;
    virtual void Value(const char* name, signed char& value) = 0;
    virtual void Value(const char* name, bool& value) = 0;

    // A pointer member: written as the pointer's text, read back as the address of the object
    // that carried the same text in its "address" attribute.
    template <class T>
    void Reference(const char* name, T*& pointer)
    {
        void* untyped = pointer;
        ReferenceAddress(name, untyped);
        pointer = static_cast<T*>(untyped);
    }

    // Element addresses created by the first read pass in each container, for the resolve pass.
    std::vector<void*>& ListEntry(const void* container) { return m_listMap[container]; }
    void EraseListEntry(const void* container) { m_listMap.erase(container); }

protected:
    ArchiveMode m_mode = ArchiveModeRead;
    std::map<const void*, std::vector<void*>> m_listMap;
};

// A container of records. In JSON it is an array with one object per element. Reading appends;
// elementMembers(archive, element) describes one element's members.
template <class T, class ElementMembers>
void PersistRecordList(Archive& archive, const char* name, std::vector<T>& list,
                       ElementMembers elementMembers)
{
    archive.BeginObject(name, true);
    switch (archive.GetMode()) {
    case ArchiveModeWrite:
        for (T& element : list) {
            archive.BeginObject("item", false);
            elementMembers(archive, element);
            archive.EndObject(&element);
        }
        break;
    case ArchiveModeRead: {
        const std::size_t count = archive.CountObjects("item");
        std::vector<void*>& addresses = archive.ListEntry(&list);
        addresses.reserve(count);
        // Reserved up front, so the addresses handed to the resolve pass stay valid.
        list.reserve(list.size() + count);
        for (std::size_t i = 0; i < count; ++i) {
            T fresh{};
            archive.BeginObject("item", false);
            elementMembers(archive, fresh);
            T& appended = list.emplace_back(std::move(fresh));
            addresses.push_back(&appended);
            archive.EndObject(&appended);
        }
        break;
    }
    case ArchiveModeResolve: {
        const std::vector<void*> addresses = archive.ListEntry(&list);
        for (void* address : addresses) {
            T& element = *static_cast<T*>(address);
            archive.BeginObject("item", false);
            elementMembers(archive, element);
            archive.EndObject(&element);
        }
        archive.EraseListEntry(&list);
        break;
    }
    }
    archive.EndObject(&list);
}

// A fixed array of N plain values. In JSON: an array of objects, each with the one key "value".
template <class T, std::size_t N>
void PersistFixedArray(Archive& archive, const char* name, T (&array)[N])
{
    archive.BeginObject(name, true);
    std::size_t count = N;
    if (!archive.IsWriting())
        count = std::min(archive.CountObjects("item"), N);
    for (std::size_t i = 0; i < count; ++i) {
        archive.BeginObject("item", false);
        archive.Value("value", array[i]);
        archive.EndObject(&array[i]);
    }
    archive.EndObject(&array);
}

}  // namespace Daziv
