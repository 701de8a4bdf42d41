// The UI manager over real cameras, colliders and the engine's input: picks
// through cameras in depth order, the single-pointer and multi-touch passes,
// hover, the input and mode switches, and the UI clock.
#include <gtest/gtest.h>

#include "game/toolkit2d/ui/px2dUIClock.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/game/toolkit2d/ui/UISceneTest.h"
#include "tests/support/ReportCapture.h"

namespace ui_tests
{
namespace
{
using game::px2dUIClock;
using game::px2dUIItem;
using game::px2dUIManager;
using game::px2dUIPickMode;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Phase numbers as they are written into the touch records by Touch and read back from an item's
// pointer sample.
constexpr int32_t kBegan = 0;
constexpr int32_t kMoved = 1;
constexpr int32_t kStationary = 2;
constexpr int32_t kEnded = 3;

// Two items with an empty gap between them. A covers x -4 to -2 and B covers x 2 to 4, both y -1
// to 1, so a world point such as (0, 4) lies on neither. Positions in these tests rely on those
// edges.
class UIManager : public UISceneTest
{
protected:
    void SetUp() override
    {
        UISceneTest::SetUp();
        MakeUICamera("ui camera", 0);
        a = MakeItem("A", Vector3(-3, 0, 0), Vector2(2, 2));
        b = MakeItem("B", Vector3(3, 0, 0), Vector2(2, 2));
    }
    px2dUIItem* a = nullptr;
    px2dUIItem* b = nullptr;
};

// The button goes down over A, so A owns the whole press. B gets no event from a pointer that
// merely arrives with the button held, and A's release comes without a click because the lift had
// already happened.
TEST_F(UIManager, APressMovedOntoAnotherItemAndReleasedThereClicksNothing)
{
    ItemLog logA(a, "A.");
    ItemLog logB(b, "B.");
    MouseAt(-3, 0);
    MouseButton(true);
    Frame();
    EXPECT_TRUE(a->IsHeld());
    MouseAt(3, 0);
    Frame();
    EXPECT_FALSE(a->IsHeld()) << "leaving the item lifts it";
    MouseButton(false);
    Frame();
    EXPECT_EQ(logA.Joined(), "A.press A.lift A.release");
    EXPECT_EQ(logB.Joined(), "");
}

// (0, 4) is empty space, so the second frame lifts A. Returning with the button still down gives
// neither a second press nor a click; a fresh button-down is needed, as the second half shows.
TEST_F(UIManager, ComingBackOntoALiftedItemDoesNotPressItAgain)
{
    ItemLog log(a);
    MouseAt(-3, 0);
    MouseButton(true);
    Frame();
    MouseAt(0, 4);
    Frame();
    MouseAt(-3, 0);
    Frame();
    MouseButton(false);
    Frame();
    EXPECT_EQ(log.Joined(), "press lift release");
    // Pressed and released in place: clicked.
    MouseButton(true);
    Frame();
    MouseButton(false);
    Frame();
    EXPECT_EQ(log.Joined(), "press lift release press lift click release");
}

// Each item logs its bare name for lift, click and release, so three "child" entries ahead of
// three "parent" entries prove that the child finishes its whole release before the parent starts.
TEST_F(UIManager, APressOnANestedChildPressesBothAndTheReleaseClicksTheChildFirst)
{
    a->acceptChildPresses = true;
    a->get_transform()->set_localScale(Vector3(1, 1, 1));
    // The camera looks along +z from z -10, so z -0.5 puts the child's collider in front of A's
    // and the pick ray meets the child first. The parent is then pressed through
    // acceptChildPresses, not by a hit of its own.
    px2dUIItem* child = MakeItem("child", Vector3(-3, 0, -0.5f), Vector2(1, 1), a->get_gameObject());
    // The item already exists when it is marked as nested, so its enclosing item is looked up
    // again by hand. The assertion below stops the test early if that link is missing.
    child->SetNested(true);
    child->RefreshEnclosingItem();
    ASSERT_EQ(child->EnclosingItem(), a);
    std::vector<std::string> order;
    // The delegates keep a pointer to the local vector, so it has to outlive every event that the
    // test raises.
    struct Note
    {
        std::vector<std::string>* order;
        const char* text;
        void operator()() const { order->push_back(text); }
    };
    for (auto [item, name] : {std::pair{child, "child"}, std::pair{a, "parent"}})
    {
        item->add_Lifted(pravik::NewDelegate<System::Action>(Note{&order, name}));
        item->add_Clicked(pravik::NewDelegate<System::Action>(Note{&order, name}));
        item->add_Released(pravik::NewDelegate<System::Action>(Note{&order, name}));
    }
    MouseAt(-3, 0);
    MouseButton(true);
    Frame();
    EXPECT_TRUE(child->IsHeld());
    EXPECT_TRUE(a->IsHeld());
    MouseButton(false);
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"child", "child", "child", "parent", "parent", "parent"}));
    EXPECT_FALSE(a->IsHeld());
}

