// The toolkit's resource registry: made when missing, platforms, and the
// typed loads through its holders.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/toolkit2d/collections/px2dResourceRegistry.h"
#include "game/toolkit2d/core/px2dObjectHelper.h"
#include "managed/engine/rendering/Camera.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/managed/engine/TestHelpers.h"

namespace ResourceRegistryTests
{
namespace
{
using game::px2dResourceEntry;
using game::px2dResourceHandle;
using game::px2dResourceRegistry;
using System::String;

// Drives the registry through a map from resource paths to instance ids, so a test decides what
// can be loaded by what it puts there. A load by name goes from the registry's table to a key,
// from the key to a holder under the handle prefix, and from the holder to its object; a load by
// id starts at the key. The registry and the current platform are cached in statics, so the
// fixture clears both around each test, and a stored registry has to be in the map before the
// first get_Instance.
class ResourceRegistry : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // Cleared here as well as in TearDown, since tests outside this fixture may have left a
        // registry or platform cached.
        px2dResourceRegistry::s_CachedInstance = nullptr;
        px2dResourceRegistry::s_CurrentPlatform = nullptr;
    }
    void TearDown() override
    {
        px2dResourceRegistry::s_CachedInstance = nullptr;
        px2dResourceRegistry::s_CurrentPlatform = nullptr;
        GameSceneTest::TearDown();
    }
    // Stores a holder under the prefix and key, by instance id. The object may be null, which
    // gives a holder that holds nothing.
    px2dResourceHandle* Hold(const char* key, TavroEngine::Object* object)
    {
        auto* handle = TavroEngine::ScriptableObject::CreateInstance<px2dResourceHandle>();
        handle->storedObject = object;
        m_Resources.byPath[std::string(px2dResourceRegistry::kHandlePrefix) + key] = handle->GetInstanceID();
        return handle;
    }
    // Ties a name to a key only; nothing checks that a holder exists for that key.
    static px2dResourceEntry* Entry(const char* name, const char* key)
    {
        auto* entry = pravik::New<px2dResourceEntry>();
        entry->resourceName = String::New(name);
        entry->resourceKey = String::New(key);
        return entry;
    }
    PathResources m_Resources;
};

TEST_F(ResourceRegistry, WithoutAnAssetAnEmptyOneIsMadeOnceWithTheThreeDefaultPlatforms)
{
    // Asking for the loaded instance does not make one, so this has to run before get_Instance
    // fills the cache.
    EXPECT_EQ(px2dResourceRegistry::get_LoadedInstance(), nullptr);
    px2dResourceRegistry* registry = px2dResourceRegistry::get_Instance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(px2dResourceRegistry::get_Instance(), registry);
    EXPECT_EQ(px2dResourceRegistry::get_LoadedInstance(), registry);
    ASSERT_EQ(registry->platformList->Length(), 3u);
    const float scales[] = {1, 2, 4};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(registry->platformList->Data()[i]->platformScale, scales[i]);
    EXPECT_EQ(registry->resourceTable->Length(), 0u);
    EXPECT_EQ(px2dResourceRegistry::PlatformByName(String::New("2x")), registry->platformList->Data()[1]);
    EXPECT_EQ(px2dResourceRegistry::PlatformByName(String::New("3x")), nullptr);
    EXPECT_FALSE(px2dResourceRegistry::UsesBuildMaterialOverride());

    // With no platform set the answer is an empty string and not null, so its length can be read
    // directly.
    EXPECT_EQ(px2dResourceRegistry::GetCurrentPlatform()->Length(), 0);
    // The comparison is by pointer: the setter sees equal text in the second string and keeps the
    // first object.
    String* named = String::New("2x");
    px2dResourceRegistry::SetCurrentPlatform(named);
    px2dResourceRegistry::SetCurrentPlatform(String::New("2x")); // the same text: kept as it is
    EXPECT_EQ(px2dResourceRegistry::GetCurrentPlatform(), named);
}

TEST_F(ResourceRegistry, AStoredRegistryIsLoadedAndItsFirstEntryOfANameWins)
{
    auto* stored = TavroEngine::ScriptableObject::CreateInstance<px2dResourceRegistry>();
    m_Resources.byPath[px2dResourceRegistry::kRegistryPath] = stored->GetInstanceID();
    auto* first = pravik::New<TavroEngine::GameObject>(String::New("first"));
    auto* second = pravik::New<TavroEngine::GameObject>(String::New("second"));
    Hold("a", first);
    Hold("b", second);
    // The null entry checks that the search steps over gaps. "shared" appears twice to show that
    // the earlier one wins, and "gone" names a key that has no holder.
    stored->resourceTable = pravik::Array<px2dResourceEntry*>::New(
        {nullptr, Entry("shared", "a"), Entry("shared", "b"), Entry("gone", "z")});

    EXPECT_EQ(px2dResourceRegistry::get_Instance(), stored);
    // "shared" leads to key "a" and so to the first object. The next call passes "b" as a key,
    // reaching the object that the second "shared" entry would have given.
    EXPECT_EQ(px2dResourceRegistry::LoadNamed<TavroEngine::GameObject>(String::New("shared")), first);
    EXPECT_EQ(px2dResourceRegistry::LoadById<TavroEngine::GameObject>(String::New("b")), second);
    // No entry, no holder: none, nothing logged.
    EXPECT_EQ(px2dResourceRegistry::LoadNamed<TavroEngine::GameObject>(String::New("missing")), nullptr);
    EXPECT_EQ(px2dResourceRegistry::LoadNamed<TavroEngine::GameObject>(String::New("gone")), nullptr);
    // A holder of something else: the cast failure names both types.
    EXPECT_EQ(managed_tests::RaisedMessage(
                  [] { px2dResourceRegistry::LoadById<TavroEngine::Camera>(String::New("a")); },
                  "InvalidCastException"),
              "Unable to cast object of type 'GameObject' to type 'Camera'.");
    // A holder whose object is gone, or that holds none: none.
    Hold("empty", nullptr);
    EXPECT_EQ(px2dResourceRegistry::LoadById<TavroEngine::GameObject>(String::New("empty")), nullptr);
    // The holder under "b" is still in the map and loaded correctly above; only its object is
    // destroyed, and the load then gives null.
    game::px2dObjectHelper::DestroyNow(second);
    EXPECT_EQ(px2dResourceRegistry::LoadById<TavroEngine::GameObject>(String::New("b")), nullptr);
}

} // namespace
} // namespace ResourceRegistryTests
