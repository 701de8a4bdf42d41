/*
 * Builds type trees from live objects with GenerateTypeTreeOf and checks the nodes that result:
 * names, byte sizes, meta flags, versions, indices and offsets. A tree comes from running the
 * type's own Transfer, so the small structs here are shaped to bring out particular rules, such as
 * flags passed down or a field that lies outside the object. Meta flags travel both ways: some go
 * from a field to its children, while 0x8000 turns up on the nodes above one that carries 0x4000.
 */
#include <gtest/gtest.h>

#include "runtime/persistence/serialize/TransferUtility.h"
#include "runtime/persistence/typetree/CommonStringTable.h"
#include "tests/persistence/serialize/TestTypes.h"

namespace
{
struct WithString
{
    std::string m_Text;
    static const char* GetTypeString() { return "WithString"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_WITH_FLAGS(m_Text, 0x10);
    }
};

struct Inner
{
    int32_t x = 0;
    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Align(); // nothing to mark yet
        TRANSFER_WITH_FLAGS(x, 0x10);
    }
};

struct Outer
{
    Inner m_Inner;
    int32_t m_Hidden = 0;
    int32_t m_After = 0;
    static const char* GetTypeString() { return "Outer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        TRANSFER_WITH_FLAGS(m_Inner, 0x800);
        TRANSFER_WITH_FLAGS(m_Hidden, 0x1000);
        // A local lies outside the Outer object, so it has no offset within it and its node gets
        // -1. It still takes up stored bytes and a place in the index order.
        int32_t local = 0;
        transfer.Transfer(local, "m_Local");
        TRANSFER(m_After);
    }
};

// Looks at direct children and takes the first match. When nothing matches it returns a
// default-constructed iterator.
TypeTreeIterator ChildNamed(TypeTreeIterator parent, const char* name)
{
    for (TypeTreeIterator c = parent.FirstChild(); c; c = c.NextSibling())
        if (strcmp(c.GetFieldName(), name) == 0)
            return c;
    return TypeTreeIterator();
}
} // namespace

TEST(TypeTreeBuildTransfer, BoolAlignIntGivesARootOfFiveBytesThatAligns)
{
    BoolAlignInt value;
    TypeTree tree;
    GenerateTypeTreeOf(value, "BoolAlignInt", tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.GetFieldName(), "Base");
    EXPECT_STREQ(root.GetTypeName(), "BoolAlignInt");
    // The byte size counts stored data without padding: 1 for the bool and 4 for the int, although
    // the bool is aligned after.
    EXPECT_EQ(root.GetNode().m_ByteSize, 5);
    // The bool carries 0x4000, the mark for aligning after it, and the root has 0x8000 because a
    // node below it is marked so.
    EXPECT_EQ(root.GetNode().m_MetaFlag, 0x8000u);
    TypeTreeIterator flag = root.FirstChild();
    EXPECT_STREQ(flag.GetTypeName(), "bool");
    EXPECT_EQ(flag.GetNode().m_ByteSize, 1);
    EXPECT_EQ(flag.GetNode().m_MetaFlag, 0x4000u);
    TypeTreeIterator number = flag.NextSibling();
    EXPECT_STREQ(number.GetTypeName(), "int");
    EXPECT_EQ(number.GetNode().m_MetaFlag, 0u);
    EXPECT_EQ(number.GetNode().m_TypeStrOffset, CommonStringOffset("int"));
    // Unlike the byte size, the offset is the member's place in the C++ object, padding included.
    EXPECT_EQ(tree.GetByteOffset(number), int32_t(offsetof(BoolAlignInt, value)));
    EXPECT_EQ(root.GetNode().m_Version, 1);
}

TEST(TypeTreeBuildTransfer, StringFieldChain)
{
    WithString value;
    TypeTree tree;
    GenerateTypeTreeOf(value, "WithString", tree);
    TypeTreeIterator text = tree.Root().FirstChild();
    EXPECT_STREQ(text.GetTypeName(), "string");
    EXPECT_EQ(text.GetNode().m_ByteSize, -1);
    EXPECT_EQ(text.GetNode().m_MetaFlag, 0x10u | 0x8000u);
    TypeTreeIterator array = text.FirstChild();
    EXPECT_STREQ(array.GetFieldName(), "Array");
    EXPECT_STREQ(array.GetTypeName(), "Array");
    EXPECT_EQ(array.GetNode().m_IsArray, 1);
    EXPECT_EQ(array.GetNode().m_ByteSize, -1);
    // 0x10 came down from the field, 0x4000 marks the alignment after the characters, and 0x1
    // first shows up here. The size and data nodes take over 0x1 and 0x10, which gives 0x11, but
    // not 0x4000.
    EXPECT_EQ(array.GetNode().m_MetaFlag, 0x1u | 0x10u | 0x4000u);
    TypeTreeIterator size = array.FirstChild();
    EXPECT_STREQ(size.GetFieldName(), "size");
    EXPECT_STREQ(size.GetTypeName(), "int");
    EXPECT_EQ(size.GetNode().m_ByteSize, 4);
    EXPECT_EQ(size.GetNode().m_MetaFlag, 0x11u);
    TypeTreeIterator data = size.NextSibling();
    EXPECT_STREQ(data.GetFieldName(), "data");
    EXPECT_STREQ(data.GetTypeName(), "char");
    EXPECT_EQ(data.GetNode().m_ByteSize, 1);
    EXPECT_EQ(data.GetNode().m_MetaFlag, 0x11u);
    EXPECT_EQ(tree.Root().GetNode().m_ByteSize, -1);
    // The variable size and the alignment mark carry up to the root, while the field's own 0x10
    // does not.
    EXPECT_EQ(tree.Root().GetNode().m_MetaFlag, 0x8000u);
}