// The search stops at the first camera whose ray meets a collider, whether or not that collider
// carries an item. A hit on a plain collider therefore gives null instead of falling through to
// the cameras below.
TEST_F(UIManager, TheHighestCameraThatFindsAnyColliderDecidesAndAPlainColliderBlocks)
{
    // A second camera drawing only layer 8 sees a plain collider in front of A.
    MakeUICamera("front camera", 5, px2dUIPickMode::Ray3D, 1 << 8);
    TavroEngine::GameObject* wall = MakeGameObject("wall");
    wall->set_layer(8);
    // The wall covers x -3.5 to -2.5 and A covers x -4 to -2. At x -3 the two overlap; at x -2.2
    // only A is there.
    wall->get_transform()->set_position(Vector3(-3, 0, -1));
    wall->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(1, 1, 0.2f));
    Frame();
    EXPECT_EQ(Manager()->PickItem(Screen(-3, 0)), nullptr) << "the depth-5 camera's wall decides";
    EXPECT_EQ(Manager()->PickItem(Screen(-2.2f, 0)), a) << "beside the wall the lower camera finds A";
    EXPECT_EQ(Manager()->PickItem(Screen(0, 4)), nullptr);
    // cameraOrder runs from the greatest depth down, so the depth-5 camera sits at index 0
    // although it was made second.
    ASSERT_EQ(Manager()->cameraOrder->get_Count(), 2);
    EXPECT_EQ(Manager()->cameraOrder->get_Item(0)->ViewCamera()->get_depth(), 5.0f);
}

TEST_F(UIManager, TwoDimensionalCamerasPickByPointAndPerspectiveOnesAreRefused)
{
    // The fixture's own camera picks with 3-D rays and would still find A, so it is dropped from
    // the list before the flat camera is added.
    game::px2dUIManager::RegisteredCameras()->Clear();
    MakeUICamera("flat camera", 0, px2dUIPickMode::Point2D);
    // The flat item covers 0.5 to 1.5 on both axes, so (1.2, 0.8) is inside it. A has a 3-D box
    // collider, which a 2-D point query cannot meet.
    px2dUIItem* flat = MakeItem("flat", Vector3(1, 1, 0), Vector2(1, 1), nullptr, true);
    Frame();
    EXPECT_EQ(Manager()->PickItem(Screen(1.2f, 0.8f)), flat);
    EXPECT_EQ(Manager()->PickItem(Screen(-3, 0)), nullptr) << "3-D colliders are not in the 2-D world";

    ReportCapture capture;
    game::px2dUICamera* perspective = MakeUICamera("perspective", 0);
    // The projection is changed on the native camera behind the managed component, after the UI
    // camera has already been accepted as orthographic.
    static_cast<::Camera*>(
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(perspective->ViewCamera())))
        ->SetOrthographic(false);
    // The mode is changed while the component is off so that switching it on checks the new
    // pairing. The refusal shows as the component turning itself off again, with a report.
    perspective->set_enabled(false);
    perspective->SetPickMode(px2dUIPickMode::Point2D);
    perspective->set_enabled(true);
    EXPECT_FALSE(perspective->get_enabled());
    EXPECT_TRUE(capture.Contains(game::px2dUICamera::kPointNeedsOrthographicText));
}

