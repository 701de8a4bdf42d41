// Text assets in every transfer variant; the registered bindings; the script
// range a behaviour's type tree describes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/foundation/object/ScriptingTie.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/persistence/serialize/TransferUtility.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/scripting/ScriptingTestSupport.h"
#include "tests/scripting/TypeTreeOutline.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// The explicit length keeps the embedded zero: 8 characters, the zero and 14 more make 23. Without
// it the text would end after "line one".
const EngineString kContent("line one\0after the zero", 23);

TEST(InternalCalls, EveryRegisteredNameIsUniqueAndHasNoParameterList)
{
    // A multiset keeps duplicates, so a name registered twice gives a count of 2; a set would hide
    // it.
    std::multiset<std::string> names;
    // The visitor takes a plain function and a user pointer, so the lambda captures nothing and
    // reaches the collection through that pointer.
    VisitScriptingBindings([](const ScriptingBindingEntry& entry, void* user)
                           { static_cast<std::multiset<std::string>*>(user)->insert(entry.name); },
                           &names);
    // Without this lower bound an empty registration would pass, since the loop would check
    // nothing.
    EXPECT_GE(names.size(), 2u);
    for (const std::string& name : names)
    {
        EXPECT_EQ(names.count(name), 1u) << name;
        EXPECT_EQ(name.find('('), std::string::npos) << name;
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(name.rfind("TavroEngine.", 0), 0u) << name;
        EXPECT_NE(name.find("::"), std::string::npos) << name;
        // Registered before the runtime started, found by the short form.
        EXPECT_NE(pravik_resolve_internal_call((name + "(TavroEngine.Object)").c_str()), nullptr) << name;
    }
    // An unregistered name gives null, so the non-null results in the loop really show a
    // registration.
    EXPECT_EQ(pravik_resolve_internal_call("TavroEngine.TextAsset::get_html()"), nullptr);
}

TEST(TextAssetTransfers, EveryVariantReadsBothStringsBack)
{
    TextAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
    asset.SetName("levels");
    asset.SetScriptText(kContent);
    asset.SetPathName(EngineString("Assets/levels.json"));

    TypeTree tree;
    GenerateTypeTreeOf(asset, "TextAsset", tree);
    // The outline pins field order, names and flags, so any change to what the asset transfers
    // shows up here before the round trips run.
    EXPECT_EQ(TypeTreeOutline(tree), "Base TextAsset\n"
                                     " m_Name string\n"
                                     "  Array Array flags 1 align\n"
                                     "   size int flags 1\n"
                                     "   data char flags 1\n"
                                     " m_Script string flags 4000001\n"
                                     "  Array Array flags 4000001 align\n"
                                     "   size int flags 4000001\n"
                                     "   data char flags 4000001\n"
                                     " m_PathName string flags 1\n"
                                     "  Array Array flags 1 align\n"
                                     "   size int flags 1\n"
                                     "   data char flags 1\n");

    // Through files of both byte orders, with and without type trees (the
    // reader then goes through the swapped and the tolerant paths).
    for (bool bigEndian : {false, true})
    {
        // Two byte orders with and without type trees make four files, each written and read from
        // scratch.
        for (bool typeTrees : {true, false})
        {
            SerializedFileWriter::Settings settings;
            settings.bigEndian = bigEndian;
            settings.typeTrees = typeTrees;
            SerializedFileWriter writer(settings);
            writer.AddValue(1, TextAsset::kClassID, "TextAsset", asset);
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            ASSERT_TRUE(writer.Write(bytes));
            int32_t result = 0;
            SerializedFile* file = OpenSerializedFileFromMemory(bytes.data(), bytes.size(), 0, result);
            ASSERT_NE(file, nullptr);
            TextAsset read(kMemBaseObject, kCreateObjectFromNonMainThread);
            // The identifier 1 is the one the value was added under. The object is filled
            // directly, without being created through a persistent manager.
            EXPECT_TRUE(file->ReadObject(1, true, 0, nullptr, nullptr, read));
            // The file can be released before the comparisons because the strings now belong to
            // the object read.
            file->Release();
            EXPECT_STREQ(read.GetName(), "levels");
            // Comparing with the whole constant also covers the part after the embedded zero.
            EXPECT_EQ(read.GetScript(), kContent) << bigEndian << typeTrees;
            EXPECT_EQ(read.GetPathName(), "Assets/levels.json");
        }
    }
}

