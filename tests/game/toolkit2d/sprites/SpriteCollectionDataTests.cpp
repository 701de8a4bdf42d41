// Sprite collections: their name index, usable ids, material preparation and
// the platform variants a stub resolves to through the resource registry.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/toolkit2d/collections/px2dResourceRegistry.h"
#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "managed/engine/rendering/Shader.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace SpriteCollectionDataTests
{
namespace
{
using game::px2dPixelScaleSettings;
using game::px2dResourceEntry;
using game::px2dResourceHandle;
using game::px2dResourceRegistry;
using game::px2dRuntimeCollectionBuilder;
using game::px2dSpriteCollectionData;
using game::px2dSpriteRecord;
using System::String;
using TavroEngine::Material;

class SpriteCollections : public ToolkitSceneTest
{
protected:
    void SetUp() override
    {
        ToolkitSceneTest::SetUp();
        px2dResourceRegistry::s_CachedInstance = nullptr;
        px2dResourceRegistry::s_CurrentPlatform = nullptr;
    }
    void TearDown() override
    {
        px2dResourceRegistry::s_CachedInstance = nullptr;
        px2dResourceRegistry::s_CurrentPlatform = nullptr;
        ToolkitSceneTest::TearDown();
    }
    // A collection of the named sprites, each 8 x 8, side by side.
    static px2dSpriteCollectionData* Named(std::initializer_list<const char*> names)
    {
        std::string description = "w 256\nh 16\n~\n";
        int x = 0;
        for (const char* name : names)
        {
            description += std::string("n ") + name + "\ns " + std::to_string(x) + " 0 8 8\n~\n";
            x += 8;
        }
        return px2dRuntimeCollectionBuilder::BuildFromDescription(px2dPixelScaleSettings::Default(),
                                                                  String::New(description),
                                                                  pravik::New<TavroEngine::Texture2D>(4, 4));
    }
};

TEST_F(SpriteCollections, NamesResolveToTheirHighestIndexAndUnknownOnesToTheDefault)
{
    px2dSpriteCollectionData* collection = Named({"coin", "gem", "coin", "", "skull"});
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->FindSpriteIdByName(String::New("coin"), -1), 2);
    EXPECT_EQ(collection->FindSpriteIdByName(String::New("skull")), 4);
    EXPECT_EQ(collection->FindSpriteIdByName(String::New("nothing"), 7), 7);
    EXPECT_EQ(collection->FindSpriteIdByName(String::New("nothing")), 0);
    EXPECT_EQ(collection->FindRecordByName(String::New("nothing")), nullptr);
    EXPECT_EQ(collection->FindRecordByName(String::New("gem")), collection->spriteRecords->Data()[1]);

    EXPECT_EQ(collection->SpriteCount(), 5);
    EXPECT_FALSE(collection->IsUsableSpriteId(-1));
    EXPECT_FALSE(collection->IsUsableSpriteId(5));
    EXPECT_FALSE(collection->IsUsableSpriteId(3)); // no name: not usable
    EXPECT_TRUE(collection->IsUsableSpriteId(4));
    collection->spriteRecords->Data()[0]->spriteName = String::Empty();
    collection->spriteRecords->Data()[1]->spriteName = String::Empty();
    EXPECT_EQ(collection->FirstUsableSpriteId(), 2);
    EXPECT_EQ(collection->FirstUsableRecord(), collection->spriteRecords->Data()[2]);
    // The index keeps what it learnt until it is cleared.
    EXPECT_EQ(collection->FindSpriteIdByName(String::New("gem"), -1), 1);
    collection->ClearNameIndex();
    EXPECT_EQ(collection->FindSpriteIdByName(String::New("gem"), -1), -1);
}

TEST_F(SpriteCollections, MaterialIndicesFollowTheListAndAnEmptyListIsReported)
{
    px2dSpriteCollectionData* collection = Named({"a", "b", "c"});
    ASSERT_NE(collection, nullptr);
    Material* first = collection->primaryMaterial;
    auto* second = pravik::New<Material>(first);
    collection->materialList = pravik::Array<Material*>::New({nullptr, first, second, first});
    collection->spriteRecords->Data()[1]->sourceMaterial = second;
    collection->spriteRecords->Data()[2]->sourceMaterial = pravik::New<Material>(first); // not listed
    collection->AssignMaterialIndices();
    EXPECT_TRUE(collection->materialIndicesReady);
    EXPECT_EQ(collection->spriteRecords->Data()[0]->materialIndex, 3); // the later duplicate
    EXPECT_EQ(collection->spriteRecords->Data()[1]->materialIndex, 2);
    EXPECT_EQ(collection->spriteRecords->Data()[2]->materialIndex, 1); // the first material there is

    px2dSpriteCollectionData* bare = Named({"x"});
    bare->materialList = pravik::Array<Material*>::New({nullptr});
    ReportCapture log;
    bare->AssignMaterialIndices();
    EXPECT_EQ(log.CountContaining("has no material to draw with"), 1);
    EXPECT_FALSE(bare->materialIndicesReady);
}

// A byte asset of the build holding the bytes, as a PNG page is stored.
TavroEngine::TextAsset* BytesAsset(const std::string& bytes)
{
    auto* asset = static_cast<::TextAsset*>(CreateObjectOfClass(::TextAsset::kClassID));
    asset->SetScript(EngineString(bytes.data(), bytes.size()));
    return pravik::Cast<TavroEngine::TextAsset>(
        reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(asset)));
}

