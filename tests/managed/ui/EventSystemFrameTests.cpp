// The event system's frame on a real scene: which system is active, which
// module processes (the first that wants to, else the first supported, and
// nothing in a frame that switches), the module list, and the order of the
// hits collected from the registered raycasters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/eventsystem/RaycasterBase.h"
#include "managed/ui/eventsystem/RaycasterRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace EventSystemFrameTests
{

using namespace TavroEngine::EventSystems;

// Scripted modules and raycasters drive a real EventSystem, so the tests can decide who wants
// control and which hits arrive. Modules write each call to the shared g_Log, and Frame empties
// it, runs one Update and returns what was written. The raycaster tests go through CollectHits and
// compare the names of the objects hit. The active system is held statically and raycasters sit in
// a registry, so both have to be cleaned up between tests.
std::vector<std::string> g_Log;

// Wants activation and is supported as told; notes every call the system makes.
class ScriptedModule final : public InputModuleBase
{
    PRAVIK_OBJECT(ScriptedModule, InputModuleBase)
public:
    // Writes the call and the module's label, as in "process A", so the order across several
    // modules can be read from one list.
    void Note(const char* what) { g_Log.push_back(std::string(what) + " " + label); }
    void Process() override { Note("process"); }
    // The flag alone is not enough: the base class has to agree as well.
    bool ShouldActivate() override { return InputModuleBase::ShouldActivate() && wants; }
    bool IsSupported() override { return supported; }
    void Activate() override { Note("activate"); }
    void Deactivate() override { Note("deactivate"); }
    void TickModule() override { Note("tick"); }
    std::string label;
    // With these defaults a module is supported but asks for nothing, so it becomes active as the
    // fallback and not by its own wish.
    bool wants = false;
    bool supported = true;
};

// Appends the hits it was given, with itself as their raycaster.
class ListedRaycaster final : public RaycasterBase
{
    PRAVIK_OBJECT(ListedRaycaster, RaycasterBase)
public:
    void Raycast(PointerData*, System::Collections::Generic::List<RaycastResult>* results) override
    {
        // Each hit is copied before it is changed, so the scripted list stays as the test wrote it
        // and can be collected repeatedly.
        for (RaycastResult hit : hits)
        {
            hit.raycaster = this;
            // The index is the number of results already in the list: 0 for the first hit, 1 for
            // the next. It goes on counting across raycasters that fill the same list.
            hit.orderIndex = float(results->get_Count());
            results->Add(hit);
        }
    }
    TavroEngine::Camera* EventCamera() override { return camera; }
    int32_t sortOrderPriority() override { return sortOrder; }
    int32_t renderOrderPriority() override { return renderOrder; }
    std::vector<RaycastResult> hits;
    TavroEngine::Camera* camera = nullptr;
    // Both priorities start at the lowest int32 value, so untouched raycasters tie and a test can
    // raise one with a value as small as 0.
    int32_t sortOrder = INT32_MIN;
    int32_t renderOrder = INT32_MIN;
};

PRAVIK_DEFINE_CLASS(ScriptedModule,
                    {.image = "Tests.dll", .nameSpace = "EventSystemFrameTests", .name = "ScriptedModule"});
PRAVIK_DEFINE_CLASS(ListedRaycaster,
                    {.image = "Tests.dll", .nameSpace = "EventSystemFrameTests", .name = "ListedRaycaster"});

namespace
{
using TavroEngine::GameObject;
using Strings = std::vector<std::string>;

class EventSystemFrame : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Log.clear();
        // The active system is static state, so one left by an earlier test would keep the systems
        // made here from becoming active.
        EventSystem::set_Active(nullptr);
    }
    // Destroys the objects in reverse order of creation and skips those already gone, before the
    // scene itself is torn down.
    void TearDown() override
    {
        // Raycasters left alive would stay registered for the next test.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (TavroEngine::Object::op_Implicit(*it))
                TavroEngine::Object::DestroyImmediate(*it);
        EventSystem::set_Active(nullptr);
        SceneTest::TearDown();
    }
    GameObject* Make(const char* name)
    {
        GameObject* made = pravik::New<GameObject>(System::String::New(name));
        m_Made.push_back(made);
        return made;
    }
    ScriptedModule* AddModule(GameObject* owner, const char* label)
    {
        auto* module = owner->AddComponent<ScriptedModule>();
        module->label = label;
        return module;
    }
    std::vector<GameObject*> m_Made;

    // Clearing first means the result holds the calls of this one Update, not those of set-up or
    // earlier frames.
    Strings Frame(EventSystem* system)
    {
        g_Log.clear();
        system->Update();
        return g_Log;
    }
};

