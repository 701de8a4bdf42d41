// The UI components' base on a real scene (its hooks reached by message
// name, overrides included) and the records events carry: pointer data's
// defaults and press-target rule, raycast results' hit test, reset and text,
// and the texts of their deprecated and unmarshalable members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/eventsystem/RaycasterBase.h"
#include "platform/pravik/Interop.h"
#include "platform/pravik/Reflection.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace EventDataTests
{

// Written by HookRecorder in call order and cleared by the fixture and between steps. Being
// global, it can still be read after the recorder has been destroyed.
std::vector<std::string> g_Hooks;

// Overrides every hook and declares none of them: the engine reaches them
// through the base's rows.
class HookRecorder final : public TavroEngine::EventSystems::UIComponentBase
{
    PRAVIK_OBJECT(HookRecorder, TavroEngine::EventSystems::UIComponentBase)
public:
    // Each override records its own name and does not call the base, so one call from the engine
    // leaves exactly one entry.
    void Awake() override { g_Hooks.push_back("Awake"); }
    void OnEnable() override { g_Hooks.push_back("OnEnable"); }
    void Start() override { g_Hooks.push_back("Start"); }
    void OnDisable() override { g_Hooks.push_back("OnDisable"); }
    void OnDestroy() override { g_Hooks.push_back("OnDestroy"); }
    void OnRectTransformDimensionsChange() override { g_Hooks.push_back("OnRectTransformDimensionsChange"); }
    void OnBeforeTransformParentChanged() override { g_Hooks.push_back("OnBeforeTransformParentChanged"); }
    void OnTransformParentChanged() override { g_Hooks.push_back("OnTransformParentChanged"); }
    void OnDidApplyAnimationProperties() override { g_Hooks.push_back("OnDidApplyAnimationProperties"); }
    void OnCanvasGroupChanged() override { g_Hooks.push_back("OnCanvasGroupChanged"); }
    void OnCanvasHierarchyChanged() override { g_Hooks.push_back("OnCanvasHierarchyChanged"); }
};

// Hits through a camera of its own object.
class TestRaycaster final : public TavroEngine::EventSystems::RaycasterBase
{
    PRAVIK_OBJECT(TestRaycaster, TavroEngine::EventSystems::RaycasterBase)
public:
    // Finds nothing on purpose: the tests build their results by hand in Hit and need the
    // raycaster only as the source of a camera.
    void Raycast(TavroEngine::EventSystems::PointerData*,
                 System::Collections::Generic::List<TavroEngine::EventSystems::RaycastResult>*) override
    {
    }
    // Null until RaycasterHolder fills in the field.
    TavroEngine::Camera* EventCamera() override { return camera; }
    TavroEngine::Camera* camera = nullptr;
};

PRAVIK_DEFINE_CLASS(HookRecorder,
                    {.image = "Tests.dll", .nameSpace = "EventDataTests", .name = "HookRecorder"});
PRAVIK_DEFINE_CLASS(TestRaycaster,
                    {.image = "Tests.dll", .nameSpace = "EventDataTests", .name = "TestRaycaster"});

namespace
{
using TavroEngine::Camera;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Vector2;
using namespace TavroEngine::EventSystems;

class UiComponents : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The list outlives a single test, so entries from an earlier one have to go.
        g_Hooks.clear();
    }
    static GameObject* Make(const char* name) { return pravik::New<GameObject>(System::String::New(name)); }
    // Gives null a text of its own, so a comparison with an empty text passes only for a real,
    // empty string.
    static std::string Text(System::String* text) { return text == nullptr ? "(null)" : text->ToUtf8(); }
    // Returns the message of the one Obsolete attribute in the list. None, or more than one, gives
    // an empty text, which is how a member that is not deprecated reads.
    static std::string ObsoleteText(std::span<const pravik::AttributeDecl> attributes)
    {
        auto* found = pravik::CreateAttributes(attributes, pravik::ClassOf<System::ObsoleteAttribute>());
        if (found == nullptr || found->Length() != 1)
            return "";
        auto* attribute = static_cast<System::ObsoleteAttribute*>(
            static_cast<pravik::Array<pravik::Object*>*>(found)->Data()[0]);
        return attribute->get_Message()->ToUtf8();
    }
    // Looks only at the methods the class itself declares and returns the first with that name, so
    // overloads are not told apart. The result is null when there is none.
    static const pravik::MethodInfo* Method(pravik::ClassInfo* klass, const char* name)
    {
        for (const pravik::MethodInfo& method : klass->decl.methods)
            if (std::string(method.name) == name)
                return &method;
        return nullptr;
    }
    // A hit of the raycaster on the object.
    RaycastResult Hit(GameObject* target)
    {
        // Must run before m_Raycaster is copied into the hit, since the first call is what creates
        // it.
        RaycasterHolder();
        RaycastResult hit{};
        hit.m_GameObject = target;
        hit.raycaster = m_Raycaster;
        return hit;
    }
    // Builds the raycaster and its camera once; later calls return early, so all hits within a
    // test share them. The holder's name, eye, is one of the texts looked for in a hit's
    // description.
    void RaycasterHolder()
    {
        if (m_Raycaster != nullptr)
            return;
        GameObject* holder = Make("eye");
        m_Camera = holder->AddComponent<Camera>();
        m_Raycaster = holder->AddComponent<TestRaycaster>();
        m_Raycaster->camera = m_Camera;
    }

    TestRaycaster* m_Raycaster = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(UiComponents, TheEngineReachesEveryOverriddenHookByItsMessageName)
{
    GameObject* owner = Make("owner");
    auto* recorder = owner->AddComponent<HookRecorder>();
    // Adding the component to an active object runs these two at once. Start is not among them, so
    // the loop below can send it as a message like the others.
    EXPECT_EQ(g_Hooks, (std::vector<std::string>{"Awake", "OnEnable"}));
    EXPECT_TRUE(recorder->IsActiveAndEnabled());

    const char* messages[] = {"OnRectTransformDimensionsChange",
                              "OnBeforeTransformParentChanged",
                              "OnTransformParentChanged",
                              "OnDidApplyAnimationProperties",
                              "OnCanvasGroupChanged",
                              "OnCanvasHierarchyChanged",
                              "Start"};
    // Created before the first message, so that a message without a receiver would be counted as a
    // report.
    ReportCapture reports;
    for (const char* message : messages)
    {
        // Emptied for every message, so the comparison also fails when one message reaches a
        // second hook.
        g_Hooks.clear();
        owner->SendMessage(System::String::New(message));
        EXPECT_EQ(g_Hooks, std::vector<std::string>{message});
    }
    EXPECT_EQ(reports.Count(), 0u) << "every name has a receiver";

    g_Hooks.clear();
    // Disabling alone makes the component inactive without counting as destroyed.
    recorder->set_enabled(false);
    EXPECT_FALSE(recorder->IsActiveAndEnabled());
    EXPECT_FALSE(recorder->HasBeenDestroyed());
    // The component is already disabled, so destroying it adds only OnDestroy. A second OnDisable
    // in the list would fail the next check.
    Object::DestroyImmediate(recorder);
    EXPECT_EQ(g_Hooks, (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    // The managed object can still be asked after its destruction, and the answer comes from that
    // state.
    EXPECT_TRUE(recorder->HasBeenDestroyed());

    // The rows, in slot order, are the names the engine looks for.
    const char* slots[] = {"Awake",
                           "OnEnable",
                           "Start",
                           "OnDisable",
                           "OnDestroy",
                           "IsActiveAndEnabled",
                           "OnRectTransformDimensionsChange",
                           "OnBeforeTransformParentChanged",
                           "OnTransformParentChanged",
                           "OnDidApplyAnimationProperties",
                           "OnCanvasGroupChanged",
                           "OnCanvasHierarchyChanged"};
    // Keeps only the rows flagged virtual, in declaration order. Adding, removing or moving a
    // virtual method in the base changes this list, and the expected one has to follow.
    std::vector<std::string> virtuals;
    for (const pravik::MethodInfo& method : pravik::ClassOf<UIComponentBase>()->decl.methods)
        if (method.flags & pravik::kMethodVirtual)
            virtuals.push_back(method.name);
    EXPECT_EQ(virtuals, std::vector<std::string>(std::begin(slots), std::end(slots)));
}

TEST_F(UiComponents, AFreshPointerIsTheLeftMouseButtonWithTheDragThresholdOn)
{
    auto* system = Make("events")->AddComponent<EventSystem>();
    auto* pointer = pravik::New<PointerData>(system);
    EXPECT_EQ(pointer->get_pointerKey(), -1);
    EXPECT_TRUE(pointer->get_applyDragThreshold());
    EXPECT_EQ(pointer->get_pointerButton(), PointerButton::Left);
    // The list exists from the start, so code that fills it need not create it.
    ASSERT_NE(pointer->get_hoverChain(), nullptr);
    EXPECT_EQ(pointer->get_hoverChain()->get_Count(), 0);
    EXPECT_FALSE(pointer->get_clickEligible());
    EXPECT_FALSE(pointer->get_isDragging());
    EXPECT_FALSE(pointer->IsUsed());
    EXPECT_FALSE(pointer->get_pointerCurrentRaycast().IsHit());
    // A fresh result differs from one that went through ResetToEmpty, whose normal has y 1.
    EXPECT_EQ(pointer->get_pointerCurrentRaycast().worldNormal.y, 0.0f) << "all zero, not reset";
    EXPECT_FALSE(pointer->IsMoving());
    EXPECT_FALSE(pointer->IsScrolling());
    // One axis is enough, and a negative value counts: (0, -0.5) is moving just as (1, 0) is
    // scrolling.
    pointer->set_frameDelta(Vector2(0.0f, -0.5f));
    pointer->set_scrollAmount(Vector2(1.0f, 0.0f));
    EXPECT_TRUE(pointer->IsMoving());
    EXPECT_TRUE(pointer->IsScrolling());
    EXPECT_EQ(pointer->get_pointerCurrentRaycast().raycaster, nullptr);
    // With no raycaster in the current result there is no camera to return, and the call gives
    // null instead of failing.
    EXPECT_EQ(pointer->EnterCamera(), nullptr);
    // The event system was created without any input module, so there is none to pass on.
    EXPECT_EQ(pointer->ActiveInputModule(), nullptr);
    // Pins the number of declared fields, so adding or removing one fails here until the count is
    // updated.
    EXPECT_EQ(pravik::ClassOf<PointerData>()->decl.fields.size(), 21u);
}

TEST_F(UiComponents, ANewPressTargetPushesTheOldOneToThePrevious)
{
    // The press-target rule does not involve the event system, so null will do.
    auto* pointer = pravik::New<PointerData>(static_cast<EventSystem*>(nullptr));
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    // The first target replaces none, so the previous one is still null afterwards.
    pointer->set_pressTarget(a);
    EXPECT_EQ(pointer->get_previousPressTarget(), nullptr);
    pointer->set_pressTarget(b);
    EXPECT_EQ(pointer->get_previousPressTarget(), a);
    pointer->set_pressTarget(b);
    EXPECT_EQ(pointer->get_previousPressTarget(), a) << "the same target changes nothing";
    // A destroyed object compares equal to null. Setting null is then no change: the setter keeps
    // the destroyed b as the target and a as the previous one.
    Object::DestroyImmediate(b);
    pointer->set_pressTarget(nullptr);
    EXPECT_EQ(pointer->get_previousPressTarget(), a) << "a destroyed target equals none";
    EXPECT_EQ(pointer->get_pressTarget(), b);
    // A live object differs from the destroyed b, so this assignment goes through.
    pointer->set_pressTarget(a);
    EXPECT_EQ(pointer->get_pressTarget(), a);
}

TEST_F(UiComponents, AHitNeedsBothItsRaycasterAndItsObject)
{
    GameObject* target = Make("target");
    // Sets only the object and the raycaster; everything else in the result is zero.
    RaycastResult hit = Hit(target);
    hit.hitDistance = 2.5f;
    hit.sortingOrder = 7;
    EXPECT_TRUE(hit.IsHit());
    // Taken while the target is alive, because the pointer's description is searched for the same
    // text further down.
    const std::string text = Text(hit.Describe());
    // The distance and sorting order come from the two assignments above. The last text is the
    // lowest 32-bit integer, which is assigned nowhere in this test and so comes from a default.
    for (const char* part : {"target", "eye", "2.5", "Sorting order: 7", "-2147483648"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;

    auto* pointer = pravik::New<PointerData>(static_cast<EventSystem*>(nullptr));
    // Only the press result is filled. The press camera is therefore found while the enter camera
    // stays null, which shows that the two read different results.
    pointer->set_pointerPressRaycast(hit);
    EXPECT_EQ(pointer->PressCamera(), m_Camera);
    EXPECT_EQ(pointer->EnterCamera(), nullptr);
    EXPECT_NE(Text(pointer->Describe()).find(text), std::string::npos) << "the press hit's own text";

    // The raycaster is still alive, so losing the object alone ends the hit. The description
    // becomes an empty string, not null.
    Object::DestroyImmediate(target);
    EXPECT_FALSE(hit.IsHit());
    EXPECT_EQ(Text(hit.Describe()), "");
    // The opposite half of the rule: a live object without a raycaster is no hit either.
    RaycastResult noRaycaster{};
    noRaycaster.m_GameObject = Make("alone");
    EXPECT_FALSE(noRaycaster.IsHit());

    // Clears the references as well as the numbers, including the raycaster that was still alive.
    hit.ResetToEmpty();
    EXPECT_EQ(hit.raycaster, nullptr);
    EXPECT_EQ(hit.m_GameObject, nullptr);
    EXPECT_EQ(hit.hitDistance, 0.0f);
    EXPECT_EQ(hit.sortingOrder, 0);
    EXPECT_EQ(hit.worldNormal.x, 0.0f);
    EXPECT_EQ(hit.worldNormal.y, 1.0f) << "a reset result's normal points up";
    EXPECT_EQ(hit.worldNormal.z, 0.0f);
}

TEST_F(UiComponents, DeprecatedAndUnmarshalableMembersCarryTheirTexts)
{
    pravik::ClassInfo* pointer = pravik::ClassOf<PointerData>();
    // Asserted because the next line reads through the pointer, which is null when the name is
    // missing.
    ASSERT_NE(Method(pointer, "get_legacyWorldPosition"), nullptr);
    EXPECT_EQ(ObsoleteText(Method(pointer, "get_legacyWorldPosition")->attributes),
              "Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition");
    EXPECT_EQ(ObsoleteText(Method(pointer, "set_legacyWorldNormal")->attributes),
              "Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal");
    EXPECT_EQ(ObsoleteText(Method(pravik::ClassOf<RaycasterBase>(), "legacyPriority")->attributes),
              "Please use sortOrderPriority and renderOrderPriority");
    // The counterpart: a current member has no Obsolete attribute, so the empty text shows that
    // the messages above belong to their own members.
    EXPECT_EQ(ObsoleteText(Method(pointer, "get_pointerPosition")->attributes), "");

    RaycastResult hit{};
    char native[256] = {};
    // Runs the conversion and compares the text of the exception it raises. The message names the
    // field that stopped it, a reference that cannot be laid out in native memory.
    EXPECT_EQ(
        managed_tests::RaisedMessage(
            [&] { pravik::StructureToNative(pravik::ClassOf<RaycastResult>(), &hit, native); },
            "MarshalDirectiveException"),
        "Cannot marshal field 'm_GameObject' of type 'RaycastResult': Reference type field marshaling is "
        "not supported.");
}

} // namespace
} // namespace EventDataTests
