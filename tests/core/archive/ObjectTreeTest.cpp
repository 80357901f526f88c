// Objects, lists, missing objects, pointers and type names through a write and a read.
#include <gtest/gtest.h>
#include <picojson.h>

#include <vector>

#include "persist/archive/Archive.h"
#include "persist/archive/JsonReader.h"
#include "persist/archive/JsonWriter.h"

namespace {

using Daziv::Archive;

bool Read(std::string_view text, const Daziv::PersistFunction& persist)
{
    Daziv::JsonReader reader;
    return reader.Load(text, persist);
}

std::string Write(const Daziv::PersistFunction& persist)
{
    Daziv::JsonWriter writer;
    return writer.Store(persist);
}

// Inside a list, CountObjects tells how many elements are still to come, so it falls from 3 to 0
// as they are entered and can serve as a loop condition.
TEST(ArchiveRead, ListHandsOutElementsInOrderThenTheEmptyNode)
{
    std::vector<int> seen;
    std::vector<std::size_t> counts;
    // A value the document does not contain, so any write past the end of the list would show.
    int afterEnd = -1;
    ASSERT_TRUE(Read(R"({"rec": {"list": [{"v": "1"}, {"v": "2"}, {"v": "3"}]}})", [&](Archive& ar) {
        ar.BeginObject("rec", false);
        ar.BeginObject("list", true);
        for (int k = 0; k < 3; ++k) {
            counts.push_back(ar.CountObjects("item"));
            int v = 0;
            ar.BeginObject("item", false);  // list elements have no names; any name finds the next
            ar.Value("v", v);
            ar.EndObject();
            seen.push_back(v);
        }
        counts.push_back(ar.CountObjects("item"));
        // Entering an element past the end is allowed and gives an empty node; it still needs its
        // own EndObject, or the later calls would close the wrong level.
        ar.BeginObject("item", false);
        ar.Value("v", afterEnd);
        ar.EndObject();
        ar.EndObject();
        ar.EndObject();
    }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(counts, (std::vector<std::size_t>{3, 2, 1, 0}));
    EXPECT_EQ(afterEnd, -1) << "a member of a missing object keeps its value";
}

// Each BeginObject on a missing name still opens a level. After the two matching EndObject calls
// the reader is back at the top, where "rec" is found as usual.
TEST(ArchiveRead, MissingObjectsLeaveEveryMemberInsideThem)
{
    int inner = 5;
    int sibling = 6;
    // Starts at a value that cannot be the answer, so the 0 checked below must come from
    // CountObjects.
    std::size_t count = 99;
    ASSERT_TRUE(Read(R"({"other": {"inner": "1"}, "rec": {"sibling": "2"}})", [&](Archive& ar) {
        ar.BeginObject("absent", false);
        ar.BeginObject("other", false);  // inside a missing object, even a name the document has is missing
        ar.Value("inner", inner);
        count = ar.CountObjects("other");
        ar.EndObject();
        ar.EndObject();
        ar.BeginObject("rec", false);
        ar.Value("sibling", sibling);
        ar.EndObject();
    }));
    EXPECT_EQ(inner, 5);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(sibling, 2);
}

TEST(ArchiveRead, HasObjectAndCountSeeOnlyRemainingChildren)
{
    std::vector<bool> has;
    ASSERT_TRUE(Read(R"({"rec": {"a": {}, "b": "leaf"}})", [&](Archive& ar) {
        ar.BeginObject("rec", false);
        // Asking does not consume: "a" can still be entered afterwards, and only entering it makes
        // the later HasObject call return false.
        has.push_back(ar.HasObject("a"));
        has.push_back(ar.HasObject("b"));  // a leaf is not an object
        ar.BeginObject("a", false);
        ar.EndObject();
        has.push_back(ar.HasObject("a"));  // consumed
        ar.EndObject();
    }));
    EXPECT_EQ(has, (std::vector<bool>{true, false, false}));
}

TEST(ArchiveWrite, HasObjectAndCountSeeWrittenChildren)
{
    std::vector<std::size_t> counts;
    bool has = false;
    Daziv::JsonWriter writer;
    // Asked before Store has begun, the writer must answer 0 rather than rely on a current object.
    counts.push_back(writer.CountObjects("x"));  // nothing current yet
    writer.Store([&](Archive& ar) {
        ar.BeginObject("rec", false);
        for (int k = 0; k < 2; ++k) {
            // Both children have the same name and both are counted, so when writing the count
            // goes up, whereas in reading it goes down.
            ar.BeginObject("x", false);
            ar.EndObject();
        }
        counts.push_back(ar.CountObjects("x"));
        has = ar.HasObject("x");
        ar.EndObject();
    });
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 2}));
    EXPECT_TRUE(has);
}

