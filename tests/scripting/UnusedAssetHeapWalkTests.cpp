// The unused-asset collection with managed references: what a script's
// unserialized fields, its class's statics and its running routines hold stays;
// what nothing managed reaches goes.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/UnusedAssetCollector.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace
{
class ManagedHeapWalk : public BehaviourTest
{
protected:
    void TearDown() override
    {
        game::Keeper::s_Held = nullptr;
        game::Keeper::Handed() = nullptr;
        for (int32_t id : m_Assets)
            if (Object* asset = FindLiveObjectByInstanceID(id))
                DestroyObjectUnchecked(asset);
        BehaviourTest::TearDown();
    }
    // A text asset no scene object refers to, and its managed wrapper.
    pravik::Object* MakeAsset()
    {
        Object* asset = CreateObjectOfClass(TextAsset::kClassID);
        m_Assets.push_back(asset->GetInstanceID());
        return ToPravik(ScriptingWrapperForObject(asset));
    }
    static bool Alive(pravik::Object* wrapper)
    {
        return FindLiveObjectByInstanceID(ScriptingObjectGetInstanceID(FromPravik(wrapper))) != nullptr;
    }

    std::vector<int32_t> m_Assets;
};

TEST_F(ManagedHeapWalk, FieldsStaticsAndRoutineFramesKeepTheirAssetsAndNothingElseDoes)
{
    GameObject& gameObject = MakeGameObject("keeper");
    PravikBehaviour* keeper = Add<game::Keeper>(gameObject);
    ASSERT_NE(keeper, nullptr);
    auto* script = static_cast<game::Keeper*>(ToPravik(keeper->GetInstance()));

    pravik::Object* byField = MakeAsset();
    pravik::Object* byStatic = MakeAsset();
    pravik::Object* byRoutine = MakeAsset();
    pravik::Object* unheld = MakeAsset();
    script->m_Held = byField;
    game::Keeper::s_Held = byStatic;
    game::Keeper::Handed() = byRoutine;
    ScriptingGCHandle routine = ScriptingGCHandleNew(keeper->StartCoroutineByName("Hold", nullptr));
    ASSERT_EQ(game::Keeper::Handed(), nullptr) << "the routine did not take its asset";

    UnloadUnusedAssetsNow(true);
    EXPECT_TRUE(Alive(byField));
    EXPECT_TRUE(Alive(byStatic));
    EXPECT_TRUE(Alive(byRoutine));
    EXPECT_FALSE(Alive(unheld)) << "a wrapper nothing managed reaches kept its asset";

    // Without managed references only what the script's data describes
    // counts: none of the three is in it.
    UnloadUnusedAssetsNow(false);
    EXPECT_FALSE(Alive(byField));
    EXPECT_FALSE(Alive(byStatic));
    EXPECT_FALSE(Alive(byRoutine));

    // What the managed Coroutine object's finalizer would do.
    keeper->StopAllCoroutines();
    Coroutine::ReleaseFromManaged(Coroutine::FromManaged(ScriptingGCHandleGetTarget(routine)));
    ScriptingGCHandleFree(routine);
}

// The walk is begun and ended once per collection: a second collection walks
// again and still finds what the statics hold.
TEST_F(ManagedHeapWalk, EachCollectionWalksAfresh)
{
    MakeGameObject("keeper");
    pravik::Object* byStatic = MakeAsset();
    game::Keeper::s_Held = byStatic;
    UnloadUnusedAssetsNow(true);
    UnloadUnusedAssetsNow(true);
    EXPECT_TRUE(Alive(byStatic));
    game::Keeper::s_Held = nullptr;
    UnloadUnusedAssetsNow(true);
    EXPECT_FALSE(Alive(byStatic));
}
} // namespace
