/*
 * Runs each scene test against its own delayed-call manager, with the test object itself as that
 * manager's clock. SetUp puts both in place on top of SceneTest, EndFrame steps the frame count
 * and lets due calls run, and TearDown removes the test's objects and then undoes SetUp in
 * reverse.
 */
#include "tests/game/support/GameSceneTest.h"

#include "managed/engine/core/Transform.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/Transform.h"

void GameSceneTest::SetUp()
{
    SceneTest::SetUp();
    SetDelayedCallClock(this);
    m_Calls = dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
    SetManagerPtrInTable(kManagerDelayedCallManager, m_Calls);
}

void GameSceneTest::TearDown()
{
    // The objects the test made (a search of the next test must not find
    // them): every hierarchy from its root.
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    FindObjectsOfType(::GameObject::kClassID, gameObjects, false);
    // Instance ids are kept instead of pointers: destroying one root may take a later one with it,
    // and the fresh lookup then skips it.
    dynamic_array<int32_t> roots(kMemTempAlloc);
    for (Object* object : gameObjects)
    {
        ::Transform* transform = static_cast<::GameObject*>(object)->FindTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            roots.push_back(object->GetInstanceID());
    }
    for (int32_t id : roots)
        if (Object* root = FindLiveObjectByInstanceID(id))
            DestroyObjectWithChecks(root, true);
    GetRuntimeSceneManager().ClearDontDestroyOnLoadList();
    // The table slot is cleared before the manager dies, so no lookup returns a destroyed object.
    SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
    DestroyObjectUnchecked(m_Calls);
    SetDelayedCallClock(nullptr);
    SceneTest::TearDown();
}

void GameSceneTest::EndFrame()
{
    // Counted first, so calls run by Update already see the new frame number.
    ++m_Frame;
    m_Calls->Update(kDelayedCallAfterUpdate);
}

TavroEngine::GameObject* GameSceneTest::MakeGameObject(const char* name, TavroEngine::GameObject* parent)
{
    auto* gameObject = pravik::New<TavroEngine::GameObject>(System::String::New(name));
    if (parent != nullptr)
        gameObject->get_transform()->set_parent(parent->get_transform());
    return gameObject;
}