// Leaves and child objects share the keys of one JSON object. Of two leaves with the same name the
// later is kept, but a child whose name is taken by a leaf is left out and the leaf stays.
TEST(ArchiveWrite, LaterAttributeWinsAndAChildCannotReplaceAnAttribute)
{
    const std::string text = Write([](Archive& ar) {
        ar.BeginObject("rec", false);
        std::string first = "first", second = "second", clash = "leaf";
        ar.Value("k", first);
        ar.Value("k", second);
        ar.Value("c", clash);
        ar.BeginObject("c", false);
        ar.EndObject();
        ar.EndObject();
    });
    picojson::value doc;
    ASSERT_EQ(picojson::parse(doc, text), "");
    EXPECT_EQ(doc.get("rec").get("k").to_str(), "second");
    EXPECT_EQ(doc.get("rec").get("c").to_str(), "leaf");
}

struct Item {
    int v = 0;
    std::string name;
};

// One function for both directions: when writing, the list is the source; when reading, it
// receives a new item for each element.
void PersistItems(Archive& ar, std::vector<Item>& items)
{
    Daziv::PersistRecordList(ar, "items", items, [](Archive& a, Item& item) {
        a.Value("v", item.v);
        a.Value("name", item.name);
    });
}

TEST(ArchivePatterns, RecordListRoundTripsAndReadingAppends)
{
    std::vector<Item> written{{1, "one"}, {2, "two"}, {3, ""}};
    const std::string text = Write([&](Archive& ar) { PersistItems(ar, written); });

    // The list is not cleared before reading, so this item stays at index 0 and written[k] comes
    // back as read[k + 1]. A caller that wants only the stored items has to pass an empty list.
    std::vector<Item> read{{9, "already there"}};
    ASSERT_TRUE(Read(text, [&](Archive& ar) { PersistItems(ar, read); }));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].name, "already there");
    for (std::size_t k = 0; k < written.size(); ++k) {
        EXPECT_EQ(read[k + 1].v, written[k].v);
        EXPECT_EQ(read[k + 1].name, written[k].name);
    }
}

