// The small feedback items (tween, drag, sound), the UI sprite animator and
// audio manager, and the older touch button.
#include <gtest/gtest.h>

#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/ui/px2dButton.h"
#include "game/toolkit2d/ui/px2dUIClock.h"
#include "game/toolkit2d/ui/px2dUIFeedbackItems.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ui/UISceneTest.h"

namespace ui_tests
{
namespace UIFeedbackTests
{
namespace
{
using game::px2dButton;
using game::px2dUIDragItem;
using game::px2dUIItem;
using game::px2dUISoundItem;
using game::px2dUITweenItem;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Every test here starts with one UI camera and no audio manager. The camera also serves the older
// button's tests, whose MakeButton takes item 0 of the registered cameras as the parent object.
class UIFeedback : public UISceneTest
{
protected:
    void SetUp() override
    {
        UISceneTest::SetUp();
        MakeUICamera("ui camera", 0);
        // The instance pointer is static, so it outlives the scene of a single test. Cleared here,
        // it makes the first get_Instance call of a test start from nothing.
        game::px2dUIAudioManager::instance = nullptr;
    }
    void TearDown() override
    {
        game::px2dUIAudioManager::instance = nullptr;
        UISceneTest::TearDown();
    }
    // Adds a control to the item's own object while that object is inactive, so SetItem has run
    // before activation enables the control. Controls hook up to their item on activation, as the
    // sound item test shows, so a control enabled before it had its item would have nothing to
    // listen to.
    template <typename T> T* Control(px2dUIItem* item)
    {
        GameObject* holder = item->get_gameObject();
        holder->SetActive(false);
        T* control = holder->AddComponent<T>();
        control->SetItem(item);
        holder->SetActive(true);
        return control;
    }
    static float ScaleX(px2dUIItem* item) { return item->get_transform()->get_localScale().x; }
};

TEST_F(UIFeedback, ATweenShrinksOnUITimeAndGrowsBackFromWhereItGot)
{
    px2dUIItem* item = MakeItem("button", Vector3(0, 0, 0), Vector2(2, 2));
    Control<px2dUITweenItem>(item);
    SetTimeScale(0.0f); // the game is paused: the UI clock runs on
    Frame(0.01);
    MouseAt(0, 0);
    MouseButton(true);
    Frame(0.01); // the press: the tween starts at the rest scale
    // The sample from the press frame itself. The step checks below begin with scales[1], so they
    // do not depend on how far that first frame moved the scale.
    std::vector<float> scales{ScaleX(item)};
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.01);
        scales.push_back(ScaleX(item));
    }
    // Each frame 0.01 s of UI time further along: 1 - 0.1 x elapsed / 0.1.
    const float shrunk = scales.back();
    EXPECT_NEAR(scales[1] - scales[2], 0.01f, 1e-4f);
    EXPECT_NEAR(scales[2] - scales[3], 0.01f, 1e-4f);
    // Three frames after the press the scale should be near 0.97. The limit of 0.98 leaves one
    // frame's step of 0.01 as slack.
    EXPECT_LE(shrunk, 0.98f);
    MouseButton(false);
    Frame(0.01); // lifted: back towards 1 from where it got, keeping the elapsed time
    const float back = ScaleX(item);
    EXPECT_GT(back, shrunk);
    EXPECT_LT(back, 1.0f);
    int frames = 0;
    // The cap of 20 frames ends the loop if the tween stalls, and the frame count check below then
    // fails instead of the test hanging. About 0.04 s have gone by at the lift, so some six more
    // frames are expected and eight are allowed.
    while (ScaleX(item) < 1.0f && frames < 20)
    {
        Frame(0.01);
        ++frames;
    }
    EXPECT_LE(frames, 8) << "done 0.1 s after the press";
    EXPECT_FLOAT_EQ(ScaleX(item), 1.0f);
    // The loop watches x only, so z is read separately to show that the depth scale is back at its
    // rest value as well.
    EXPECT_FLOAT_EQ(item->get_transform()->get_localScale().z, 1.0f);
}

TEST_F(UIFeedback, ATweenThatDoesNotHoldGrowsBackOnItsOwn)
{
    px2dUIItem* item = MakeItem("button", Vector3(0, 0, 0), Vector2(2, 2));
    GameObject* holder = item->get_gameObject();
    holder->SetActive(false);
    // Wired by hand rather than through Control, because holdWhilePressed has to be false before
    // activation enables the tween.
    auto* tween = holder->AddComponent<px2dUITweenItem>();
    tween->SetItem(item);
    tween->holdWhilePressed = false;
    holder->SetActive(true);
    Press(0, 0);
    float smallest = 1.0f;
    // 30 frames are 0.3 s, enough for 0.1 s of shrinking and 0.1 s of growing back with time to
    // spare. The mouse button stays down throughout, so the return cannot come from a lift.
    for (int i = 0; i < 30; ++i)
    {
        Frame(0.01);
        smallest = std::min(smallest, ScaleX(item));
    }
    // The scale is sampled once a frame and moves 0.01 a frame, so the turning point can fall
    // between two samples. A smallest sample of 0.91 therefore still passes.
    EXPECT_NEAR(smallest, 0.9f, 0.011f);
    EXPECT_FLOAT_EQ(ScaleX(item), 1.0f) << "without any lift";
    EXPECT_FALSE(tween->tweenRunning) << "grown back, it stops";
    Release();
    // No duration: the scale switches at once.
    tween->tweenDuration = 0.0f;
    Press(0, 0);
    // The whole step from 1 to 0.9 is there when Press returns. With the 0.1 s duration a single
    // 0.01 s frame would have moved the scale by only 0.01.
    EXPECT_FLOAT_EQ(ScaleX(item), 0.9f);
    Release();
}

TEST_F(UIFeedback, ADraggedItemKeepsItsGrabOffsetAndItsDepth)
{
    px2dUIItem* item = MakeItem("token", Vector3(1, 1, 2), Vector2(2, 2));
    Control<px2dUIDragItem>(item);
    // The item's centre is at (1, 1), so this grab leaves the centre at (-0.5, 0.5) from the
    // pointer. With the pointer at (3.5, -1.5) the item must then stand at (3, -1); without the
    // offset it would jump to the pointer.
    Press(1.5f, 0.5f); // off centre
    MouseAt(3.5f, -1.5f);
    Frame();
    const Vector3 at = item->get_transform()->get_position();
    EXPECT_NEAR(at.x, 3.0f, 1e-4f);
    EXPECT_NEAR(at.y, -1.0f, 1e-4f);
    // The pointer has only x and y to give, so the drag has to carry over the item's own z of 2.
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    Release();
    // An item still following the pointer would go to x = -4.5 here, so the unchanged 3 below
    // shows that the release ended the drag.
    MouseAt(-4, -4);
    Frame();
    EXPECT_NEAR(item->get_transform()->get_position().x, 3.0f, 1e-4f) << "released: it stays";
}

TEST_F(UIFeedback, ASoundItemListensOnlyForTheClipsItHas)
{
    px2dUIItem* item = MakeItem("button", Vector3(0, 0, 0), Vector2(2, 2));
    GameObject* holder = item->get_gameObject();
    holder->SetActive(false);
    // The clip has to be assigned before activation, since that is when the item's events are
    // subscribed to. Control would activate the object too early for this.
    auto* sound = holder->AddComponent<px2dUISoundItem>();
    sound->SetItem(item);
    sound->clickSound = TavroEngine::AudioClip::Create(System::String::New("click"), 441, 1, 44100, false);
    holder->SetActive(true);
    // An event without subscribers is a null delegate, so these checks show directly that no
    // handler was added for the three sounds left unset.
    EXPECT_EQ(item->Pressed, nullptr);
    EXPECT_EQ(item->Lifted, nullptr);
    EXPECT_EQ(item->Released, nullptr);
    ASSERT_NE(item->Clicked, nullptr);
    // Disabling has to take off exactly the handler that enabling added. One left behind would go
    // on being called for a disabled control, and enabling again would add a second.
    holder->SetActive(false);
    EXPECT_EQ(item->Clicked, nullptr);
}

TEST_F(UIFeedback, OneUIAudioManagerWithASilentOnAwakeSource)
{
    // No manager is in the scene and the static pointer was cleared in SetUp, so this call has to
    // create the manager together with its audio source.
    game::px2dUIAudioManager* first = game::px2dUIAudioManager::get_Instance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->audioSource, nullptr);
    EXPECT_FALSE(first->audioSource->get_playOnAwake());
    EXPECT_EQ(game::px2dUIAudioManager::get_Instance(), first);
    auto* second = MakeGameObject("second")->AddComponent<game::px2dUIAudioManager>();
    // The surplus manager is gone only once the frame has ended. The raw pointer does not become
    // null by that, so the check goes through op_Implicit, the engine's own test for a live
    // object.
    EndFrame();
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(second));
    EXPECT_EQ(game::px2dUIAudioManager::get_Instance(), first);
}

