/*
 * Exercises whole engine objects: their type trees, copying between instances, reading damaged or
 * split data, and collecting references. The fixture creates registered objects and deletes them
 * after each test. TestTextAsset supplies the fields, and its switches change the layout per
 * instance. ReportCapture is opened just before the call whose reports matter, so that earlier
 * messages do not count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/object/CommonStrings.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/persistence/serialize/IDCollectorFunctor.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/persistence/streams/MemoryCacherReadBlocks.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "tests/persistence/serialize/TestObjects.h"
#include "tests/support/ReportCapture.h"

namespace
{
class ObjectSerialization : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Objects are released here even when an ASSERT left the test early, so tests must not
        // delete what Make returned.
        for (Object* object : m_Objects)
            DeleteObjectLocked(object);
    }
    template <class T> T* Make()
    {
        T* object = MakeRegisteredObject<T>();
        m_Objects.push_back(object);
        return object;
    }
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(ObjectSerialization, TypeTreeOfAnObjectIsRootedInItsClassName)
{
    TestTextAsset* asset = Make<TestTextAsset>();
    TypeTree tree;
    GenerateTypeTree(*asset, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.GetFieldName(), "Base");
    // The root carries the class name that belongs to the object's class ID, not the C++ name
    // TestTextAsset.
    EXPECT_STREQ(root.GetTypeName(), "TextAsset");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    // The base class transfers first, so the name precedes the fields of the derived class.
    TypeTreeIterator name = root.FirstChild();
    EXPECT_STREQ(name.GetFieldName(), "m_Name");
    EXPECT_STREQ(name.GetTypeName(), "string");
    TypeTreeIterator value = name.NextSibling();
    EXPECT_STREQ(value.GetFieldName(), "m_Value");
    TypeTreeIterator next = value.NextSibling();
    EXPECT_STREQ(next.GetTypeName(), "PPtr<Object>");
    EXPECT_EQ(next.GetNode().m_ByteSize, 12);
}

TEST_F(ObjectSerialization, CopySerializedCopiesStateAndKeepsReferences)
{
    TestTextAsset* source = Make<TestTextAsset>();
    TestTextAsset* target = Make<TestTextAsset>();
    TestTextAsset* other = Make<TestTextAsset>();
    source->SetName("source name");
    source->m_Value = 17;
    source->m_Next = PPtr<Object>(other->GetInstanceID());
    source->m_Others = {PPtr<Object>(source->GetInstanceID()), PPtr<Object>()};
    ReportCapture log;
    CopySerialized(*source, *target);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_STREQ(target->GetName(), "source name");
    EXPECT_EQ(target->m_Value, 17);
    EXPECT_EQ(target->m_Next.GetInstanceID(), other->GetInstanceID());
    ASSERT_EQ(target->m_Others.size(), 2u);
    // A reference to the source itself is copied as it stands; it is not redirected to the target.
    EXPECT_EQ(target->m_Others[0].GetInstanceID(), source->GetInstanceID());
    // Comparing the whole list also proves that the target was notified exactly once.
    EXPECT_EQ(target->loadedModes, std::vector<int>{kAwakeFromLoadCopied});
}

TEST_F(ObjectSerialization, CopySerializedRefusesOtherClassesAndOtherLayouts)
{
    TestTextAsset* text = Make<TestTextAsset>();
    TestMesh* mesh = Make<TestMesh>();
    text->m_Value = 3;
    mesh->m_Scale = 9;
    {
        ReportCapture log;
        CopySerialized(*mesh, *text);
        EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
        EXPECT_EQ(text->m_Value, 3);
        // A refused copy must leave no trace: the value stays and OnLoaded is not called.
        EXPECT_TRUE(text->loadedModes.empty());
    }

    // Instance-dependent layouts are compared first.
    TestTextAsset* a = Make<TestTextAsset>();
    TestTextAsset* b = Make<TestTextAsset>();
    // Both objects ask for a type tree of their own, because extraField makes the layout depend on
    // the instance. Here a has m_Extra and b does not, so the copy is refused although the classes
    // match.
    a->perObjectLayout = b->perObjectLayout = true;
    a->m_Value = 11;
    a->extraField = true;
    {
        ReportCapture log;
        CopySerialized(*a, *b);
        EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
        EXPECT_EQ(b->m_Value, 0);
    }
    // With the extra field on both sides the layouts agree and the same copy goes through.
    b->extraField = true;
    {
        ReportCapture log;
        CopySerialized(*a, *b);
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(b->m_Value, 11);
        EXPECT_EQ(b->loadedModes, std::vector<int>{kAwakeFromLoadCopied});
    }
}

TEST_F(ObjectSerialization, ReadingTooFewBytesIsReported)
{
    TestTextAsset* asset = Make<TestTextAsset>();
    asset->m_Value = 4;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteObjectToVector(*asset, bytes, 0x4000));
    // Writing and reading use the same flags, so the six missing bytes are the only reason for the
    // read to fail.
    bytes.resize_uninitialized(bytes.size() - 6);
    ReportCapture log;
    EXPECT_FALSE(ReadObjectFromVector(*asset, bytes, 0x4000));
    EXPECT_TRUE(log.Contains("Error while reading serialized data."));
}

namespace
{
// Reads an object's binary form through blocks of blockSize bytes (a multiple
// of four, as the reader aligns within a block), so that stored strings may
// start in one block and end in the next; false when the reader went out of
// bounds or stopped short.
bool ReadThroughBlocks(Object& object, const dynamic_array<uint8_t>& bytes, uint64_t blockSize)
{
    // The blocks own the memory that the cache reads through raw pointers, so they must outlive
    // the transfer. For example, 20 bytes with a blockSize of 8 become blocks of 8, 8 and 4.
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint8_t*> pointers;
    for (uint64_t at = 0; at < bytes.size(); at += blockSize)
        blocks.emplace_back(bytes.begin() + at,
                            bytes.begin() + std::min<uint64_t>(at + blockSize, bytes.size()));
    for (auto& block : blocks)
        pointers.push_back(block.data());
    MemoryCacherReadBlocks cache(pointers.data(), int32_t(bytes.size()), blockSize);
    BinaryReadTransfer transfer(0, object.GetMemoryLabel());
    transfer.GetReader().InitRead(cache, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    bool clean = !transfer.GetReader().IsOutOfBounds();
    // EndRead gives the position reached. Comparing it with the full size catches a read that
    // stayed in bounds but left bytes over.
    return transfer.GetReader().EndRead() == bytes.size() && clean;
}
} // namespace

TEST_F(ObjectSerialization, StoredNamesReadTheSameWhereverTheBlocksEnd)
{
    // The lengths lie on both sides of the inline capacity: one character below it and 17 above
    // it.
    const std::string inside(ObjectName::kInlineCapacity - 1, 'n');
    const std::string shared(ObjectName::kInlineCapacity + 17, 's');
    const char* names[] = {"", "GameObject", "record_4711", inside.c_str(), shared.c_str()};
    TestTextAsset* source = Make<TestTextAsset>();
    TestTextAsset* target = Make<TestTextAsset>();
    for (const char* name : names)
    {
        source->SetName(name);
        source->m_Value = 41;
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
        // The characters start at byte 4, after the count. "GameObject" therefore fits in one
        // block of 4096, splits into 4 and 6 characters with blocks of 8, and into 8 and 2 with
        // blocks of 12.
        for (uint64_t blockSize : {uint64_t(4096), uint64_t(8), uint64_t(12)})
        {
            // Old values are planted first, so a read that skips a field cannot pass by accident.
            target->SetName("stale");
            target->m_Value = 0;
            EXPECT_TRUE(ReadThroughBlocks(*target, bytes, blockSize)) << name << " " << blockSize;
            EXPECT_STREQ(target->GetName(), name) << blockSize;
            // Of these names, just the empty one and "GameObject" are expected to end up as common
            // strings, whichever block size was used.
            EXPECT_EQ(IsCommonString(target->GetName()),
                      *name == '\0' || std::strcmp(name, "GameObject") == 0)
                << name;
            EXPECT_EQ(target->m_Value, 41) << name << " " << blockSize;
        }
    }

    // A stored zero ends the name; what follows it is skipped, not read as the next field.
    source->SetName("abXcd");
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    // Bytes 0 to 3 hold the count and 'a' is byte 4, so this overwrites the 'X'. The count stays
    // 5, which lets the reader step over "cd" and still find m_Value.
    bytes[4 + 2] = 0;
    for (uint64_t blockSize : {uint64_t(4096), uint64_t(8)})
    {
        EXPECT_TRUE(ReadThroughBlocks(*target, bytes, blockSize));
        EXPECT_STREQ(target->GetName(), "ab");
        EXPECT_EQ(target->m_Value, 41);
    }

    // A count that cannot fit leaves the name empty and the stream corrupted.
    const int32_t huge = 0x7FFFFFF0;
    // Replaces just the count and leaves the stream length alone, so the count claims far more
    // characters than there are bytes.
    std::memcpy(bytes.data(), &huge, 4);
    ReportCapture log;
    target->SetName("stale");
    EXPECT_FALSE(ReadThroughBlocks(*target, bytes, 4096));
    EXPECT_STREQ(target->GetName(), "");
    EXPECT_TRUE(log.Contains("'m_Name'"));
}

TEST_F(ObjectSerialization, CollectsReferencesMarkedForCollectionThroughCycles)
{
    TestTextAsset* a = Make<TestTextAsset>();
    TestTextAsset* b = Make<TestTextAsset>();
    TestTextAsset* unmarked = Make<TestTextAsset>();
    TestTextAsset* behindUnmarked = Make<TestTextAsset>();
    a->m_Next = PPtr<Object>(b->GetInstanceID());
    // Closes a cycle from a to b and back; the collector must stop at objects it has already
    // found.
    b->m_Next = PPtr<Object>(a->GetInstanceID());
    // m_Others is transferred without the 0x40 flag that m_Next carries. The object it names is
    // therefore not collected, and neither is the one reachable only through it.
    b->m_Others = {PPtr<Object>(unmarked->GetInstanceID())};
    unmarked->m_Next = PPtr<Object>(behindUnmarked->GetInstanceID());
    InstanceIDSet found;
    CollectReferencedObjectIDs(*a, found);
    EXPECT_EQ(found, (InstanceIDSet{a->GetInstanceID(), b->GetInstanceID()}));
}
