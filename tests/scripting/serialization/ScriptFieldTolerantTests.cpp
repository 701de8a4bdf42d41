// Script fields read tolerantly: data written by an older version of a script
// (with the type tree that version generates) read into the current version,
// in both byte orders; and stored data of the current version read to the
// same values as the native read.
#include <gtest/gtest.h>

#include <string>

#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TransferFlags.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/scripting/serialization/FieldShapes.h"
#include "tools/serializedfile/TypeTreeByteSwap.h"

namespace ScriptFieldTolerantTests
{
namespace
{
using namespace FieldShapes;

// Stores a script instance as bytes together with the type tree that describes them, then reads
// that pair into an instance of the same or a newer class. Store makes both halves and can turn
// the bytes to big-endian with the help of the tree; ReadTolerant finds the fields through the
// tree, so the two must be given the same byte order. The tests preset the receiving object where
// they need to tell a kept value from a read one. The last test edits the tree after storing to
// make the same bytes pass for another version.
template <class T> ScriptingClassPtr ClassOfScript()
{
    return FromPravik(pravik::ClassOf<T>());
}

// An instance's fields as stored: the bytes (native or big-endian) and the tree.
struct Stored
{
    // The bytes mean nothing without the tree beside them: the swap and the tolerant read both
    // walk the tree to find where each value lies.
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
    TypeTree tree;
};

// Two separate passes over the same instance, first for the tree and then for the bytes. The
// function returns void because a gtest ASSERT macro leaves its function with a plain return.
template <class T> void Store(T* instance, Stored& out, bool bigEndian = false)
{
    auto* object = reinterpret_cast<ScriptingObjectPtr>(instance);
    TypeTreeBuildTransfer builder(out.tree, 0, nullptr, 0);
    // This root node goes into the tree only. The writer below opens no such field, so the bytes
    // begin with the first script field.
    builder.BeginField("Base", "PravikBehaviour", nullptr, 0);
    TransferScriptFieldsTypeTree(builder, object, ClassOfScript<T>(), nullptr);
    builder.EndField();
    MemoryCacheWriter cache(out.bytes);
    BinaryWriteTransfer writer;
    writer.SetupWrite(cache);
    TransferScriptFieldsWrite(writer, object, ClassOfScript<T>(), nullptr);
    writer.EndWriting();
    if (bigEndian)
    {
        // The bytes are swapped in place and keep their size; the tree is needed to know the width
        // of each value.
        ASSERT_TRUE(SwapByteOrderWithTypeTree(out.tree.Root(), out.bytes.data(), out.bytes.size(), true));
    }
}

// False when the reader found the stored data corrupted.
template <class T> bool ReadTolerant(T* instance, Stored& stored, bool bigEndian = false)
{
    MemoryCacheReader cache(stored.bytes.data(), stored.bytes.size());
    TolerantReadTransfer transfer;
    // The swap flag must agree with how Store left the bytes, since nothing else passed here tells
    // the reader their order.
    transfer.Setup(stored.tree.Root(), 0, int64_t(stored.bytes.size()),
                   bigEndian ? uint32_t(kSwapEndianess) : 0u, kMemDefault);
    transfer.GetReader().InitRead(cache, 0, stored.bytes.size());
    // Opens the same root that Store put around the fields, so that the script's fields are looked
    // up among its children.
    transfer.BeginField("Base", "PravikBehaviour", nullptr, true);
    TransferScriptFieldsTolerantRead(transfer, reinterpret_cast<ScriptingObjectPtr>(instance),
                                     ClassOfScript<T>(), nullptr);
    transfer.EndField();
    return !transfer.IsCorrupted();
}

// The values differ from those preset in the object read into, so a kept value can be told from a
// read one: m_Big is 1234 here and 5 there.
LayoutOld* OldLayout()
{
    auto* old = pravik::New<LayoutOld>();
    old->m_Kept = 7;
    old->m_Removed = 99;
    old->m_OldName = 21;
    old->m_Ratio = 3;
    old->m_Label = 5;
    old->m_Count = 2;
    old->m_Word = System::String::New("word");
    old->m_Big = 1234;
    old->m_Position = Vector3(1, 2, 3);
    old->m_Values = pravik::Array<int32_t>::New({1, 2, 3});
    old->m_Wide = pravik::Array<int64_t>::New({8, 9});
    old->m_Inner = pravik::New<Inner>();
    old->m_Inner->m_Value = 11;
    // Two distinct objects, of which only the second gets a label, so the read must match elements
    // by position.
    old->m_Inners = pravik::Array<Inner*>::New({pravik::New<Inner>(), pravik::New<Inner>()});
    old->m_Inners->Data()[1]->m_Label = System::String::New("second");
    old->m_Mask.m_Mask = 0x20;
    old->m_Tint = Color32(1, 2, 3, 4);
    return old;
}

class ScriptFieldTolerant : public SceneTest
{
};

TEST_F(ScriptFieldTolerant, AnOlderLayoutReadsByNameWithConversionsInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "native");
        Stored stored;
        Store(OldLayout(), stored, bigEndian);
        auto* current = pravik::New<LayoutNew>();
        current->m_Word = 17;
        current->m_Big = 5;
        current->m_Added = 44;
        // One element to start with, so that the expected length 0 shows the array was replaced
        // and not merely left alone.
        current->m_Count = pravik::Array<int32_t>::New({6});
        // Held by pointer, because the later check is that the very same array object is still in
        // the field.
        auto* keptArray = pravik::Array<int32_t>::New({1});
        current->m_MissingArray = keptArray;
        ASSERT_TRUE(ReadTolerant(current, stored, bigEndian));
        EXPECT_EQ(current->m_Kept, 7);
        EXPECT_EQ(current->m_NewName, 21);    // found under its former name
        EXPECT_EQ(current->m_Ratio, 3.0f);    // int to float through the converter
        ASSERT_NE(current->m_Label, nullptr); // int to string: the empty string
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(current->m_Label)), "");
        ASSERT_NE(current->m_Count, nullptr); // int to array: no "Array" below it, an empty array
        EXPECT_EQ(current->m_Count->Length(), 0u);
        EXPECT_EQ(current->m_Word, 17); // string to int: kept
        EXPECT_EQ(current->m_Big, 5);   // no converter reads a stored SInt64
        EXPECT_EQ(current->m_Position.y, 2.0f);
        ASSERT_EQ(current->m_Values->Length(), 3u); // every element converted
        EXPECT_EQ(current->m_Values->Data()[2], 3.0f);
        ASSERT_EQ(current->m_Wide->Length(), 2u);
        // The stored count of 2 is honoured, but the elements are SInt64 without a converter, so
        // the 8 does not arrive and the element reads 0.
        EXPECT_EQ(current->m_Wide->Data()[0], 0);
        ASSERT_NE(current->m_Inner, nullptr);
        EXPECT_EQ(current->m_Inner->m_Value, 11);
        EXPECT_EQ(current->m_Inner->m_After, 1);
        ASSERT_EQ(current->m_Inners->Length(), 2u);
        EXPECT_EQ(ScriptingStringToStdString(
                      reinterpret_cast<ScriptingStringPtr>(current->m_Inners->Data()[1]->m_Label)),
                  "second");
        // The callback also runs on elements of an array, once for each object filled.
        EXPECT_EQ(current->m_Inners->Data()[0]->m_After, 1);
        EXPECT_EQ(current->m_Mask.m_Mask, 0x20); // version 2: unchanged
        EXPECT_EQ(current->m_Tint.r, 1);
        EXPECT_EQ(current->m_Tint.a, 4);
        EXPECT_EQ(current->m_Added, 44); // missing: kept
        EXPECT_EQ(current->m_MissingArray, keptArray);
    }
}