TEST_F(UIFeedback, TheUISpriteAnimatorAdvancesOnTheUIClock)
{
    auto* collection = sprite_tests::MakeCollection(
        {sprite_tests::QuadRecord("0", 1, 1), sprite_tests::QuadRecord("1", 1, 1)});
    GameObject* holder = sprite_tests::MakeDrawnObject("animated");
    game::px2dBaseSprite::AttachSprite<game::px2dSprite>(holder, collection, 0);
    auto* animator = holder->AddComponent<game::px2dUISpriteAnimator>();
    auto* clip = pravik::New<game::px2dAnimClip>();
    clip->label = System::String::New("blink");
    clip->frameList = pravik::Array<game::px2dAnimFrame*>::New(2);
    for (int k = 0; k < 2; ++k)
    {
        auto* frame = pravik::New<game::px2dAnimFrame>();
        frame->collection = collection;
        frame->spriteIndex = k;
        clip->frameList->Data()[k] = frame;
    }
    clip->playback = game::px2dClipPlayback::Repeat;
    clip->frameRate = 10;
    SetTimeScale(0.0f);
    Frame(0.01); // started
    animator->PlayClip(clip);
    // Only the difference is compared, so it does not matter where PlayClip leaves the clock.
    const float before = animator->clipClock;
    Frame(0.05);
    // clipClock counts clip frames, not seconds: 0.05 s x 10 = 0.5, which is still within the
    // first frame. On game time, stopped by the zero time scale, the difference would be 0.
    EXPECT_NEAR(animator->clipClock - before, 0.5f, 1e-4f) << "10 frames a second for 0.05 s of UI time";
}

