/*
 * Checks how a type tree stores, names, walks, compares and serializes its nodes. Nodes sit in one
 * pre-order array with a level each, and a name is an offset either into the shared common string
 * block, marked by the high bit, or into the tree's own string buffer. SampleTree is the common
 * subject for walking, equality and round trips, while the tests of single layouts build their
 * bytes by hand with PutU32 and PutString. Reads take a cursor that is moved past the tree, and
 * malformed input has to return false and report an invalid header.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/persistence/typetree/CommonStringTable.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "tests/support/ReportCapture.h"

namespace
{
const char kHeaderInvalid[] = "Fatal error while reading file. Header is invalid!";

void PutU32(dynamic_array<uint8_t>& out, uint32_t v, bool swapped = false)
{
    if (swapped)
        v = __builtin_bswap32(v);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 4);
}

void PutString(dynamic_array<uint8_t>& out, const char* s)
{
    // The terminating zero is stored too; the recursive form has no length before a name, so that
    // zero is what ends it.
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(s),
               reinterpret_cast<const uint8_t*>(s) + strlen(s) + 1);
}

// Root "Base" of type "Thing" with an int "a", a string-like array "b" and a float "c".
TypeTree SampleTree()
{
    // Pre-order gives the nodes the indices 0 Base, 1 a, 2 m_Odd Name, 3 Array and 4 c, at levels
    // 0, 1, 1, 2 and 1. Other tests reach nodes by these numbers, so a change in the order of the
    // calls below changes what they test.
    TypeTree tree;
    TypeTreeIterator root = tree.Root();
    tree.SetTypeName(root, "Thing");
    tree.SetFieldName(root, "Base");
    TypeTreeIterator a = tree.AddChildNode(root);
    tree.SetTypeName(a, "int");
    tree.SetFieldName(a, "a");
    a.GetNode().m_ByteSize = 4;
    TypeTreeIterator b = tree.AddChildNode(root);
    tree.SetTypeName(b, "vector");
    tree.SetFieldName(b, "m_Odd Name");
    b.GetNode().m_MetaFlag = 0x4000;
    TypeTreeIterator array = tree.AddChildNode(b);
    tree.SetTypeName(array, "Array");
    tree.SetFieldName(array, "Array");
    array.GetNode().m_IsArray = 1;
    TypeTreeIterator c = tree.AddChildNode(root);
    tree.SetTypeName(c, "float");
    tree.SetFieldName(c, "c");
    c.GetNode().m_Version = 3;
    return tree;
}
} // namespace

TEST(CommonStringTable, TypeTreesShareTheObjectModelsBlock)
{
    const CommonStringTable& table = GetCommonStringTable();
    EXPECT_EQ(table.Size(), uint32_t(table.End() - table.Begin()));
    EXPECT_STREQ(table.Begin(), "AABB");
    // The last entry is the empty string at the block's end.
    EXPECT_EQ(*(table.End() - 1), 0);
    const char* name = table.Find("m_Name");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(table.Contains(name));
    EXPECT_STREQ(name, "m_Name");
    EXPECT_EQ(table.Find(name), name);
    EXPECT_EQ(table.Find("m_NotACommonName"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    // The high bit marks an offset into the common block; the low 31 bits are the distance from
    // its start, here 427.
    EXPECT_EQ(CommonStringOffset("m_Name"), 427u | 0x80000000u);
    EXPECT_EQ(CommonStringOffset("int"), 222u | 0x80000000u);
    // Every name of the block is found at its own place.
    for (const char* s = table.Begin(); s < table.End(); s += strlen(s) + 1)
        EXPECT_EQ(table.Find(std::string(s).c_str()), s) << s;
}

TEST(TypeTree, InternsCommonNamesAndOwnNamesOnce)
{
    TypeTree tree;
    EXPECT_EQ(tree.InternString("m_Name"), CommonStringOffset("m_Name"));
    uint32_t first = tree.InternString("m_Custom");
    uint32_t second = tree.InternString("m_Other");
    // m_Custom takes 8 characters and a zero, so m_Other starts at 9 and ends the buffer at 9 + 8
    // = 17. m_Name adds nothing, as it resolves to the common block.
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 9u);
    EXPECT_EQ(tree.InternString("m_Custom"), first);
    EXPECT_EQ(tree.GetStringBuffer().size(), 17u);
    EXPECT_STREQ(tree.GetString(second), "m_Other");
    // Offsets outside either store give an empty string instead of a stray pointer: the first is
    // far past the common block, the second past the 17 bytes of own names.
    EXPECT_STREQ(tree.GetString(0x80000000u | 0x7FFFFFF0u), "");
    EXPECT_STREQ(tree.GetString(5000), "");
    // Many distinct names stay distinct and findable.
    for (int i = 0; i < 300; ++i)
        tree.InternString(("n" + std::to_string(i)).c_str());
    uint32_t n7 = tree.InternString("n7");
    EXPECT_STREQ(tree.GetString(n7), "n7");
    EXPECT_EQ(tree.InternString("n299"), tree.InternString("n299"));
}

TEST(TypeTree, IteratorsWalkThePreOrder)
{
    TypeTree tree = SampleTree();
    TypeTreeIterator root = tree.Root();
    TypeTreeIterator a = root.FirstChild();
    EXPECT_STREQ(a.GetFieldName(), "a");
    TypeTreeIterator b = a.NextSibling();
    EXPECT_STREQ(b.GetFieldName(), "m_Odd Name");
    EXPECT_STREQ(b.FirstChild().GetFieldName(), "Array");
    // The node after Array in pre-order is c, at level 1; being shallower than level 2, it ends
    // the sibling search.
    EXPECT_TRUE(b.FirstChild().NextSibling().IsNull());
    EXPECT_EQ(b.FirstChild().Father(), b);
    TypeTreeIterator c = b.NextSibling();
    EXPECT_STREQ(c.GetFieldName(), "c");
    EXPECT_EQ(a.LastSibling(), c);
    EXPECT_TRUE(root.Father().IsNull());
    EXPECT_TRUE(c.FirstChild().IsNull());
    EXPECT_EQ(root.Child(2), c);
}

TEST(TypeTree, NextSiblingStopsAtAShallowerNode)
{
    // Base { x { y } } z-at-level-1 is not a sibling of y.
    TypeTree tree;
    TypeTreeIterator x = tree.AddChildNode(tree.Root());
    TypeTreeIterator y = tree.AddChildNode(x);
    TypeTreeIterator z = tree.AddChildNode(tree.Root());
    // This node has the same level as y and comes later, but z stands between them. A search that
    // looked only for an equal level would wrongly return it for y.
    TypeTreeIterator deep = tree.AddChildNode(z);
    (void)deep;
    EXPECT_TRUE(y.NextSibling().IsNull());
    EXPECT_EQ(x.NextSibling(), z);
}

TEST(TypeTree, EqualityIgnoresArrayFlagAndIndexOnly)
{
    TypeTree a = SampleTree();
    TypeTree b = SampleTree();
    EXPECT_TRUE(TypeTree::Equals(a.Root(), b.Root()));
    // Nodes 1 and 3 are a and Array; both now differ from the first tree in a field that equality
    // leaves out.
    b.GetNodes()[1].m_Index = 17;
    b.GetNodes()[3].m_IsArray = 0;
    EXPECT_TRUE(TypeTree::Equals(a.Root(), b.Root()));

    struct Change
    {
        const char* what;
        void (*apply)(TypeTree&);
    };
    const Change changes[] = {
        {"align flag", [](TypeTree& t) { t.GetNodes()[2].m_MetaFlag = 0; }},
        {"byte size", [](TypeTree& t) { t.GetNodes()[1].m_ByteSize = 8; }},
        {"version", [](TypeTree& t) { t.GetNodes()[4].m_Version = 1; }},
        {"field name", [](TypeTree& t) { t.SetFieldName(TypeTreeIterator(&t, 4), "d"); }},
        {"type name", [](TypeTree& t) { t.SetTypeName(TypeTreeIterator(&t, 1), "SInt16"); }},
        {"extra child", [](TypeTree& t) { t.AddChildNode(t.Root()); }},
    };
    for (const Change& change : changes)
    {
        TypeTree changed = SampleTree();
        change.apply(changed);
        EXPECT_FALSE(TypeTree::Equals(a.Root(), changed.Root())) << change.what;
    }
}

TEST(TypeTree, BothStoredFormsRoundTripInBothByteOrders)
{
    TypeTree tree = SampleTree();
    tree.GetNodes()[2].m_Index = 2;
    struct Case
    {
        int32_t version;
        bool swapped;
    };
    // Version 15 stores a flat node array followed by the names; 11, 3 and 2 store each node with
    // its names inline, followed by its children.
    const Case cases[] = {{15, false}, {15, true}, {10, false}, {12, true}, {11, false},
                          {11, true},  {9, false}, {5, true},   {3, false}, {2, true}};
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes(kMemSerialization);
        tree.Write(bytes, c.version, c.swapped);
        PutU32(bytes, 0xDEADBEEF); // what follows the tree stays unread
        TypeTree back;
        const uint8_t* cursor = bytes.data();
        ASSERT_TRUE(back.Read(cursor, bytes.data() + bytes.size(), c.version, c.swapped)) << c.version;
        EXPECT_EQ(cursor, bytes.data() + bytes.size() - 4) << c.version;
        // Version 3 keeps no meta flags, so its align mark is lost.
        EXPECT_EQ(TypeTree::Equals(tree.Root(), back.Root()), c.version != 3) << c.version;
        EXPECT_EQ(back.GetNodeCount(), tree.GetNodeCount());
        EXPECT_STREQ(back.Root().Child(1).GetFieldName(), "m_Odd Name");
        if (c.version != 3)
        {
            EXPECT_EQ(back.GetNodes()[2].m_MetaFlag, 0x4000u) << c.version;
        }
        else
            EXPECT_EQ(back.GetNodes()[2].m_MetaFlag, 0u) << "version 3 keeps no meta flags";
        EXPECT_EQ(back.GetByteOffset(back.Root()), -1);
    }
}

TEST(TypeTree, RecursiveFormTurnsSInt32IntoInt)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    PutString(bytes, "SInt32");
    PutString(bytes, "Base");
    for (uint32_t v : {4u, 0u, 0u, 1u, 0u, 0u}) // size, index, array, version, meta, children
        PutU32(bytes, v);
    TypeTree tree;
    const uint8_t* cursor = bytes.data();
    ASSERT_TRUE(tree.Read(cursor, bytes.data() + bytes.size(), 11, false));
    EXPECT_EQ(tree.GetNodes()[0].m_TypeStrOffset, CommonStringOffset("int"));
    EXPECT_STREQ(tree.Root().GetTypeName(), "int");
}

TEST(TypeTree, OldRecursiveLayouts)
{
    // Version 3 has no index and no meta flags; version 2 one extra word first.
    dynamic_array<uint8_t> v3(kMemSerialization);
    PutString(v3, "UInt32");
    PutString(v3, "Base");
    for (uint32_t v : {4u, 1u, 7u, 0u}) // size, array, version, children
        PutU32(v3, v);
    TypeTree tree;
    const uint8_t* cursor = v3.data();
    ASSERT_TRUE(tree.Read(cursor, v3.data() + v3.size(), 3, false));
    EXPECT_STREQ(tree.Root().GetTypeName(), "unsigned int");
    EXPECT_EQ(tree.Root().GetNode().m_IsArray, 1);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 7);
    EXPECT_EQ(cursor, v3.data() + v3.size());

    dynamic_array<uint8_t> v2(kMemSerialization);
    PutString(v2, "int");
    PutString(v2, "Base");
    for (uint32_t v :
         {4u, 99u, 5u, 0u, 2u, 0x10u, 0u}) // size, skipped, index, array, version, meta, children
        PutU32(v2, v);
    // The same tree object is read into again, so the second Read must replace the first result:
    // m_Version is 2 now, not the earlier 7.
    cursor = v2.data();
    ASSERT_TRUE(tree.Read(cursor, v2.data() + v2.size(), 2, false));
    EXPECT_EQ(tree.Root().GetNode().m_Index, 5);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_EQ(tree.Root().GetNode().m_MetaFlag, 0x10u);
}

TEST(TypeTree, MalformedStoredTreesFail)
{
    struct Case
    {
        const char* what;
        int32_t version;
        dynamic_array<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Writes one well-formed version 11 node: two names and six words, of which only the child
    // count varies. Whether the promised children follow is up to the caller.
    auto recursiveNode = [](dynamic_array<uint8_t>& out, uint32_t children)
    {
        PutString(out, "int");
        PutString(out, "x");
        for (uint32_t v : {4u, 0u, 0u, 1u, 0u, children})
            PutU32(out, v);
    };
    {
        Case c{"5001 children", 11, dynamic_array<uint8_t>(kMemSerialization)};
        recursiveNode(c.bytes, 5001);
        cases.push_back(std::move(c));
    }
    {
        Case c{"negative child count", 11, dynamic_array<uint8_t>(kMemSerialization)};
        // Read as a signed number this count is -1.
        recursiveNode(c.bytes, 0xFFFFFFFFu);
        cases.push_back(std::move(c));
    }
    {
        Case c{"51 nested nodes", 11, dynamic_array<uint8_t>(kMemSerialization)};
        // Nodes 0 to 49 each announce one child and node 50 announces none, so the bytes are
        // complete and only the nesting depth is at fault.
        for (int i = 0; i < 51; ++i)
            recursiveNode(c.bytes, i == 50 ? 0 : 1);
        cases.push_back(std::move(c));
    }
    {
        Case c{"truncated fixed fields", 11, dynamic_array<uint8_t>(kMemSerialization)};
        recursiveNode(c.bytes, 0);
        c.bytes.resize_uninitialized(c.bytes.size() - 2);
        cases.push_back(std::move(c));
    }
    {
        Case c{"flat sizes one byte too many", 15, dynamic_array<uint8_t>(kMemSerialization)};
        // The flat layout starts with the node count and the size of the string buffer, then come
        // 24 bytes per node and the strings. One node and 5 string bytes need 8 + 24 + 5 = 37
        // bytes, but only 36 are there.
        PutU32(c.bytes, 1);
        PutU32(c.bytes, 5);
        TypeTreeNode node;
        c.bytes.insert(c.bytes.end(), reinterpret_cast<uint8_t*>(&node),
                       reinterpret_cast<uint8_t*>(&node) + 24);
        PutString(c.bytes, "abc"); // 4 bytes where 5 were declared
        cases.push_back(std::move(c));
    }
    // Builds a two-node flat tree that is valid with the arguments (0, 1): 8 bytes of counts, 48
    // of nodes and the 4 of "abc" with its zero. Each malformed case changes one argument, so a
    // failure can be pinned on that field.
    auto flatTree = [](uint32_t typeOffset, uint8_t secondLevel, int32_t secondSize = 4)
    {
        dynamic_array<uint8_t> out(kMemSerialization);
        PutU32(out, 2);
        PutU32(out, 4);
        TypeTreeNode nodes[2];
        nodes[0].m_TypeStrOffset = typeOffset;
        nodes[1].m_Level = secondLevel;
        nodes[1].m_ByteSize = secondSize;
        out.insert(out.end(), reinterpret_cast<uint8_t*>(nodes), reinterpret_cast<uint8_t*>(nodes) + 48);
        PutString(out, "abc");
        return out;
    };
    // The strings occupy offsets 0 to 3, so 4 is the first offset outside them. In the level cases
    // below, a node may go at most one level deeper than the one before it, and only the first may
    // have level 0.
    cases.push_back(Case{"flat name offset past the strings", 15, flatTree(4, 1)});
    cases.push_back(Case{"flat common offset past the block", 15, flatTree(0x80000000u | 5000, 1)});
    cases.push_back(Case{"flat level jumps two", 15, flatTree(0, 2)});
    cases.push_back(Case{"flat second root", 15, flatTree(0, 0)});
    cases.push_back(Case{"flat negative byte size", 15, flatTree(0, 1, -5)});
    {
        Case c{"flat zero nodes", 15, dynamic_array<uint8_t>(kMemSerialization)};
        // A tree needs at least its root, so a count of zero is refused although the byte count
        // adds up.
        PutU32(c.bytes, 0);
        PutU32(c.bytes, 0);
        cases.push_back(std::move(c));
    }

    for (Case& c : cases)
    {
        ReportCapture log;
        TypeTree tree;
        const uint8_t* cursor = c.bytes.data();
        EXPECT_FALSE(tree.Read(cursor, c.bytes.data() + c.bytes.size(), c.version, false)) << c.what;
        EXPECT_TRUE(log.Contains(kHeaderInvalid)) << c.what;
    }
    // The valid neighbours of the flat cases read.
    dynamic_array<uint8_t> good = flatTree(0, 1);
    TypeTree tree;
    const uint8_t* cursor = good.data();
    EXPECT_TRUE(tree.Read(cursor, good.data() + good.size(), 15, false));
}