TEST_F(ScriptFieldTolerant, StoredDataOfTheCurrentLayoutReadsAsTheNativeReadDoes)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "native");
        auto* script = pravik::New<Arrays>();
        // Three one-byte elements need one byte of padding before the next count. A reader that
        // missed it would take the count of m_Shorts from the wrong place.
        script->m_Flags = pravik::Array<bool>::New({true, false, true});
        script->m_Shorts = pravik::Array<int16_t>::New({-3, 4});
        script->m_Names = pravik::Array<System::String*>::New({System::String::New("a"), nullptr});
        script->m_Points = pravik::Array<Vector3>::New({Vector3(4, 5, 6)});
        script->m_Matrices = pravik::Array<Matrix4x4>::New(1);
        script->m_Matrices->Data()[0].m12 = 8;
        script->m_Structs = pravik::Array<Point>::New({Point{2, 0.5f}, Point{3, 1.5f}});
        script->m_Gradients = pravik::Array<TavroEngine::Gradient*>::New({nullptr});
        script->m_Tags = pravik::New<System::Collections::Generic::List<System::String*>>();
        script->m_Tags->Add(System::String::New("tag"));
        Stored stored;
        Store(script, stored, bigEndian);

        auto* copy = pravik::New<Arrays>();
        ASSERT_TRUE(ReadTolerant(copy, stored, bigEndian));
        ASSERT_EQ(copy->m_Flags->Length(), 3u);
        EXPECT_TRUE(copy->m_Flags->Data()[2]);
        EXPECT_EQ(copy->m_Shorts->Data()[0], -3);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(copy->m_Names->Data()[0])),
                  "a");
        EXPECT_EQ(copy->m_Points->Data()[0].z, 6.0f);
        EXPECT_EQ(copy->m_Matrices->Data()[0].m12, 8.0f);
        ASSERT_EQ(copy->m_Structs->Length(), 2u);
        EXPECT_EQ(copy->m_Structs->Data()[1].y, 1.5f);
        // The null gradient was stored as a default one, so the element comes back as an object.
        ASSERT_NE(copy->m_Gradients->Data()[0], nullptr);
        ASSERT_EQ(copy->m_Tags->get_Count(), 1);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(copy->m_Tags->get_Item(0))),
                  "tag");
    }
}