TEST(TypeTreeBuildTransfer, FlagsInheritVersionsAndOffsets)
{
    Outer value;
    TypeTree tree;
    GenerateTypeTreeOf(value, "Outer", tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 4);
    TypeTreeIterator inner = ChildNamed(root, "m_Inner");
    EXPECT_EQ(inner.GetNode().m_MetaFlag, 0x800u);
    EXPECT_EQ(inner.FirstChild().GetNode().m_MetaFlag, 0x810u);
    // Align as the first call inside a field marks nothing.
    EXPECT_EQ(inner.FirstChild().GetNode().m_MetaFlag & 0x4000u, 0u);
    EXPECT_EQ(inner.GetNode().m_MetaFlag & 0x8000u, 0u);
    EXPECT_EQ(inner.GetNode().m_ByteSize, 4);
    // Four stored ints of 4 bytes: x, m_Hidden, m_Local and m_After. The local counts although it
    // is no member.
    EXPECT_EQ(root.GetNode().m_ByteSize, 16);
    EXPECT_EQ(tree.GetByteOffset(inner), int32_t(offsetof(Outer, m_Inner)));
    EXPECT_EQ(tree.GetByteOffset(ChildNamed(root, "m_After")), int32_t(offsetof(Outer, m_After)));
    EXPECT_EQ(tree.GetByteOffset(ChildNamed(root, "m_Local")), -1);
    EXPECT_EQ(tree.GetByteOffset(root), 0);
}

TEST(TypeTreeBuildTransfer, NodeIndexingSkipsMarkedNodesOnlyWhenAsked)
{
    struct Case
    {
        // Options for GenerateTypeTreeOf. With 0x20, the node flagged 0x1000 gets index -1 and
        // uses up no number, so m_Local moves from 4 to 3 and m_After from 5 to 4.
        uint32_t flags;
        int32_t hiddenIndex;
        int32_t afterIndex;
    };
    // Root 0, m_Inner 1, x 2, m_Hidden 3 (or -1), m_Local, m_After.
    const Case cases[] = {{0, 3, 5}, {0x20, -1, 4}};
    for (const Case& c : cases)
    {
        Outer value;
        TypeTree tree;
        GenerateTypeTreeOf(value, "Outer", tree, c.flags);
        EXPECT_EQ(tree.Root().GetNode().m_Index, 0);
        EXPECT_EQ(ChildNamed(tree.Root(), "m_Hidden").GetNode().m_Index, c.hiddenIndex) << c.flags;
        EXPECT_EQ(ChildNamed(tree.Root(), "m_After").GetNode().m_Index, c.afterIndex) << c.flags;
    }
}

TEST(TypeTreeBuildTransfer, ContainersReferencesAndRawBlocks)
{
    Everything value;
    TypeTree tree;
    GenerateTypeTreeOf(value, "Everything", tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 3);

    TypeTreeIterator items = ChildNamed(root, "m_Items");
    EXPECT_STREQ(items.GetTypeName(), "vector");
    // Below a container comes its Array node, whose child 0 is the size and child 1 the data, so
    // this steps to the element.
    TypeTreeIterator element = items.FirstChild().Child(1);
    EXPECT_STREQ(element.GetFieldName(), "data");
    EXPECT_STREQ(element.GetTypeName(), "Named");
    EXPECT_STREQ(element.FirstChild().GetTypeName(), "string");

    TypeTreeIterator pair = ChildNamed(root, "m_Table").FirstChild().Child(1);
    EXPECT_STREQ(pair.GetTypeName(), "pair");
    EXPECT_STREQ(pair.FirstChild().GetFieldName(), "first");
    EXPECT_STREQ(pair.FirstChild().NextSibling().GetFieldName(), "second");

    TypeTreeIterator ref = ChildNamed(root, "m_Ref");
    EXPECT_STREQ(ref.GetTypeName(), "PPtr<Object>");
    EXPECT_EQ(ref.GetNode().m_ByteSize, 12);
    EXPECT_STREQ(ref.FirstChild().GetFieldName(), "m_FileID");
    EXPECT_STREQ(ref.FirstChild().GetTypeName(), "int");
    EXPECT_EQ(ref.FirstChild().GetNode().m_MetaFlag, 0x41u);
    EXPECT_STREQ(ref.FirstChild().NextSibling().GetTypeName(), "SInt64");

    TypeTreeIterator blob = ChildNamed(root, "m_Blob");
    EXPECT_STREQ(blob.GetTypeName(), "TypelessData");
    // A raw block is its own array: the size and the UInt8 data hang straight from the field's
    // node, with no Array node between them as m_Items has.
    EXPECT_EQ(blob.GetNode().m_IsArray, 1);
    EXPECT_EQ(blob.GetNode().m_ByteSize, -1);
    EXPECT_EQ(blob.GetNode().m_MetaFlag & 0x4000u, 0x4000u);
    EXPECT_STREQ(blob.FirstChild().GetTypeName(), "int");
    EXPECT_STREQ(blob.FirstChild().NextSibling().GetTypeName(), "UInt8");
}