// The screen is 640 pixels high for 10 world units, so one unit is 64 pixels. Moving from (-3, 0)
// to (-2.5, 0.25) is 32 and 16 pixels, and press minus current makes both negative. The offset is
// measured from the press, not from the previous frame.
TEST_F(UIManager, TheMouseSampleIsStationaryOrMovedByThePressPositionMinusTheCurrentOne)
{
    std::vector<game::px2dUIPointerState> samples;
    std::vector<float> clock;
    struct Keep
    {
        std::vector<game::px2dUIPointerState>* samples;
        std::vector<float>* clock;
        px2dUIItem* item;
        // The sample and the UI step are copied inside the event, once a frame, because the next
        // pass gives the item a new sample.
        void operator()() const
        {
            samples->push_back(item->Pointer());
            clock->push_back(px2dUIClock::DeltaTime());
        }
    };
    Manager()->add_InputProcessed(pravik::NewDelegate<System::Action>(Keep{&samples, &clock, a}));
    MouseAt(-3, 0);
    MouseButton(true);
    Frame();
    Frame();
    MouseAt(-2.5f, 0.25f);
    Frame();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].phase, kBegan);
    // The mouse reports itself under finger id 9999, which keeps it apart from the small ids used
    // for touches here.
    EXPECT_EQ(samples[0].fingerId, 9999);
    EXPECT_EQ(samples[1].phase, kStationary);
    // Samples after the first carry the UI clock's step of the same frame; the beginning one
    // carries zero.
    EXPECT_EQ(samples[1].deltaTime, clock[1]);
    EXPECT_EQ(samples[0].deltaTime, 0.0f);
    EXPECT_EQ(samples[2].phase, kMoved);
    EXPECT_FLOAT_EQ(samples[2].deltaPosition.x, -32.0f);
    EXPECT_FLOAT_EQ(samples[2].deltaPosition.y, -16.0f);
    EXPECT_NE(std::string(samples[2].ToString()->ToUtf8()).find(" | 9999 | "), std::string::npos);
}

// The touch lands on empty space and still ends hover tracking. B therefore keeps its enter
// without a leave, and A is not entered again when the mouse returns to it.
TEST_F(UIManager, HoverFollowsTheMouseUntilTheFirstTouch)
{
    a->SetHoverAware(true);
    b->SetHoverAware(true);
    ItemLog logA(a, "A.");
    ItemLog logB(b, "B.");
    MouseAt(-3, 0);
    Frame();
    EXPECT_TRUE(a->IsHovered());
    MouseAt(3, 0);
    Frame();
    EXPECT_FALSE(a->IsHovered());
    EXPECT_TRUE(b->IsHovered());
    // A touch somewhere turns hover tracking off for good.
    Touch(0, kBegan, 0, 4);
    Frame();
    // With the touch gone the mouse is the sole pointer again, so the silence that follows comes
    // from hoverPolling being off and not from a touch taking precedence.
    ClearTouches();
    MouseAt(-3, 0);
    Frame();
    Frame();
    EXPECT_EQ(logA.Joined(), "A.enter A.leave");
    EXPECT_EQ(logB.Joined(), "B.enter") << "hover is no longer tracked at all";
    EXPECT_FALSE(Manager()->hoverPolling);
}

