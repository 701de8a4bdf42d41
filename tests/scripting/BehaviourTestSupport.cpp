/*
 * Gives script tests a hand-driven frame loop and a fixture that builds and clears their scenes.
 * FrameDriver serves as the clock for delayed calls and updates the behaviour managers in a fixed
 * order, while scripts and phases write to the shared ManagedEvents() list that EventsOf and
 * Timeline filter. The fixture creates the driver after the managers are loaded and deletes it
 * after the scene's objects are gone.
 */
#include "tests/scripting/BehaviourTestSupport.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"

FrameDriver::FrameDriver()
{
    SetDelayedCallClock(this);
    m_Calls = dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
    SetManagerPtrInTable(kManagerDelayedCallManager, m_Calls);
}

// The table slot is emptied before the manager is destroyed, so it doesn't point to a dead object.
// The clock, which is this driver, is withdrawn last.
FrameDriver::~FrameDriver()
{
    SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
    DestroyObjectUnchecked(m_Calls);
    SetDelayedCallClock(nullptr);
}

// Adds marks such as "#3 update"; the leading # is what Timeline recognises.
void FrameDriver::Phase(const char* name)
{
    if (notePhases)
        ManagedEvents().push_back("#" + std::to_string(m_Frame) + " " + name);
}

// One frame's time is split over its fixed steps: with frameSeconds at 0.02 and two steps, fixed
// time moves by 0.01 each. With no steps the loop is skipped and fixed time stands still.
void FrameDriver::RunFrame(int fixedSteps)
{
    ++m_Frame;
    m_Time += frameSeconds;
    Phase("start");
    m_Calls->Update(4);
    for (int step = 0; step < fixedSteps; ++step)
    {
        // Stays set through the delayed calls after the fixed behaviours, so both belong to the
        // fixed step.
        m_InFixedStep = true;
        m_FixedTime += frameSeconds / fixedSteps;
        Phase("fixed");
        GetFixedBehaviourManager().Update();
        Phase("after fixed");
        m_Calls->Update(1);
        m_InFixedStep = false;
    }
    Phase("update");
    GetBehaviourManager().Update();
    Phase("after update");
    m_Calls->Update(2);
    Phase("late");
    GetLateBehaviourManager().Update();
    Phase("after late");
    m_Calls->Update(2);
    Phase("end");
    m_Calls->Update(32);
}

void FrameDriver::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
        RunFrame();
}

void BehaviourTest::SetUp()
{
    ScriptingFileTest::SetUp();
    ASSERT_TRUE(WriteManagers({kEngineAssemblyName, kGameAssemblyName}));
    ASSERT_NE(LoadManagers(), nullptr);
    m_Driver = new FrameDriver();
    game::Waiter::s_Kind = game::YieldKind::Null;
    game::Waiter::Other() = nullptr;
    // Cleared last, so a test doesn't see what its own set-up wrote.
    ManagedEvents().clear();
    m_Log.Clear();
}

// Collects IDs before destroying anything, because one destruction can take other objects on the
// list with it; those then look up as null and are passed over. Children are left to their root,
// which destroys them on its way.
void BehaviourTest::TearDown()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(GameObject::kClassID, objects, true);
    std::vector<int32_t> ids;
    for (Object* object : objects)
        ids.push_back(object->GetInstanceID());
    for (int32_t id : ids)
        if (GameObject* gameObject = dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(id)))
        {
            Transform* transform = gameObject->FindTransform();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyGameObject(*gameObject);
        }
    // Scriptable objects and the scripts made for classes at run time.
    for (int32_t classID : {PravikBehaviour::kClassID, PravikScript::kClassID})
    {
        objects.clear();
        FindObjectsOfType(classID, objects, true);
        ids.clear();
        for (Object* object : objects)
            if (!object->IsPersistent())
                ids.push_back(object->GetInstanceID());
        for (int32_t id : ids)
            DestroyObjectUnchecked(FindLiveObjectByInstanceID(id));
    }
    delete m_Driver;
    m_Driver = nullptr;
    // These statics outlive the test, and a hook left in place would run in the next one with
    // references to locals that are gone.
    game::Walker::UpdateHook() = nullptr;
    game::Walker::AwakeHook() = nullptr;
    game::Listener::DestroyerHook() = nullptr;
    game::Waiter::Other() = nullptr;
    Coroutine::ProcessPendingManagedReleases();
    ScriptingFileTest::TearDown();
}