// The older button over a camera that is its own parent's.
class OldButton : public UIFeedback
{
protected:
    // The button is parented to the camera's object because it looks for its camera among its
    // parents. The position is set in world space after parenting, and the 2 x 2 collider makes a
    // button at the origin reach from -1 to 1 on both axes.
    px2dButton* MakeButton(float x, float y)
    {
        GameObject* holder =
            MakeGameObject("button", Manager()->RegisteredCameras()->get_Item(0)->get_gameObject());
        holder->get_transform()->set_position(Vector3(x, y, 0));
        holder->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(2, 2, 0.2f));
        auto* button = holder->AddComponent<px2dButton>();
        return button;
    }
    std::vector<std::string> events;
    // Logs the four events in the order they are raised and drops a name equal to the last one, so
    // an event repeated over several frames leaves one word. The log therefore shows the order of
    // changes, not how often a handler ran.
    void Watch(px2dButton* button)
    {
        struct Note
        {
            std::vector<std::string>* events;
            const char* name;
            void operator()(px2dButton*) const
            {
                if (events->empty() || events->back() != name)
                    events->push_back(name);
            }
        };
        button->add_onDown(pravik::NewDelegate<game::px2dButtonHandler>(Note{&events, "down"}));
        button->add_onUp(pravik::NewDelegate<game::px2dButtonHandler>(Note{&events, "up"}));
        button->add_onHeld(pravik::NewDelegate<game::px2dButtonHandler>(Note{&events, "held"}));
        button->add_onPressed(pravik::NewDelegate<game::px2dButtonHandler>(Note{&events, "pressed"}));
    }
    std::string Joined()
    {
        std::string joined;
        for (const std::string& e : events)
            joined += (joined.empty() ? "" : " ") + e;
        return joined;
    }
};