// In the single-pointer pass a finger that has just begun is preferred to one already down. The
// first item is lifted and released without a click in the same frame in which the second is
// pressed, so AnyPressBegan fires twice in all.
TEST_F(UIManager, ABeganTouchWinsAndASecondFingerCancelsTheFirstPress)
{
    ItemLog logA(a, "A.");
    ItemLog logB(b, "B.");
    int32_t pressesBegan = 0;
    struct Count
    {
        int32_t* count;
        void operator()() const { ++*count; }
    };
    Manager()->add_AnyPressBegan(pravik::NewDelegate<System::Action>(Count{&pressesBegan}));
    Touch(1, kBegan, -3, 0);
    Frame();
    // Finger 1 is still down and unmoved, and is listed ahead of finger 2. Taking simply the first
    // touch in the list would leave A held.
    Touch(1, kStationary, -3, 0);
    Touch(2, kBegan, 3, 0);
    Frame();
    EXPECT_EQ(logA.Joined(), "A.press A.lift A.release");
    EXPECT_EQ(logB.Joined(), "B.press");
    EXPECT_EQ(pressesBegan, 2);
    // The held finger ends: the release clicks B.
    Touch(2, kEnded, 3, 0);
    Frame();
    EXPECT_EQ(logB.Joined(), "B.press B.lift B.click B.release");
    // A finger that goes away without an end releases at the next pass.
    ClearTouches();
    Touch(3, kBegan, -3, 0);
    Frame();
    // Finger 3 vanishes with no ended phase. The next pass treats that as a cancelled press, so A
    // is lifted and released but not clicked.
    ClearTouches();
    Frame();
    EXPECT_EQ(logA.Joined(), "A.press A.lift A.release A.press A.lift A.release") << "no click";
}

// The log is read straight after SetInputActive, with no frame between, so the release has to
// happen inside the call. The next frame adds nothing although the mouse button is still down.
TEST_F(UIManager, SwitchingInputOffReleasesTheHeldItemWithoutAClickAtOnce)
{
    ItemLog log(a);
    MouseAt(-3, 0);
    MouseButton(true);
    Frame();
    Manager()->SetInputActive(false);
    EXPECT_EQ(log.Joined(), "press lift release");
    EXPECT_FALSE(Manager()->IsInputActive());
    Frame();
    EXPECT_EQ(log.Joined(), "press lift release");
    Manager()->SetInputActive(true);
    EXPECT_TRUE(Manager()->IsInputActive());
}

// Fingers 0 and 1 are on A and 2 to 5 at x 5, just beyond B's right edge at 4. The first five
// touches fill the samples, which leaves out finger 5 and also finger 6, the one over C.
TEST_F(UIManager, MultiTouchTakesFiveTouchesPressesEachItemOnceAndNamesTheLatestHeld)
{
    Manager()->SetMultiTouch(true);
    px2dUIItem* c = MakeItem("C", Vector3(0, 3, 0), Vector2(2, 2));
    ItemLog logA(a, "A.");
    for (int32_t finger = 0; finger < 6; ++finger)
        Touch(finger, kBegan, finger < 2 ? -3.0f : 5.0f, 0);
    Touch(6, kBegan, 0, 3); // the seventh touch: ignored
    Frame();
    EXPECT_EQ(Manager()->sampleCount, 5);
    EXPECT_EQ(logA.Joined(), "A.press") << "two fingers on A press it once";
    EXPECT_FALSE(c->IsHeld());
    EXPECT_EQ(Manager()->HeldItem(), a);

    ClearTouches();
    // Finger 0 keeps A held while finger 7 presses B, so two items are held at once and HeldItem
    // names the newer.
    Touch(0, kStationary, -3, 0);
    Touch(7, kBegan, 3, 0);
    Frame();
    EXPECT_EQ(Manager()->HeldItem(), b) << "the latest press, not the last slot";
    // Two endings fall in one frame: finger 0 has vanished, which cancels A, while finger 7 ends
    // properly on B. With both gone HeldItem goes back to null.
    ClearTouches();
    Touch(7, kEnded, 3, 0);
    Frame();
    EXPECT_EQ(logA.Joined(), "A.press A.lift A.release") << "its finger is gone: no click";
    EXPECT_EQ(Manager()->HeldItem(), nullptr);
    EXPECT_FALSE(b->IsHeld());
}