TEST_F(SpriteCollections, CopiedMaterialsShowTheirPngPageAndABadPageIsReportedAndStaysBlank)
{
    px2dSpriteCollectionData* collection = Named({"a", "b"});
    ASSERT_NE(collection, nullptr);
    collection->GetPlatformInstance();
    ASSERT_NE(collection->materialInstances, nullptr);
    EXPECT_EQ(collection->spriteRecords->Data()[0]->activeMaterial, collection->primaryMaterial);

    // Shared materials give way to copies once the collection is unprepared.
    auto* image = pravik::New<TavroEngine::Texture2D>(2, 3);
    pravik::Array<uint8_t>* png = image->EncodeToPNG();
    ASSERT_NE(png, nullptr);
    std::string bytes(reinterpret_cast<const char*>(png->Data()), png->Length());
    collection->DestroyMaterialInstances();
    EXPECT_EQ(collection->materialInstances, nullptr);
    collection->instantiateMaterials = true;
    collection->pngTextureAssets =
        pravik::Array<TavroEngine::TextAsset*>::New({BytesAsset(bytes), BytesAsset("not a png")});
    {
        ReportCapture log;
        collection->GetPlatformInstance();
        EXPECT_EQ(log.CountContaining("does not decode"), 1);
    }
    ASSERT_EQ(collection->pngTextureInstances->Length(), 2u);
    TavroEngine::Texture2D* page = collection->pngTextureInstances->Data()[0];
    EXPECT_EQ(page->get_width(), 2);
    EXPECT_EQ(page->get_height(), 3);
    EXPECT_EQ(collection->pngTextureInstances->Data()[1]->get_width(), 4);
    Material* copy = collection->materialInstances->Data()[0];
    EXPECT_NE(copy, collection->primaryMaterial);
    EXPECT_EQ(collection->spriteRecords->Data()[1]->activeMaterial, copy);
}

TEST_F(SpriteCollections, AStubResolvesThroughTheRegistryToTheCurrentPlatformOrItsFirst)
{
    PathResources resources;
    px2dSpriteCollectionData* small = Named({"small"});
    px2dSpriteCollectionData* large = Named({"large"});
    auto* smallHolder = TavroEngine::ScriptableObject::CreateInstance<px2dResourceHandle>();
    auto* largeHolder = TavroEngine::ScriptableObject::CreateInstance<px2dResourceHandle>();
    smallHolder->storedObject = small;
    largeHolder->storedObject = large;
    resources.Add(std::string(px2dResourceRegistry::kHandlePrefix) + "k1", smallHolder);
    resources.Add(std::string(px2dResourceRegistry::kHandlePrefix) + "k2", largeHolder);
    px2dResourceRegistry* registry = px2dResourceRegistry::get_Instance();
    auto entry = [](const char* name, const char* key)
    {
        auto* e = pravik::New<px2dResourceEntry>();
        e->resourceName = String::New(name);
        e->resourceKey = String::New(key);
        return e;
    };
    registry->resourceTable =
        pravik::Array<px2dResourceEntry*>::New({entry("sprites@1x", "k1"), entry("sprites@2x", "k2")});

    auto stub = [&]
    {
        px2dSpriteCollectionData* made = Named({"stub"});
        made->hasPlatformVariants = true;
        made->platformNames = pravik::Array<String*>::New({String::New("1x"), String::New("2x")});
        made->platformResourceNames =
            pravik::Array<String*>::New({String::New("sprites@1x"), String::New("sprites@2x")});
        return made;
    };
    px2dResourceRegistry::SetCurrentPlatform(String::New("2x"));
    px2dSpriteCollectionData* resolved = stub()->GetPlatformInstance();
    EXPECT_EQ(resolved, large);
    // A platform the stub does not list: its first one's.
    px2dResourceRegistry::SetCurrentPlatform(String::New("8x"));
    px2dSpriteCollectionData* other = stub();
    EXPECT_EQ(other->GetPlatformInstance(), small);
    EXPECT_EQ(other->FindSpriteIdByName(String::New("small"), -1), 0);
    EXPECT_EQ(other->SpriteCount(), 1);
    // Resolved once: the stub keeps it until its platform data is reset.
    px2dResourceRegistry::SetCurrentPlatform(String::New("2x"));
    EXPECT_EQ(other->GetPlatformInstance(), small);
    other->ResetPlatformData();
    EXPECT_EQ(other->GetPlatformInstance(), large);
}

} // namespace
} // namespace SpriteCollectionDataTests
