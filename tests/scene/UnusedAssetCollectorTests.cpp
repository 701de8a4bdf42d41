/*
 * Builds small scenes, runs the unused-asset sweep over them and checks which objects can still be
 * found by instance ID. The fixture makes textures and materials and remembers their IDs; the
 * tests differ in what refers to them: a renderer, hide flags, a manager slot, a marking callback
 * or a fake managed heap. A swept object's pointer is dead, so each ID needed after a deletion has
 * to be read before the sweep.
 */
#include "LifetimeStandIns.h"
#include "SceneTest.h"

#include <regex>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/UnusedAssetCollector.h"
#include "tests/support/ReportCapture.h"

namespace UnusedAssetCollectorTests
{
namespace
{
// Gives the sweep an object of class ID 142 that nothing refers to; the bundle test expects it to
// survive on its class alone.
class AssetBundleStandIn : public NamedObject
{
    DECLARE_OBJECT_CLASS(AssetBundleStandIn, NamedObject, 142)
public:
    AssetBundleStandIn(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
static_assert(AssetBundleStandIn::kClassID == 142);

// What the fake managed heap holds: engine objects it reports.
class ManagedHeapScripting : public FakeLifetimeScripting
{
public:
    // The test expects statics, behaviour and end to follow a begin that returned true.
    bool BeginManagedHeapWalk(UnusedAssetCollector&) override
    {
        calls.push_back("begin");
        return true;
    }
    void MarkManagedStaticFields(UnusedAssetCollector& collector) override
    {
        calls.push_back("statics");
        collector.MarkInstanceID(heldByStatics);
    }
    void EndManagedHeapWalk(UnusedAssetCollector&) override { calls.push_back("end"); }
    // Ignores which component is asked about, so two behaviours in the scene would log "behaviour"
    // twice and break the exact call list the test compares.
    bool MarkBehaviourManagedReferences(Component*, UnusedAssetCollector& collector) override
    {
        calls.push_back("behaviour");
        collector.MarkInstanceID(heldByBehaviour);
        return true;
    }
    // Instance IDs, filled in by the test once the assets exist and before the sweep reads them.
    int32_t heldByStatics = 0;
    int32_t heldByBehaviour = 0;
};

// Looks the ID up instead of touching the object, so it can be asked about one that has already
// been deleted.
bool Alive(int32_t id)
{
    return FindLiveObjectByInstanceID(id) != nullptr;
}

class UnusedAssetTest : public SceneTest
{
protected:
    // Nothing refers to the new texture, so the next sweep takes it unless the test adds a
    // reference or a flag.
    TestTexture* MakeTexture()
    {
        auto* texture = static_cast<TestTexture*>(CreateObjectOfClass(TestTexture::kClassID));
        m_Assets.push_back(texture->GetInstanceID());
        return texture;
    }
    // The material refers to its texture by instance ID, and a null texture becomes ID 0.
    TestMaterial* MakeMaterial(Object* texture)
    {
        auto* material = static_cast<TestMaterial*>(CreateObjectOfClass(TestMaterial::kClassID));
        material->m_Texture = PPtr<Object>(texture != nullptr ? texture->GetInstanceID() : 0);
        m_Assets.push_back(material->GetInstanceID());
        return material;
    }
    // Some of these IDs may belong to objects a sweep already deleted. Storing IDs rather than
    // pointers lets the lookup give null for them instead of a dangling pointer.
    void TearDown() override
    {
        for (int32_t id : m_Assets)
            DestroyObjectUnchecked(FindLiveObjectByInstanceID(id));
        SceneTest::TearDown();
    }
    std::vector<int32_t> m_Assets;
    ReportCapture m_Log;
};
} // namespace

// Follows the chain renderer, material, texture: while the holder lives both assets stay, and once
// it is destroyed the second sweep takes them.
TEST_F(UnusedAssetTest, WhatTheSceneReachesStaysAndTheRestGoes)
{
    TestTexture* used = MakeTexture();
    TestMaterial* material = MakeMaterial(used);
    TestTexture* unused = MakeTexture();
    TestTexture* kept = MakeTexture();
    // Nothing refers to this texture, so these flags are what must carry it through both sweeps.
    kept->SetHideFlags(32);
    GameObject& holder = *CreateGameObject("Holder", "Transform", "MeshRenderer", nullptr);
    auto* renderer = static_cast<TestRenderer*>(holder.FindComponentExact(TestRenderer::kClassID));
    renderer->m_Materials.push_back(PPtr<Object>(material->GetInstanceID()));
    int32_t unusedID = unused->GetInstanceID();

    UnloadUnusedAssetsNow(false);
    EXPECT_TRUE(Alive(used->GetInstanceID()));
    EXPECT_TRUE(Alive(material->GetInstanceID()));
    EXPECT_TRUE(Alive(kept->GetInstanceID()));
    EXPECT_FALSE(Alive(unusedID));
    EXPECT_TRUE(Alive(holder.GetInstanceID()));

    // Read while both objects still live, because the next sweep is expected to delete them.
    int32_t usedID = used->GetInstanceID();
    int32_t materialID = material->GetInstanceID();
    DestroyObjectWithChecks(&holder, false);
    UnloadUnusedAssetsNow(false);
    EXPECT_FALSE(Alive(usedID));
    EXPECT_FALSE(Alive(materialID));
    EXPECT_TRUE(Alive(kept->GetInstanceID()));
}

TEST_F(UnusedAssetTest, TheConsoleTellsHowManyWentAndHowManyAreLeft)
{
    // Objects an earlier test left unused would be counted with these ten.
    UnloadUnusedAssetsNow(false);
    m_Log.Clear();
    for (int i = 0; i < 10; ++i)
        MakeTexture();
    // The map's size before and after gives the number deleted: 50 objects before and 40 after
    // must be reported as 10 unloaded and 40 loaded now.
    uint32_t before = uint32_t(GetInstanceIDMap()->size());
    UnloadUnusedAssetsNow(false);
    uint32_t now = uint32_t(GetInstanceIDMap()->size());
    EXPECT_EQ(before - now, 10u);
    std::string expected =
        "\nUnloading 10 unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(now) +
        ".\n";
    EXPECT_TRUE(m_Log.ConsoleContains(expected)) << m_Log.Console();
    // Durations change from run to run, so they are matched as digits and dots. The rest is
    // literal, including the two spaces before DeleteObjects.
    std::regex timing("Total: [0-9.]+ ms \\(FindLiveObjects: [0-9.]+ ms CreateObjectMapping: [0-9.]+ ms "
                      "MarkObjects: [0-9.]+ ms  DeleteObjects: [0-9.]+ ms\\)\n\n");
    EXPECT_TRUE(std::regex_search(m_Log.Console(), timing)) << m_Log.Console();
}

TEST_F(UnusedAssetTest, BundlesManagersAndWhatTheMarkingCallbacksKeepStay)
{
    Object* bundle = ProduceObject<AssetBundleStandIn>(kMemBaseObject, kCreateObjectDefault);
    // An object from ProduceObject is registered by hand here; Alive finds objects through their
    // instance ID.
    AllocateAndRegisterInstanceID(bundle);
    TestMaterial* managerLike = MakeMaterial(nullptr);
    // A material plays the manager, so the texture assigned to it below can be reached through
    // this table slot alone.
    SetManagerPtrInTable(kManagerNetworkManager, managerLike);
    TestTexture* byManager = MakeTexture();
    managerLike->m_Texture = PPtr<Object>(byManager->GetInstanceID());
    // Being static, it can be used in the lambda without a capture, which keeps the lambda
    // convertible to a plain function pointer.
    static int32_t s_Marked;
    TestTexture* byCallback = MakeTexture();
    s_Marked = byCallback->GetInstanceID();
    auto mark = [](UnusedAssetCollector& collector) { collector.MarkInstanceID(s_Marked); };
    GlobalCallbacks::Get().unusedAssetMarking.Register(mark);

    UnloadUnusedAssetsNow(false);
    // The callback and the slot are undone before the checks. TearDown destroys the material, and
    // the slot must not point to it by then.
    GlobalCallbacks::Get().unusedAssetMarking.Unregister(mark);
    SetManagerPtrInTable(kManagerNetworkManager, nullptr);
    EXPECT_TRUE(Alive(bundle->GetInstanceID()));
    EXPECT_TRUE(Alive(byManager->GetInstanceID()));
    EXPECT_TRUE(Alive(byCallback->GetInstanceID()));
    // The bundle was not made by the fixture's helpers, so its ID is not in m_Assets and TearDown
    // would leave it behind.
    DeleteObjectLocked(bundle);
}

TEST_F(UnusedAssetTest, TheManagedHeapKeepsWhatItHoldsOnlyWhenIncluded)
{
    ManagedHeapScripting scripting;
    GameObject& holder = MakeObject("Holder");
    EngineString error;
    ASSERT_NE(AddComponentByName(holder, "PravikBehaviour", error), nullptr);
    TestTexture* mesh = MakeTexture();
    TestMaterial* statics = MakeMaterial(nullptr);
    scripting.heldByBehaviour = mesh->GetInstanceID();
    scripting.heldByStatics = statics->GetInstanceID();

    UnloadUnusedAssetsNow(true);
    EXPECT_TRUE(Alive(mesh->GetInstanceID()));
    EXPECT_TRUE(Alive(statics->GetInstanceID()));
    EXPECT_EQ(scripting.calls, Strings({"begin", "statics", "behaviour", "end"}));

    // The held IDs stay set, so the argument to the sweep is what decides the different outcome;
    // clearing the calls lets the last check cover this sweep alone.
    scripting.calls.clear();
    UnloadUnusedAssetsNow(false);
    EXPECT_FALSE(Alive(scripting.heldByBehaviour));
    EXPECT_FALSE(Alive(scripting.heldByStatics));
    EXPECT_TRUE(scripting.calls.empty());
}

// A script behaviour created without a game object is swept like an asset, with one scripting call
// made on the way.
TEST_F(UnusedAssetTest, ALoneScriptBehaviourIsAnAssetAndIsToldBeforeItGoes)
{
    FakeLifetimeScripting scripting;
    Object* loose = CreateObjectOfClass(ScriptBehaviourStandIn::kClassID);
    loose->SetName("ignored");
    int32_t id = loose->GetInstanceID();
    UnloadUnusedAssetsNow(false);
    EXPECT_FALSE(Alive(id));
    ASSERT_EQ(scripting.calls.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this tests for the
    // prefix "disable ".
    EXPECT_EQ(scripting.calls[0].rfind("disable ", 0), 0u);
}

TEST_F(UnusedAssetTest, ObjectsLoadedWhileMarkingAreReported)
{
    // Lets the captureless lambda reach this fixture's list, so that TearDown also destroys the
    // texture made during marking.
    static std::vector<int32_t>* s_Assets;
    s_Assets = &m_Assets;
    auto load = [](UnusedAssetCollector&)
    { s_Assets->push_back(CreateObjectOfClass(TestTexture::kClassID)->GetInstanceID()); };
    GlobalCallbacks::Get().unusedAssetMarking.Register(load);
    UnloadUnusedAssetsNow(false);
    // Left registered, the callback would write through s_Assets into a fixture that no longer
    // exists.
    GlobalCallbacks::Get().unusedAssetMarking.Unregister(load);
    EXPECT_EQ(
        m_Log.CountContaining("UnloadUnusedAssets incorrect caused some assets to load. This can easily "
                              "cause deadlocks or crashes."),
        1);
}
} // namespace UnusedAssetCollectorTests