// The mouse goes through the multi-touch pass as well. At x -3.5 it is still inside A, whose left
// edge is -4, so the release clicks. Half a unit to the left is 32 pixels, positive because the
// current position is taken from the press position.
TEST_F(UIManager, MultiTouchFollowsTheMouseFromItsPressPosition)
{
    Manager()->SetMultiTouch(true);
    ItemLog log(a);
    MouseAt(-3, 0);
    MouseButton(true);
    Frame();
    MouseAt(-3.5f, 0);
    Frame();
    EXPECT_FLOAT_EQ(a->Pointer().deltaPosition.x, 32.0f);
    EXPECT_EQ(a->Pointer().phase, kMoved);
    MouseButton(false);
    Frame();
    EXPECT_EQ(log.Joined(), "press lift click release");
    // Switching modes while pressed releases under the old mode.
    MouseButton(true);
    Frame();
    // The held item is let go inside the call, lifted and released without a click, so that no
    // press begun in one mode is left for the other to finish.
    Manager()->SetMultiTouch(false);
    EXPECT_EQ(log.Joined(), "press lift click release press lift release");
    EXPECT_TRUE(Manager()->IsInputActive());
}

// Registration order decides here, unlike picking, which goes by depth: the depth-0 camera is
// named before the depth-3 one because it was registered first.
TEST_F(UIManager, CameraForObjectNamesTheFirstCameraDrawingTheLayerOrLogs)
{
    MakeUICamera("layer 9 camera", 3, px2dUIPickMode::Ray3D, 1 << 9);
    TavroEngine::GameObject* drawn = MakeGameObject("drawn");
    drawn->set_layer(9);
    EXPECT_EQ(Manager()->CameraForObject(drawn)->get_depth(), 0.0f) << "the first registered that draws it";
    // Narrowing the raycast mask to layer 4 is enough to rule the first camera out for layer 9, so
    // the answer moves on to the depth-3 camera.
    Manager()->RegisteredCameras()->get_Item(0)->SetRaycastMask(TavroEngine::LayerMask{1 << 4});
    EXPECT_EQ(Manager()->CameraForObject(drawn)->get_depth(), 3.0f);
    ReportCapture capture;
    drawn->set_layer(12);
    EXPECT_EQ(Manager()->CameraForObject(drawn), nullptr);
    EXPECT_TRUE(capture.Contains(std::string(px2dUIManager::kNoCameraForObjectText) + "drawn"));
}

// Three frames see the wheel at rest, at -0.5 and at rest again, and only the middle one raises
// the event. The amount is passed on with its sign.
TEST_F(UIManager, TheWheelIsReportedOnlyWhenItMoves)
{
    std::vector<float> amounts;
    struct Keep
    {
        std::vector<float>* amounts;
        void operator()(float amount) const { amounts->push_back(amount); }
    };
    Manager()->add_WheelScrolled(pravik::NewDelegate<System::ActionOf<float>>(Keep{&amounts}));
    Frame();
    SetAxis(px2dUIManager::kWheelAxisName, -0.5f);
    Frame();
    SetAxis(px2dUIManager::kWheelAxisName, 0.0f);
    Frame();
    EXPECT_EQ(amounts, std::vector<float>{-0.5f});
}

// The duplicate is destroyed at the end of the frame, not inside AddComponent, so EndFrame must
// run first. The pointer itself stays non-null, which is why the engine's own object test is used.
TEST_F(UIManager, ASecondManagerRemovesItselfAndTheFirstStays)
{
    px2dUIManager* first = Manager();
    ReportCapture capture;
    px2dUIManager* second = MakeGameObject("second")->AddComponent<px2dUIManager>();
    EndFrame();
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(second));
    EXPECT_EQ(Manager(), first);
    EXPECT_TRUE(capture.Contains(px2dUIManager::kDuplicateText));
}

// A reading of 0.01 also shows that the unpaused frame moved the real-time mark on; measured from
// the start it would be 0.11 and would hit the cap. At scale 0.5 a real step of 0.02 is 0.01 of
// game time, divided by the scale to give 0.02 again.
TEST_F(UIManager, TheUIClockRunsOnRealTimeWhileTheGameIsPaused)
{
    Frame(0.1);
    SetTimeScale(0.0f);
    Frame(0.01);
    EXPECT_NEAR(px2dUIClock::DeltaTime(), 0.01f, 1e-6f);
    Frame(0.5);
    EXPECT_FLOAT_EQ(px2dUIClock::DeltaTime(), px2dUIClock::kLongestPausedStep) << "a fifteenth at most";
    SetTimeScale(0.5f);
    Frame(0.02);
    EXPECT_NEAR(px2dUIClock::DeltaTime(), 0.02f, 1e-6f) << "the game's half step, unscaled";
    px2dUIClock::Reset();
    EXPECT_FLOAT_EQ(px2dUIClock::DeltaTime(), 0.33333334f);
}

} // namespace
} // namespace ui_tests