TEST_F(EventSystemFrame, TheFirstEnabledSystemStaysActiveUntilItIsDisabled)
{
    auto* first = Make("First")->AddComponent<EventSystem>();
    auto* second = Make("Second")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::get_Active(), first);
    first->set_enabled(false);
    EXPECT_EQ(EventSystem::get_Active(), nullptr) << "the other one does not take over";
    // The second system was enabled all along, so it is switched off and on. Being enabled while
    // no system is active is what makes it the active one.
    second->set_enabled(false);
    second->set_enabled(true);
    EXPECT_EQ(EventSystem::get_Active(), second);
    EXPECT_EQ(first->get_dragThresholdPixels(), 5);
    EXPECT_TRUE(first->get_navigationEventsEnabled());
    EXPECT_EQ(first->get_lastSelectedGameObject(), nullptr);
}

TEST_F(EventSystemFrame, TheEarlierModuleThatWantsToWinsAndTheSwitchFrameProcessesNothing)
{
    GameObject* owner = Make("Events");
    auto* system = owner->AddComponent<EventSystem>();
    ScriptedModule* a = AddModule(owner, "A");
    ScriptedModule* b = AddModule(owner, "B");
    ASSERT_EQ(system->moduleList->get_Count(), 2);

    // Nobody wants it: the first supported one, without a Process.
    a->supported = false;
    EXPECT_EQ(Frame(system), (Strings{"tick A", "tick B", "activate B"}));
    EXPECT_EQ(system->get_activeModule(), b);
    // B still does not want activation, yet as the active module it is processed from the next
    // frame on.
    EXPECT_EQ(Frame(system), (Strings{"tick A", "tick B", "process B"}));

    a->supported = true;
    a->wants = true;
    b->wants = true;
    // Both want control and A comes first in the list. Each module is ticked before the switch,
    // and the old one is deactivated before the new one is activated.
    EXPECT_EQ(Frame(system), (Strings{"tick A", "tick B", "deactivate B", "activate A"}));
    EXPECT_EQ(Frame(system), (Strings{"tick A", "tick B", "process A"}));

    // A disabled module leaves the list; the other takes over.
    a->set_enabled(false);
    // Out of the list, A is no longer ticked, but as the active module it still gets its
    // deactivate call before B takes over.
    EXPECT_EQ(system->moduleList->get_Count(), 1);
    EXPECT_EQ(Frame(system), (Strings{"tick B", "deactivate A", "activate B"}));
    system->set_enabled(false);
    EXPECT_EQ(system->get_activeModule(), nullptr);
    EXPECT_EQ(Frame(system), Strings{}) << "a passive system does nothing";
}