TEST_F(OldButton, APressGrowsTheButtonOnRealTimeAndAReleaseInsidePresses)
{
    px2dButton* button = MakeButton(0, 0);
    Watch(button);
    // The button needs a frame to start before it has its camera, so this has to come before the
    // first press.
    Frame();
    EXPECT_NE(button->viewCamera, nullptr) << "found on a parent";
    SetTimeScale(0.0f);
    Press(0, 0);
    EXPECT_TRUE(button->busy);
    // 0.06 s of real time is enough for the growth to 1.1 to finish, although game time stands
    // still.
    for (int i = 0; i < 6; ++i)
        Frame(0.01);
    EXPECT_NEAR(button->get_transform()->get_localScale().x, 1.1f, 1e-5f);
    EXPECT_EQ(Joined(), "down held");
    Release();
    for (int i = 0; i < 10; ++i)
        Frame(0.01);
    EXPECT_EQ(Joined(), "down held up pressed");
    EXPECT_NEAR(button->get_transform()->get_localScale().x, 1.0f, 1e-5f);
    // Another 0.4 s, longer than the 0.3 s for which the button stays busy after its pressed
    // event.
    for (int i = 0; i < 40; ++i)
        Frame(0.01);
    EXPECT_FALSE(button->busy) << "free again after the pressed image's 0.3 s";
}

TEST_F(OldButton, SlidingOffRestoresAndReleasingOutsidePressesNothing)
{
    px2dButton* button = MakeButton(0, 0);
    button->heldScale = 1.0f; // no scaling: the down state comes at once
    Watch(button);
    Frame();
    Press(0, 0);
    Frame();
    EXPECT_EQ(Joined(), "down held");
    // Well outside the collider, which ends at 1 on both axes, with the mouse button still down.
    MouseAt(4, 4);
    Frame();
    EXPECT_EQ(Joined(), "down held up");
    // Coming back with the mouse button still down starts a new down and held pair, without a
    // fresh press.
    MouseAt(0, 0);
    Frame();
    EXPECT_EQ(Joined(), "down held up down held");
    MouseAt(4, 4);
    Frame();
    // The up event was already raised on sliding off, so the release must add neither a second up
    // nor a pressed. Two frames follow so that a late event would still show in the log.
    Release();
    Frame();
    Frame();
    EXPECT_EQ(Joined(), "down held up down held up") << "no press outside";
    EXPECT_FALSE(button->busy);
}

TEST_F(OldButton, AColliderInFrontBlocksThePress)
{
    px2dButton* button = MakeButton(0, 0);
    Watch(button);
    GameObject* cover = MakeGameObject("cover");
    // At z = -1 the cover is nearer to the camera than the button at z = 0. It spans -0.5 to 0.5
    // against the button's -1 to 1, so (0, 0) meets the cover first while (0.8, 0.8) reaches only
    // the button.
    cover->get_transform()->set_position(Vector3(0, 0, -1));
    cover->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(1, 1, 0.2f));
    Frame();
    Press(0, 0);
    Frame();
    EXPECT_FALSE(button->busy);
    EXPECT_EQ(Joined(), "");
    Release();
    Press(0.8f, 0.8f); // beside the cover
    EXPECT_TRUE(button->busy);
    Release();
}

} // namespace
} // namespace UIFeedbackTests
} // namespace ui_tests