namespace ui_tests
{
namespace
{
TEST_F(UIManager, ALegacyCameraBecomesAUICameraWithTheDefaultMaskAtStart)
{
    // The fixture already has a manager, and a second one would remove itself as a duplicate.
    // Clearing the static lets the new one become the instance.
    game::px2dUIManager::instance = nullptr;
    TavroEngine::GameObject* holder = MakeGameObject("legacy");
    auto* camera = holder->AddComponent<TavroEngine::Camera>();
    TavroEngine::GameObject* managerHolder = MakeGameObject("manager");
    // The object stays inactive while the fields are filled in, so the manager wakes with the
    // legacy camera and the mask already set.
    managerHolder->SetActive(false);
    auto* manager = managerHolder->AddComponent<px2dUIManager>();
    manager->set_LegacyCamera(camera);
    manager->defaultRaycastMask = TavroEngine::LayerMask{1 << 3};
    managerHolder->SetActive(true);
    ReportCapture capture;
    // The adoption happens at start, not on waking, so a frame is needed. The capture is opened
    // before it to catch the report.
    Frame(); // start
    auto* adopted = holder->GetComponent<game::px2dUICamera>();
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->GetRaycastMask().m_Mask, 1 << 3);
    EXPECT_EQ(manager->get_LegacyCamera(), nullptr);
    EXPECT_TRUE(capture.Contains(px2dUIManager::kLegacyCameraText));
    EXPECT_EQ(px2dUIManager::ExistingInstance(), manager);
}

// Both results are read straight after activation with no frame run, so the child check and the
// choice of hover polling belong to waking. trackHover therefore has to be set while the object is
// inactive.
TEST_F(UIManager, AManagerWithChildrenIsReportedAndHoverCanBeSwitchedOff)
{
    game::px2dUIManager::instance = nullptr;
    TavroEngine::GameObject* holder = MakeGameObject("manager");
    MakeGameObject("child", holder);
    holder->SetActive(false);
    auto* manager = holder->AddComponent<px2dUIManager>();
    manager->trackHover = false;
    ReportCapture capture;
    holder->SetActive(true);
    EXPECT_TRUE(capture.Contains(px2dUIManager::kChildrenText));
    EXPECT_FALSE(manager->hoverPolling);
}
} // namespace
} // namespace ui_tests

namespace ui_tests
{
namespace
{
// The check runs while the component is being added: it is already disabled when AddComponent
// returns, and the list has not grown.
TEST_F(UIManager, AUICameraWithoutAnEngineCameraDisablesItselfAndIsNotRegistered)
{
    const int32_t before = px2dUIManager::RegisteredCameras()->get_Count();
    ReportCapture capture;
    auto* lone = MakeGameObject("no camera")->AddComponent<game::px2dUICamera>();
    EXPECT_FALSE(lone->get_enabled());
    EXPECT_TRUE(capture.Contains(game::px2dUICamera::kNoCameraText));
    EXPECT_EQ(px2dUIManager::RegisteredCameras()->get_Count(), before);
    // A registered camera that is disabled leaves the list.
    game::px2dUICamera* first = px2dUIManager::RegisteredCameras()->get_Item(0);
    // Enabling and disabling drive the registration, so the list loses the camera and gets it back
    // with no frame between.
    first->set_enabled(false);
    EXPECT_EQ(px2dUIManager::RegisteredCameras()->get_Count(), before - 1);
    first->set_enabled(true);
    EXPECT_EQ(px2dUIManager::RegisteredCameras()->get_Count(), before);
}
} // namespace
} // namespace ui_tests
