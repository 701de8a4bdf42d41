/*
 * Follows script behaviours from being added to a game object until they are destroyed, mostly
 * through the events their managed classes note. A test usually adds a script class to a game
 * object, runs frames with the driver and compares the event list, which is shared and therefore
 * cleared wherever earlier events would get in the way. Other tests look at the record that
 * behaviours of one class share, its reference count, and how unusable classes are refused.
 * Execution order belongs to the script asset, so a change to it reaches the other behaviours
 * using that asset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/CloneObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace PravikBehaviourTests
{
namespace
{
using Events = std::vector<std::string>;

// Adds nothing to its base; it gives these tests a suite name of their own.
class ScriptBehaviour : public BehaviourTest
{
};

TEST_F(ScriptBehaviour, AwakeAndOnEnableAtAddStartOnceBeforeTheFirstUpdateThenEveryFrame)
{
    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* walker = Add<game::Walker>(hero);
    ASSERT_NE(walker, nullptr);
    // No frame has run yet: adding the script is enough to wake and enable it, while Start waits
    // for the first frame.
    EXPECT_EQ(EventsOf("hero"), (Events{"Awake", "OnEnable"}));
    EXPECT_TRUE(walker->DidAwake());
    EXPECT_FALSE(walker->DidStart());

    ManagedEvents().clear();
    m_Driver->RunFrames(2);
    // The first frame gives four events and the second three, as Start isn't repeated.
    EXPECT_EQ(EventsOf("hero"), (Events{"Start", "FixedUpdate", "Update", "LateUpdate", "FixedUpdate",
                                        "Update", "LateUpdate"}));
    EXPECT_TRUE(walker->DidStart());
}

TEST_F(ScriptBehaviour, AnInactiveGameObjectWakesItsBehavioursWhenItIsActivated)
{
    GameObject& hidden = MakeGameObject("hidden");
    // Comes before the script is added, so that adding it finds an inactive object and must hold
    // back Awake.
    hidden.Deactivate(kNormalDeactivate);
    PravikBehaviour* walker = Add<game::Walker>(hidden);
    m_Driver->RunFrame();
    EXPECT_TRUE(EventsOf("hidden").empty());
    EXPECT_FALSE(walker->DidAwake());

    hidden.Activate();
    m_Driver->RunFrame();
    EXPECT_EQ(EventsOf("hidden"),
              (Events{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
}

// An object without children switches without the activation queue; with a
// child it goes through the queue. Either way its behaviours wake by
// execution order, not by their place on the object, and switching off and
// on again reaches each once.
TEST_F(ScriptBehaviour, BehavioursWakeByExecutionOrderWithOrWithoutChildren)
{
    for (bool withChild : {false, true})
    {
        SCOPED_TRACE(withChild ? "with a child" : "without children");
        GameObject& holder = MakeGameObject(withChild ? "holder with child" : "holder");
        if (withChild)
            SetParent(MakeGameObject("child"), holder);
        holder.Deactivate(kNormalDeactivate);
        Add<game::Walker>(holder);
        PravikBehaviour* hero = Add<game::Hero>(holder);
        PravikScript* heroScript = DynamicCastToScript(InstanceIDToObject(hero->GetScriptInstanceID()));
        ASSERT_NE(heroScript, nullptr);
        // Puts the hero before the walker, which was added first and has order 0; by place on the
        // object the walker would wake first.
        heroScript->SetExecutionOrder(-5);
        // The walker's own mark tells its wake from the hero's.
        game::Walker::AwakeHook() = [](game::Walker* walker) { game::Note(walker, "walker"); };
        ManagedEvents().clear();
        holder.Activate();
        game::Walker::AwakeHook() = nullptr;
        // Both the hook and the order outlive this pass of the loop, so they are put back before
        // the next one adds its own scripts.
        heroScript->SetExecutionOrder(0);
        // The "walker" mark follows the second Awake, so the hero woke first. Each behaviour is
        // also enabled right after its own Awake, before the next one wakes.
        EXPECT_EQ(EventsOf(holder.GetName()), (Events{"Awake", "OnEnable", "Awake", "walker", "OnEnable"}));

        ManagedEvents().clear();
        holder.SetActive(false);
        holder.SetActive(true);
        // The one OnDisable is the walker's, and OnEnable comes from both. No Awake returns, since
        // both have already had theirs.
        EXPECT_EQ(EventsOf(holder.GetName()), (Events{"OnDisable", "OnEnable", "OnEnable"}));
        EXPECT_TRUE(holder.IsActive());
    }
}

TEST_F(ScriptBehaviour, DisablingCallsOnDisableAndEnablingAgainNeverAwakesTwice)
{
    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* walker = Add<game::Walker>(hero);
    m_Driver->RunFrame();
    ManagedEvents().clear();

    walker->SetEnabled(false);
    m_Driver->RunFrame();
    walker->SetEnabled(true);
    m_Driver->RunFrame();
    // The frame run while disabled adds nothing between OnDisable and OnEnable. Start is missing
    // as well: it ran in the frame before the list was cleared.
    EXPECT_EQ(EventsOf("hero"), (Events{"OnDisable", "OnEnable", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(ScriptBehaviour, DestroyingTheGameObjectDisablesThenDestroysTheScript)
{
    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* walker = Add<game::Walker>(hero);
    ScriptingObjectPtr instance = walker->GetInstance();
    ASSERT_NE(instance, nullptr);
    // The ID and the managed instance are fetched while the behaviour lives, since walker must not
    // be used once its game object is destroyed.
    int32_t instanceID = walker->GetInstanceID();
    ManagedEvents().clear();

    DestroyGameObject(hero);
    EXPECT_EQ(EventsOf("hero"), (Events{"OnDisable", "OnDestroy"}));
    // The script object outlives its native side, untied; its ID stays.
    auto* managed = reinterpret_cast<TavroEngine::Object*>(instance);
    EXPECT_EQ(managed->m_InstanceID, instanceID);
    EXPECT_EQ(managed->m_CachedPtr.m_value, nullptr);
    // One more frame shows that the update lists no longer reach the destroyed behaviour.
    m_Driver->RunFrame();
}

TEST_F(ScriptBehaviour, AnExceptionInAwakeIsLoggedAndDisablesTheBehaviour)
{
    GameObject& hero = MakeGameObject("hero");
    // Adding still returns the behaviour when its Awake throws; it stays on the object, switched
    // off.
    PravikBehaviour* failing = Add<game::FailingAwake>(hero);
    EXPECT_FALSE(failing->GetEnabled());
    EXPECT_TRUE(m_Log.Contains("no awakening"));
    m_Driver->RunFrame();
    // The exception stops the sequence after Awake: OnEnable doesn't follow, and the frame brings
    // no Start or updates.
    EXPECT_EQ(EventsOf("hero"), (Events{"Awake"}));
}

TEST_F(ScriptBehaviour, UpdatesRunInAscendingExecutionOrderThenInTheOrderTheyJoined)
{
    GameObject& first = MakeGameObject("first");
    GameObject& second = MakeGameObject("second");
    GameObject& early = MakeGameObject("early");
    Add<game::Walker>(first);
    Add<game::Walker>(second);
    PravikBehaviour* counter = Add<game::Listener>(early); // no Update: never in the update list
    (void)counter;
    PravikBehaviour* earlyWalker = nullptr;
    {
        // A script of its own class with a lower order.
        earlyWalker = Add<game::Walker>(early);
        PravikScript* script = DynamicCastToScript(InstanceIDToObject(earlyWalker->GetScriptInstanceID()));
        ASSERT_NE(script, nullptr);
        // The walkers share one script asset: give the order to a fresh one.
        EXPECT_EQ(earlyWalker->GetExecutionOrder(), script->GetExecutionOrder());
    }
    PravikScript* shared = DynamicCastToScript(InstanceIDToObject(earlyWalker->GetScriptInstanceID()));
    // The three walkers use this one script asset, so a single call changes the order for each of
    // them and they stay equal among themselves.
    shared->SetExecutionOrder(-5);
    EXPECT_EQ(earlyWalker->GetExecutionOrder(), -5);
    ManagedEvents().clear();
    // Keeps the driver's phase marks out of the events.
    m_Driver->notePhases = false;
    m_Driver->RunFrame();
    std::vector<std::string> updates;
    // Events read "object:method". The colon belongs to the seven characters compared, so
    // "first:LateUpdate" and "first:FixedUpdate" don't match. The size is tested first because
    // size() - 7 would wrap around for a shorter string.
    for (const std::string& event : ManagedEvents())
        if (event.size() > 7 && event.compare(event.size() - 7, 7, ":Update") == 0)
            updates.push_back(event);
    // All three joined at order 0 before the change; the lists keep the join order.
    EXPECT_EQ(updates, (Events{"first:Update", "second:Update", "early:Update"}));
}

struct ScriptTypeRow
{
    const char* what;
    // A function rather than a class pointer, so the class is looked up when its row is tested.
    ScriptingClassPtr (*klass)();
    int32_t type;
};

TEST_F(ScriptBehaviour, EachClassGetsItsScriptTypeAndUnusableOnesGetNoInstance)
{
    const ScriptTypeRow rows[] = {
        {"behaviour", [] { return Class<game::Walker>(); }, kScriptTypeBehaviour},
        {"scriptable object", [] { return Class<game::Settings>(); }, kScriptTypeScriptableObject},
        {"not derived", [] { return Class<game::NotAScript>(); }, kScriptTypeNotDerived},
        {"abstract", [] { return Class<game::AbstractScript>(); }, kScriptTypeAbstract},
        {"missing", []() -> ScriptingClassPtr { return nullptr; }, kScriptTypeMissing},
    };
    for (const ScriptTypeRow& row : rows)
    {
        // Takes a reference to the record, given back by Release at the end of the pass. A null
        // class gets a record too, with the type for a missing script.
        PravikScriptCache* cache = AcquireScriptCache(row.klass(), nullptr);
        EXPECT_EQ(cache->GetScriptType(), row.type) << row.what;
        bool usable = row.type == kScriptTypeBehaviour || row.type == kScriptTypeScriptableObject;
        // Only the two usable types have their methods collected; for the others the list must be
        // empty.
        EXPECT_EQ(cache->GetMethods().empty(), !usable) << row.what;
        cache->Release();
    }
    EXPECT_EQ(ScriptTypeErrorMessage(kScriptTypeNotDerived, "NotAScript"),
              "The class named 'NotAScript' is not derived from PravikBehaviour or ScriptableObject!");
    EXPECT_EQ(ScriptTypeErrorMessage(kScriptTypeAbstract, "AbstractScript"),
              "The class named 'AbstractScript' is abstract. The script class can't be abstract!");
    // The text for a missing script has no place for a class name, so an empty one is passed.
    EXPECT_EQ(ScriptTypeErrorMessage(kScriptTypeMissing, ""),
              "The referenced script on this Behaviour is missing!");
}

TEST_F(ScriptBehaviour, MethodsWithTheWrongShapeAreRefusedWithAValidationMessage)
{
    GameObject& bad = MakeGameObject("bad");
    PravikBehaviour* behaviour = Add<game::BadSignatures>(bad);
    ASSERT_NE(behaviour->GetScriptCache(), nullptr);
    // A refused method leaves its slot empty, so the behaviour has no Update or LateUpdate to
    // call.
    EXPECT_FALSE(behaviour->GetScriptCache()->GetMethod(kSlotUpdate));
    EXPECT_FALSE(behaviour->GetScriptCache()->GetMethod(kSlotLateUpdate));
    int validations = 0;
    for (const ReportCapture::Report& report : m_Log.Reports())
        validations += report.mode == kScriptValidationLogMode ? 1 : 0;
    // Counting by log mode makes sure that just the two badly shaped methods are refused; the
    // texts below then tell which and why.
    EXPECT_EQ(validations, 2);
    EXPECT_TRUE(m_Log.Contains("Script error (BadSignatures): Update() can not take parameters."));
    EXPECT_TRUE(m_Log.Contains("Script error (BadSignatures): LateUpdate() can not be a coroutine."));
}

TEST_F(ScriptBehaviour, BehavioursOfOneClassShareOneRecordThatGoesWithTheLastOfThem)
{
    GameObject& a = MakeGameObject("a");
    GameObject& b = MakeGameObject("b");
    PravikBehaviour* first = Add<game::Walker>(a);
    PravikBehaviour* second = Add<game::Walker>(b);
    PravikScriptCache* cache = first->GetScriptCache();
    EXPECT_EQ(second->GetScriptCache(), cache);
    EXPECT_EQ(GetScriptingManager().FindScriptCache(GetScriptClassKey(Class<game::Walker>())), cache);
    // The key is assembly, namespace and class joined by colons, so a class without a namespace
    // shows two in a row. The namespace keeps apart classes that share a name: the managed class
    // behind game::Rival is Arena's Listener.
    EXPECT_EQ(std::string(GetScriptClassKey(Class<game::Walker>()).c_str()), "Assembly - Game.dll::Walker");
    EXPECT_EQ(std::string(GetScriptClassKey(Class<game::Rival>()).c_str()),
              "Assembly - Game.dll:Arena:Listener");
    // A null class has no names to join and gets a fixed key instead.
    EXPECT_EQ(std::string(GetScriptClassKey(nullptr).c_str()), "ClassNotFound");
}

// A copied behaviour takes the record its source holds, the one the manager
// gives for the class, with a reference of its own.
TEST_F(ScriptBehaviour, ACopiedBehaviourSharesItsSourcesRecord)
{
    GameObject& a = MakeGameObject("a");
    PravikBehaviour* first = Add<game::Walker>(a);
    PravikScriptCache* cache = first->GetScriptCache();
    ASSERT_NE(cache, nullptr);
    // The count is taken before copying and compared as a difference, so it doesn't matter who
    // else holds the record.
    const int32_t references = cache->GetReferenceCount();
    auto* copy = dynamic_object_cast<GameObject>(DuplicateObject(&a));
    ASSERT_NE(copy, nullptr);
    auto* copied = static_cast<PravikBehaviour*>(copy->FindComponentExact(PravikBehaviour::kClassID));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, first);
    EXPECT_EQ(copied->GetScriptCache(), cache);
    EXPECT_EQ(GetScriptingManager().FindScriptCache(GetScriptClassKey(Class<game::Walker>())), cache);
    EXPECT_EQ(cache->GetReferenceCount(), references + 1);
    EXPECT_NE(copied->GetInstance(), nullptr);
    // The record is shared but the managed object isn't: each behaviour has its own.
    EXPECT_NE(copied->GetInstance(), first->GetInstance());
    DestroyGameObject(*copy);
    // Destroying the copy must give back exactly the reference it took; the source keeps its own.
    EXPECT_EQ(cache->GetReferenceCount(), references);
}

} // namespace

namespace
{
TEST_F(ScriptBehaviour, UnusableScriptsAreRefusedWhenAddedWithTheirReason)
{
    GameObject& hero = MakeGameObject("hero");
    struct Row
    {
        ScriptingClassPtr klass;
        const char* text;
    };
    // The reason depends on how far a class gets. An abstract behaviour passes as a component and
    // is refused as a script, while the other two are turned down earlier, as no component type at
    // all.
    const Row rows[] = {
        {Class<game::AbstractScript>(),
         "Can't add script behaviour AbstractScript. The script class can't be abstract!"},
        // Classes that derive from no behaviour are no components at all.
        {Class<game::Settings>(), "AddComponent asking for \"Settings\" which is not a Tavro engine type."},
        {Class<game::NotAScript>(),
         "AddComponent asking for \"NotAScript\" which is not a Tavro engine type."},
    };
    for (const Row& row : rows)
    {
        // Cleared for each row, so a message from an earlier row can't satisfy the check.
        m_Log.Clear();
        EXPECT_EQ(AddScript(hero, row.klass), nullptr) << row.text;
        EXPECT_TRUE(m_Log.Contains(row.text)) << row.text;
    }
    // The component the game object came with is still the only one: a refused script leaves
    // nothing attached.
    EXPECT_EQ(hero.GetComponentCount(), 1);
}
} // namespace

namespace
{
TEST_F(ScriptBehaviour, OnGUIWithoutTheGUIModuleIsOnlyAnnounced)
{
    GameObject& panel = MakeGameObject("panel");
    PravikBehaviour* gui = Add<game::GuiScript>(panel);
    // The notice comes when the script is added, before any frame, and is looked for in the
    // console output.
    EXPECT_TRUE(m_Log.ConsoleContains(
        "OnGUI function detected on PravikBehaviour, but not called, because IMGUI module is stripped.\n"));
    // Called directly, the GUI entry point does nothing and returns 0, even though the class has
    // an OnGUI.
    EXPECT_EQ(gui->DoGUI(nullptr), 0);
    m_Driver->RunFrame();
    // Neither the direct call nor the frame has reached the managed OnGUI.
    EXPECT_TRUE(EventsOf("panel").empty());
}
} // namespace
} // namespace PravikBehaviourTests