// Elements go to positions in order. A short list leaves the rest of the array alone, and a fifth
// element for four places is ignored. An element without "value" still takes up its place: [{}, 6]
// on {1, 2, 3, 4} gives {1, 6, 3, 4}.
TEST(ArchivePatterns, FixedArrayReadsAtMostItsSize)
{
    struct Case {
        const char* json;
        std::vector<int> expected;
    };
    const std::vector<Case> cases{
        {R"({"a": [{"value": "10"}, {"value": "20"}]})", {10, 20, 3, 4}},
        {R"({"a": [{"value": "5"}, {"value": "6"}, {"value": "7"}, {"value": "8"}, {"value": "9"}]})", {5, 6, 7, 8}},
        {R"({"a": [{}, {"value": "6"}]})", {1, 6, 3, 4}},
        {R"({"a": []})", {1, 2, 3, 4}},
        {R"({})", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, since the places that are not read must show these starting
        // values.
        int array[4] = {1, 2, 3, 4};
        ASSERT_TRUE(Read(c.json, [&](Archive& ar) { Daziv::PersistFixedArray(ar, "a", array); })) << c.json;
        EXPECT_EQ(std::vector<int>(array, array + 4), c.expected) << c.json;
    }
}

// Two objects that point at each other: one pointer refers back, one forward.
struct Linked {
    struct Node {
        int id = 0;
        Node* other = nullptr;
    };
    Node first;
    Node second;
    Node* none = nullptr;
};

// Shared by writing and reading, so the objects and references come in the same order both times.
void PersistLinked(Archive& ar, Linked& r)
{
    ar.BeginObject("rec", false);
    for (Linked::Node* node : {&r.first, &r.second}) {
        ar.BeginObject(node == &r.first ? "first" : "second", false);
        ar.Value("id", node->id);
        ar.Reference("other", node->other);
        // Passing the node here tells the archive where this object lives, which is what a
        // Reference to it is matched with.
        ar.EndObject(node);
    }
    ar.Reference("none", r.none);
    ar.EndObject(&r);
}

// When "first" is read, "second" has not been reached, so its pointer cannot be set on the spot;
// it must be in place once Load returns. The targets are the new objects in out, not the addresses
// the written ones had.
TEST(ArchivePointers, PointersAreRestoredToTheReadObjectsInBothDirections)
{
    Linked in;
    in.first = {1, &in.second};   // forward: its target comes later in the document
    in.second = {2, &in.first};   // backward
    const std::string text = Write([&](Archive& ar) { PersistLinked(ar, in); });
    picojson::value doc;
    ASSERT_EQ(picojson::parse(doc, text), "");
    EXPECT_TRUE(doc.get("rec").get("first").contains("address"));
    EXPECT_TRUE(doc.get("rec").get("second").contains("address"));

    Linked out;
    int dummy = 0;
    // Starts non-null so that the final check proves a stored null is really assigned. The pointer
    // is only compared, never followed.
    out.none = reinterpret_cast<Linked::Node*>(&dummy);
    ASSERT_TRUE(Read(text, [&](Archive& ar) { PersistLinked(ar, out); }));
    EXPECT_EQ(out.first.id, 1);
    EXPECT_EQ(out.second.id, 2);
    EXPECT_EQ(out.first.other, &out.second);
    EXPECT_EQ(out.second.other, &out.first);
    EXPECT_EQ(out.none, nullptr);
}

// These items use neither references nor class names, so the text must hold neither of the extra
// keys.
TEST(ArchivePointers, DocumentsWithoutPointersHaveNoAddressKeys)
{
    std::vector<Item> items{{1, "a"}};
    const std::string text = Write([&](Archive& ar) { PersistItems(ar, items); });
    EXPECT_EQ(text.find("address"), std::string::npos);
    EXPECT_EQ(text.find("class"), std::string::npos);
}

// Traces two sequences: "CFirst" then "CDerived" stores "CDerived", while "CFirst" then an empty
// name stores "CFirst".
TEST(ArchiveTypeNames, ClassNameIsWrittenAndReadBack)
{
    struct Case {
        std::string written;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{"CDerived", "CDerived"}, {"", "CFirst"}}) {
        const std::string text = Write([&](Archive& ar) {
            ar.BeginObject("rec", false);
            ar.SetClassName("CFirst");
            ar.SetClassName(c.written);  // replaces; an empty name leaves what was there
            ar.EndObject();
        });
        std::string read = "unset";
        ASSERT_TRUE(Read(text, [&](Archive& ar) {
            ar.BeginObject("rec", false);
            read = ar.GetClassName();
            ar.EndObject();
        }));
        EXPECT_EQ(read, c.expected);
    }
    // With no class name in the document, GetClassName returns an empty string rather than
    // failing, so "unset" must be overwritten.
    std::string missing = "unset";
    ASSERT_TRUE(Read(R"({"rec": {}})", [&](Archive& ar) {
        ar.BeginObject("rec", false);
        missing = ar.GetClassName();
        ar.EndObject();
    }));
    EXPECT_EQ(missing, "");
}

}  // namespace
