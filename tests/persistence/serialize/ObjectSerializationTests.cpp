#include <gtest/gtest.h>

#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/persistence/serialize/IDCollectorFunctor.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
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
    EXPECT_STREQ(root.GetTypeName(), "TextAsset");
    EXPECT_EQ(root.GetNode().m_Version, 2);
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
    EXPECT_EQ(target->m_Others[0].GetInstanceID(), source->GetInstanceID());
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
        EXPECT_TRUE(text->loadedModes.empty());
    }

    // Instance-dependent layouts are compared first.
    TestTextAsset* a = Make<TestTextAsset>();
    TestTextAsset* b = Make<TestTextAsset>();
    a->perObjectLayout = b->perObjectLayout = true;
    a->m_Value = 11;
    a->extraField = true;
    {
        ReportCapture log;
        CopySerialized(*a, *b);
        EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
        EXPECT_EQ(b->m_Value, 0);
    }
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
    bytes.resize_uninitialized(bytes.size() - 6);
    ReportCapture log;
    EXPECT_FALSE(ReadObjectFromVector(*asset, bytes, 0x4000));
    EXPECT_TRUE(log.Contains("Error while reading serialized data."));
}

TEST_F(ObjectSerialization, CollectsReferencesMarkedForCollectionThroughCycles)
{
    TestTextAsset* a = Make<TestTextAsset>();
    TestTextAsset* b = Make<TestTextAsset>();
    TestTextAsset* unmarked = Make<TestTextAsset>();
    TestTextAsset* behindUnmarked = Make<TestTextAsset>();
    a->m_Next = PPtr<Object>(b->GetInstanceID());
    b->m_Next = PPtr<Object>(a->GetInstanceID());
    b->m_Others = {PPtr<Object>(unmarked->GetInstanceID())};
    unmarked->m_Next = PPtr<Object>(behindUnmarked->GetInstanceID());
    InstanceIDSet found;
    CollectReferencedObjectIDs(*a, found);
    EXPECT_EQ(found, (InstanceIDSet{a->GetInstanceID(), b->GetInstanceID()}));
}