// Adds a system, a pointer record and a result list to the frame fixture. The list is reused by
// each Collect of a test.
class RaycastOrder : public EventSystemFrame
{
protected:
    void SetUp() override
    {
        EventSystemFrame::SetUp();
        m_System = Make("Events")->AddComponent<EventSystem>();
        m_Pointer = pravik::New<PointerData>(m_System);
        m_Results = pravik::New<EventSystem::RaycastList>();
    }
    ListedRaycaster* Raycaster(const char* name, float depth)
    {
        GameObject* holder = Make(name);
        auto* raycaster = holder->AddComponent<ListedRaycaster>();
        auto* camera = holder->AddComponent<TavroEngine::Camera>();
        // The depth is set on the native ::Camera behind the managed component, because that is
        // the object the cached pointer leads to.
        static_cast<::Camera*>(camera->GetCachedPtr().m_value)->SetDepth(depth);
        raycaster->camera = camera;
        return raycaster;
    }
    // The remaining fields start zeroed; the raycaster and the arrival index are filled in later
    // by ListedRaycaster::Raycast.
    RaycastResult Hit(GameObject* object, int32_t order, int32_t depth, float distance)
    {
        RaycastResult hit{};
        hit.m_GameObject = object;
        hit.sortingOrder = order;
        hit.graphicDepth = depth;
        hit.hitDistance = distance;
        return hit;
    }
    Strings Collect()
    {
        // The list may still hold the hits of an earlier call. Expecting an empty result after
        // five hits shows that collecting starts afresh.
        m_System->CollectHits(m_Pointer, m_Results);
        Strings names;
        for (int32_t i = 0; i < m_Results->get_Count(); ++i)
            names.push_back(m_Results->get_Item(i).m_GameObject->get_name()->ToUtf8());
        return names;
    }

    EventSystem* m_System = nullptr;
    PointerData* m_Pointer = nullptr;
    EventSystem::RaycastList* m_Results = nullptr;
};

TEST_F(RaycastOrder, OneRaycastersHitsGoBySortingOrderThenDepthThenDistanceThenArrival)
{
    ListedRaycaster* raycaster = Raycaster("Eye", 0.0f);
    // "ordered" wins by sorting order 2 despite its distance of 99, then "deep" by depth 3 despite
    // 50. The other three tie on both, so distance puts 1 before 9, and "first" and "second",
    // equal in everything, keep their arrival order.
    raycaster->hits = {Hit(Make("far"), 0, 0, 9.0f), Hit(Make("first"), 0, 0, 1.0f),
                       Hit(Make("second"), 0, 0, 1.0f), Hit(Make("deep"), 0, 3, 50.0f),
                       Hit(Make("ordered"), 2, 0, 99.0f)};
    EXPECT_EQ(Collect(), (Strings{"ordered", "deep", "first", "second", "far"}));
    raycaster->set_enabled(false);
    EXPECT_EQ(Collect(), Strings{}) << "disabled raycasters leave the registry";
}

TEST_F(RaycastOrder, RaycastersGoByCameraDepthThenSortThenRenderPriority)
{
    ListedRaycaster* low = Raycaster("Low", 0.0f);
    ListedRaycaster* high = Raycaster("High", 1.0f);
    // Order 5, depth 5 and distance 0 would beat the other hit on every count, so the camera depth
    // alone can explain "high" coming first.
    low->hits = {Hit(Make("low"), 5, 5, 0.0f)};
    high->hits = {Hit(Make("high"), 0, 0, 9.0f)};
    EXPECT_EQ(Collect(), (Strings{"high", "low"})) << "the deeper camera first, whatever the hits say";

    // With both cameras at depth 0 the next key decides: a sort priority of 1 against the lowest
    // int32 value puts "low" first.
    static_cast<::Camera*>(high->camera->GetCachedPtr().m_value)->SetDepth(0.0f);
    low->sortOrder = 1;
    EXPECT_EQ(Collect(), (Strings{"low", "high"}));
    low->sortOrder = INT32_MIN;
    // The sort priorities are equal again, so the render priority decides: 0 beats the lowest
    // int32 value.
    high->renderOrder = 0;
    EXPECT_EQ(Collect(), (Strings{"high", "low"}));
    high->renderOrder = INT32_MIN;
    EXPECT_EQ(Collect(), (Strings{"low", "high"})) << "equal priorities: the hits decide";

    // Registration keeps one entry per raycaster.
    RaycasterRegistry::Register(low);
    // A duplicate entry would be raycast twice and give three hits.
    EXPECT_EQ(Collect().size(), 2u);
    RaycasterRegistry::Unregister(low);
    // Removing a raycaster that is no longer registered has no effect on the others.
    RaycasterRegistry::Unregister(low);
    EXPECT_EQ(Collect(), Strings{"high"});
}

} // namespace
} // namespace EventSystemFrameTests
