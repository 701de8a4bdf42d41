#include <gtest/gtest.h>

#include "platform/pravik/Pravik.h"
#include "platform/pravik/Registration.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/assetbundle/AssetBundleBuildInfo.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/settings/BuildSettings.h"
#include "tests/player/ManagersTestSupport.h"

namespace bundlehooks
{
// Managed stand-ins: an asset kind and two kinds derived from it.
class Asset : public pravik::Object
{
    PRAVIK_OBJECT(Asset, pravik::Object)
};
class Picture : public Asset
{
    PRAVIK_OBJECT(Picture, Asset)
};
class Tune : public Asset
{
    PRAVIK_OBJECT(Tune, Asset)
};
constexpr const char* kImage = "Assembly - Bundle Hooks.dll";
PRAVIK_DEFINE_CLASS(Asset, {.image = kImage, .nameSpace = "BundleHooks", .name = "Asset"});
PRAVIK_DEFINE_CLASS(Picture, {.image = kImage, .nameSpace = "BundleHooks", .name = "Picture"});
PRAVIK_DEFINE_CLASS(Tune, {.image = kImage, .nameSpace = "BundleHooks", .name = "Tune"});
} // namespace bundlehooks

namespace
{
void* TypeObject(pravik::ClassInfo& klass)
{
    return ScriptingClassGetTypeObject(FromPravik(&klass));
}

TEST(AssetBundleBuildHooks, BundleChecksAskTheLoadedBuildSettingsForTheirHashes)
{
    IAssetBundleBuildInfo& hooks = GetAssetBundleBuildInfo();
    // The table is shared state, so this pointer goes back in at the end; otherwise the slot would
    // keep the address of the local settings object after its destruction.
    Object* previous = GetManagerFromTable(kManagerBuildSettings);
    SetManagerPtrInTable(kManagerBuildSettings, nullptr);
    // An empty slot yields a default hash instead of a read through the null manager.
    EXPECT_EQ(hooks.GetRuntimeClassHash(4), Hash128());
    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSampleBuildSettings(settings);
    SetManagerPtrInTable(kManagerBuildSettings, &settings);
    EXPECT_EQ(hooks.GetRuntimeClassHash(4), settings.runtimeClassHashes[1].second);
    // Rules out a sample hash that equals the default, which would let a failed lookup pass the
    // line before.
    EXPECT_NE(hooks.GetRuntimeClassHash(4), Hash128());
    for (const auto& entry : settings.scriptHashes)
        EXPECT_EQ(hooks.GetScriptHash(entry.first), entry.second);
    SetManagerPtrInTable(kManagerBuildSettings, previous);
}

TEST(AssetBundleBuildHooks, ARequestResultCountsWhenItsWrapperIsOfTheRequestedTypeOrDerived)
{
    IAssetBundleBuildInfo& hooks = GetAssetBundleBuildInfo();
    Object* object = CreateObjectOfClass(BuildSettings::kClassID);
    ASSERT_NE(object, nullptr);
    void* asset = TypeObject(bundlehooks::Asset::s_Class);
    void* picture = TypeObject(bundlehooks::Picture::s_Class);
    void* tune = TypeObject(bundlehooks::Tune::s_Class);
    // A null type is answered with false too, so a null here would let the next check pass without
    // testing the missing wrapper.
    ASSERT_NE(asset, nullptr);
    EXPECT_FALSE(hooks.HasWrapperOfType(*object, asset)); // no wrapper

    object->SetCachedScriptingObject(FromPravik(pravik::New<bundlehooks::Picture>()));
    EXPECT_TRUE(hooks.HasWrapperOfType(*object, picture));
    EXPECT_TRUE(hooks.HasWrapperOfType(*object, asset));
    // Sharing the base Asset is not enough: the wrapper's class must be the requested one or
    // descend from it.
    EXPECT_FALSE(hooks.HasWrapperOfType(*object, tune));
    EXPECT_FALSE(hooks.HasWrapperOfType(*object, nullptr));
    object->SetCachedScriptingObject(nullptr);
    DeleteObjectLocked(object);
}
} // namespace