GameObject& BehaviourTest::MakeGameObject(const char* name)
{
    return *CreateGameObject(name, "Transform", nullptr);
}

PravikBehaviour* BehaviourTest::AddScript(GameObject& gameObject, ScriptingClassPtr klass)
{
    return static_cast<PravikBehaviour*>(AddComponentForScript(&gameObject, klass));
}

void BehaviourTest::SetParent(GameObject& child, GameObject& parent)
{
    child.FindTransform()->SetParent(parent.FindTransform());
}

// Takes a whole hierarchy apart by hand: deactivate, children, link to the parent, components,
// then the object itself.
void BehaviourTest::DestroyGameObject(GameObject& gameObject)
{
    int32_t id = gameObject.GetInstanceID();
    gameObject.Deactivate(kNormalDeactivate);
    // Deactivation can run script code that destroys this object, so it is looked up again before
    // any further use.
    if (FindLiveObjectByInstanceID(id) == nullptr)
        return;
    gameObject.MarkBeingDestroyed();
    if (Transform* transform = gameObject.FindTransform())
        while (transform->GetChildCount() > 0)
        {
            Transform* child = transform->GetChild(transform->GetChildCount() - 1);
            // Unlinking both sides before the recursion means the child finds no parent and leaves
            // this list alone. The pop also ensures that the loop ends for a child without a game
            // object.
            transform->GetChildrenInternal().pop_back();
            child->SetParentInternal(nullptr);
            if (GameObject* childObject = child->GetGameObjectPtr())
                DestroyGameObject(*childObject);
        }
    if (Transform* transform = gameObject.FindTransform())
        if (Transform* father = transform->GetParent())
        {
            father->RemoveChildPointer(transform);
            transform->SetParentInternal(nullptr);
        }
    while (gameObject.GetComponentCount() > 0)
    {
        // Taken from the back and removed before being destroyed, so the container doesn't hold a
        // dead component. Empty entries are just dropped.
        Component* component = gameObject.GetComponentAt(gameObject.GetComponentCount() - 1);
        gameObject.GetComponentContainerInternal().pop_back();
        if (component != nullptr)
        {
            component->SetGameObjectInternal(nullptr);
            DestroyObjectUnchecked(component);
        }
    }
    DestroyObjectUnchecked(&gameObject);
}

std::vector<std::string> BehaviourTest::EventsOf(const std::string& gameObjectName)
{
    std::vector<std::string> out;
    // The colon belongs to the prefix, so "Hero" matches "Hero:Update" but not "Hero2:Update".
    std::string prefix = gameObjectName + ":";
    for (const std::string& event : ManagedEvents())
        if (event.compare(0, prefix.size(), prefix) == 0)
            out.push_back(event.substr(prefix.size()));
    return out;
}

// Like EventsOf, but keeps phase marks whole and in place: "#1 update", "Hero:Update",
// "Other:Update" asked for "Hero" gives "#1 update", "Update".
std::vector<std::string> BehaviourTest::Timeline(const std::string& gameObjectName)
{
    std::vector<std::string> out;
    std::string prefix = gameObjectName + ":";
    for (const std::string& event : ManagedEvents())
        if (event.compare(0, prefix.size(), prefix) == 0)
            out.push_back(event.substr(prefix.size()));
        else if (!event.empty() && event[0] == '#')
            out.push_back(event);
    return out;
}
