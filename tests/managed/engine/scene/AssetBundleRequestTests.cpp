// A bundle asset request as scripts read it: the assets a loaded bundle lists
// under a name are loaded through the preload manager, then the request's
// `asset` and `allAssets` hand out those of the requested type.
#include <gtest/gtest.h>

#include "managed/engine/core/AsyncOperation.h"
#include "managed/engine/core/TextAsset.h"
#include "managed/engine/rendering/Texture.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/assetbundle/AssetBundleRequest.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/player/AssetBundleBuildChecks.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace
{
// Holds a bundle with two text assets listed under one path, and makes requests against it in the
// way a script would receive them.
class AssetBundleRequestTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        InstallAssetBundleBuildChecks();
        m_Bundle = static_cast<AssetBundle*>(CreateObjectOfClass(AssetBundle::kClassID));
        // Both assets go in under the same key, so one name finds two of them. The results are
        // expected in this order.
        for (const char* text : {"first", "second"})
        {
            auto* asset = static_cast<::TextAsset*>(CreateObjectOfClass(::TextAsset::kClassID));
            asset->SetScript(EngineString(text));
            m_Texts.push_back(asset);
            AssetInfo info;
            // The container refers to the asset by instance ID, not by pointer.
            info.asset = PPtr<Object>(asset->GetInstanceID());
            m_Bundle->m_Container.insert({EngineString("assets/words.txt"), info});
        }
        // Runs after the last insert, so that the lookups cover both entries.
        m_Bundle->BuildLookups();
    }
    void TearDown() override
    {
        // The listed assets go first, then the bundle that refers to them, then the preload
        // manager.
        for (::TextAsset* asset : m_Texts)
            DestroyObjectWithChecks(asset, true);
        DestroyObjectWithChecks(m_Bundle, true);
        DestroyPreloadManager();
        SceneTest::TearDown();
    }
    // The request's managed side, as the engine hands it to a script.
    TavroEngine::AssetBundleRequest* Request(const char* name, System::Type* type)
    {
        auto* native =
            CreateAsyncOperation<AssetBundleLoadAssetOperation>(kMemDefault, *m_Bundle, name, type);
        auto* managed = pravik::New<TavroEngine::AssetBundleRequest>();
        // The cast to the base class comes before the pointer loses its type, because whoever
        // reads the slot back as an AsyncOperation needs the address of that base.
        managed->m_Ptr = pravik::IntPtr{static_cast<::AsyncOperation*>(native)};
        // Queued last, when the managed object already points at its operation.
        GetPreloadManager().AddToQueue(native);
        return managed;
    }

    AssetBundle* m_Bundle = nullptr;
    std::vector<::TextAsset*> m_Texts;
};

TEST_F(AssetBundleRequestTest, TheRequestsResultsAreTheListedAssetsOfTheRequestedType)
{
    System::Type* text = pravik::Typeof<TavroEngine::TextAsset>();
    TavroEngine::AssetBundleRequest* byPath = Request("assets/words.txt", text);
    // The bare file name, without folder and extension, finds the same entries as the full path,
    // and the type Object accepts both assets.
    TavroEngine::AssetBundleRequest* byName = Request("words", pravik::Typeof<TavroEngine::Object>());
    TavroEngine::AssetBundleRequest* wrongType = Request("words", pravik::Typeof<TavroEngine::Texture>());
    TavroEngine::AssetBundleRequest* missing = Request("nothing", text);
    EXPECT_EQ(byPath->get_asset(), nullptr) << "nothing before the request is done";
    EXPECT_EQ(byPath->get_allAssets()->get_Length(), 0);
    // One wait finishes all four queued requests, so the results below can be read in any order.
    GetPreloadManager().WaitForAllOperations();

    // Compares object identity: the request must hand out the asset's existing wrapper, and for a
    // single asset the first one listed.
    ASSERT_EQ(byPath->get_asset(),
              reinterpret_cast<TavroEngine::Object*>(ScriptingWrapperForObject(m_Texts[0])));
    pravik::Array<TavroEngine::Object*>* all = byName->get_allAssets();
    ASSERT_EQ(all->get_Length(), 2);
    EXPECT_EQ(all->Data()[1], reinterpret_cast<TavroEngine::Object*>(ScriptingWrapperForObject(m_Texts[1])));
    // The name is found but no asset has the type. That gives null and an empty array, just as an
    // unknown name gives null, and does not raise.
    EXPECT_EQ(wrongType->get_asset(), nullptr);
    EXPECT_EQ(wrongType->get_allAssets()->get_Length(), 0);
    EXPECT_EQ(missing->get_asset(), nullptr);
    // The finalizers are run by hand while the bundle and the preload manager still exist, since
    // TearDown destroys both.
    for (TavroEngine::AssetBundleRequest* request : {byPath, byName, wrongType, missing})
        request->Finalize();
}
} // namespace