TEST_F(ScriptFieldTolerant, AVersionOneBitFieldWithBitFiveSetsTheHighLayers)
{
    struct Case
    {
        uint16_t version;
        uint32_t stored;
        uint32_t read;
    };
    // With version 1, 0x20 has bit five set and gains the upper sixteen bits, giving 0xFFFF0020.
    // Version 2 leaves 0x20 alone, and 0x10 lacks bit five, so it stays 0x10 even in version 1.
    const Case cases[] = {{1, 0x20, 0xFFFF0020u}, {2, 0x20, 0x20}, {1, 0x10, 0x10}};
    for (const Case& c : cases)
    {
        auto* values = pravik::New<Values>();
        values->m_Mask.m_Mask = int32_t(c.stored);
        Stored stored;
        Store(values, stored);
        // Only the tree is changed and the bytes stay as written, so the difference between the
        // cases comes from the version on the node. The direct children of the root are enough, as
        // m_Mask is a field of the script itself.
        for (TypeTreeIterator node = stored.tree.Root().FirstChild(); node; node = node.NextSibling())
            if (std::string(node.GetFieldName()) == "m_Mask")
                node.GetNode().m_Version = c.version;
        auto* copy = pravik::New<Values>();
        ASSERT_TRUE(ReadTolerant(copy, stored));
        // Compared as unsigned, because 0xFFFF0020 held in the signed mask is a negative number.
        EXPECT_EQ(uint32_t(copy->m_Mask.m_Mask), c.read) << c.version << " " << c.stored;
    }
}

} // namespace
} // namespace ScriptFieldTolerantTests