// The layout of an older text asset: no path.
struct OldTextAsset
{
    // The field names have to match those in TextAsset's layout, since a tolerant read pairs
    // stored and current fields by name.
    EngineString m_Name;
    EngineString m_Script;
    static const char* GetTypeString() { return "TextAsset"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Script);
    }
};

TEST(TextAssetTransfers, ATolerantReadLeavesAMissingFieldAlone)
{
    // A stored layout with only the name and the content.
    OldTextAsset old{EngineString("old"), EngineString("stored text")};
    TypeTree stored;
    GenerateTypeTreeOf(old, "TextAsset", stored);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Tree and bytes both come from the same Transfer function, so the stored layout describes
    // exactly these bytes.
    ASSERT_TRUE(WriteValueToBytes(old, bytes));

    TextAsset read(kMemBaseObject, kCreateObjectFromNonMainThread);
    // Set before the read, this value shows that a field absent from the stored layout is left as
    // it was and not emptied.
    read.SetPathName(EngineString("kept"));
    ASSERT_TRUE(ReadValueTolerant(read, "TextAsset", stored, bytes.data(), bytes.size()));
    EXPECT_EQ(read.GetScript(), "stored text");
    EXPECT_EQ(read.GetPathName(), "kept");
}

// A script behaviour as far as the serializer sees it: one native field and
// one field of its managed instance.
class BehaviourStandIn : public NamedObject
{
    DECLARE_OBJECT_CLASS(BehaviourStandIn, NamedObject, 114)
public:
    BehaviourStandIn(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer) override
    {
        transfer.Transfer(m_Native, "m_Native");
        // The health field is transferred straight from the managed instance, so its address lies
        // outside the behaviour object. With no instance the field is missing from the tree.
        if (game::Enemy* enemy = m_Enemy)
            transfer.Transfer(enemy->m_Health, "m_Health");
    }
    int32_t m_Native = 0;
    game::Enemy* m_Enemy = nullptr;
};
static_assert(BehaviourStandIn::kClassID == 114);

TEST(ScriptRange, ABehavioursTypeTreeMarksTheFieldsOfItsManagedInstance)
{
    auto* enemy = pravik::New<game::Enemy>();
    BehaviourStandIn behaviour(kMemBaseObject, kCreateObjectFromNonMainThread);
    behaviour.m_Enemy = enemy;
    // The pointer above supplies the field, while this tie tells the type tree which managed
    // instance it may lie in. The test needs both.
    behaviour.SetCachedScriptingObject(FromPravik(enemy));
    ASSERT_NE(behaviour.GetScriptingGCHandle(), 0u); // the bridge's tie made a handle

    TypeTree tree;
    GenerateTypeTree(behaviour, tree, 0);
    // The native field is child 0, so the managed one is child 1.
    TypeTreeIterator health = tree.Root().Child(1);
    ASSERT_STREQ(health.GetFieldName(), "m_Health");
    // The offset counts from the start of the managed instance, and the top bit marks it as such.
    // A field at offset 16 would give 0x80000010.
    EXPECT_EQ(uint32_t(tree.GetByteOffset(health)), uint32_t(offsetof(game::Enemy, m_Health)) | 0x80000000u);

    // Without a managed instance the field lies nowhere the tree knows.
    behaviour.SetCachedScriptingObject(nullptr);
    EXPECT_EQ(behaviour.GetScriptingGCHandle(), 0u);
    // The enemy pointer is still set, so the field stays in the tree as child 1; only its offset
    // is lost and becomes -1.
    GenerateTypeTree(behaviour, tree, 0);
    EXPECT_EQ(tree.GetByteOffset(tree.Root().Child(1)), -1);
}

} // namespace
