// The pop-up queue on real clones of the pop-up prefab: one on screen, the
// rest waiting in order, the button actions, the sizes and the opening on
// real time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/audio/GameSound.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "tests/game/windows/WindowScene.h"
#include "tests/support/ReportCapture.h"

namespace PopupTests
{
namespace
{
using game::PopupSpawner;
using TavroEngine::GameObject;
using TavroEngine::Object;

// Actions record into plain memory by name.
std::vector<std::string> s_Pressed;

// The delegate keeps only the pointer, and the string is built when the button is pressed, so the
// name must outlive the pop-up. String literals do; the buffer of a temporary string would not.
System::Action* Record(const char* name)
{
    return pravik::NewDelegate<System::Action>([name] { s_Pressed.push_back(name); });
}

// Works on the spawner's static state: currentPopup is the one on screen and waitingPopups holds
// the others in order. The helpers below read what a player would see of one pop-up.
class PopupScene : public WindowScene
{
protected:
    void SetUp() override
    {
        // The base scene is set up before anything is published into it. The list of presses is a
        // global shared by the tests of this file, so names left by one test would otherwise count
        // in the next.
        WindowScene::SetUp();
        s_Pressed.clear();
        PublishAll();
    }
    // Asks the engine whether the object still exists. Comparing the pointer with null would not
    // do: the tests keep their pointers after the pop-up is destroyed, and those stay non-null.
    static bool Alive(PopupSpawner* popup) { return Object::op_Implicit(popup); }
    // Goes through the game object, so it is meant for a pop-up that is still alive; a destroyed
    // one is checked with Alive.
    static bool Shown(PopupSpawner* popup) { return popup->get_gameObject()->get_activeSelf(); }
    static std::string Text(game::px2dTextMesh* mesh) { return Utf8(mesh->GetText()); }
    static float Scale(PopupSpawner* popup) { return popup->get_transform()->get_localScale().x; }
    static bool ButtonShown(PopupSpawner* popup, int i) { return (*popup->buttons)[i]->get_activeSelf(); }
};

TEST_F(PopupScene, TwoNoticesComeUpFirstInFirstOut)
{
    PopupSpawner* first = PopupSpawner::ShowNotice(Str("one"), nullptr, Str("ok"), Record("one"));
    // Long enough for the opening to settle at scale 1. Only then can the drop below 1 further
    // down show that the second notice restarted it.
    Run(0.5);
    EXPECT_FLOAT_EQ(Scale(first), 1.0f);
    PopupSpawner* second = PopupSpawner::ShowNotice(Str("two"), nullptr, Str("fine"), Record("two"));
    // The second waits, inactive; the first one's opening starts again.
    EXPECT_EQ(PopupSpawner::currentPopup, first);
    EXPECT_TRUE(Shown(first));
    EXPECT_FALSE(Shown(second));
    // Asserted, not just expected: the steps that follow make sense only with exactly one pop-up
    // in the queue. The one on screen is not counted in it.
    ASSERT_EQ(PopupSpawner::waitingPopups->get_Count(), 1);
    EXPECT_LT(Scale(first), 1.0f);
    EXPECT_EQ(Text(second->messageText), "two");
    EXPECT_EQ(Text((*second->buttonLabels)[0]), "fine");

    // One call does it all: the action runs, the sound is counted, the current pop-up closes and
    // the next one comes up. The checks up to the next Frame hold with no frame in between.
    first->OnFirstButton();
    EXPECT_EQ(s_Pressed, std::vector<std::string>{"one"});
    EXPECT_EQ(game::GameSound::sfxCount, 1);
    EXPECT_EQ(PopupSpawner::currentPopup, second);
    EXPECT_TRUE(Shown(second));
    // Showing the pop-up already takes one step of the opening, so the scale is not 0 here. The
    // sine reaches its top when the time plus 0.05 equals 0.25, that is at 0.2 s, where the scale
    // is about 1.05.
    EXPECT_FLOAT_EQ(Scale(second), float(std::sin((0.05 + kFrame) / 0.25 * 1.57) * 1.05));
    Frame();
    EXPECT_FALSE(Alive(first)); // gone at the end of the frame
    Run(0.5);
    EXPECT_FLOAT_EQ(Scale(second), 1.0f);
    second->OnFirstButton();
    EXPECT_EQ(s_Pressed, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(PopupSpawner::currentPopup, nullptr);
}

TEST_F(PopupScene, AChoiceShowsTheSecondAndThirdButtonsWithTheirActions)
{
    // A press closes the pop-up, so each of the two buttons needs a fresh one. The list is cleared
    // on each pass to keep the first answer out of the second check.
    for (int pressed : {1, 2})
    {
        s_Pressed.clear();
        PopupSpawner* choice = PopupSpawner::ShowChoice(Str("sure?"), nullptr, Str("yes"), Record("yes"),
                                                        Str("no"), Record("no"));
        // Slot 0 belongs to the single button of a notice. A choice leaves it hidden and uses
        // slots 1 and 2, so "yes" is label 1 and answers to OnSecondButton.
        EXPECT_FALSE(ButtonShown(choice, 0));
        EXPECT_TRUE(ButtonShown(choice, 1));
        EXPECT_TRUE(ButtonShown(choice, 2));
        EXPECT_EQ(Text((*choice->buttonLabels)[1]), "yes");
        EXPECT_EQ(Text((*choice->buttonLabels)[2]), "no");
        if (pressed == 1)
            choice->OnSecondButton();
        else
            choice->OnThirdButton();
        EXPECT_EQ(s_Pressed, std::vector<std::string>{pressed == 1 ? "yes" : "no"});
        Frame();
        EXPECT_FALSE(Alive(choice));
    }
}

TEST_F(PopupScene, AButtonWithoutActionClosesAndShowsTheNext)
{
    PopupSpawner* first = PopupSpawner::ShowNotice(Str("one"), nullptr, Str("ok"), nullptr);
    // Only the third button has an action here. If pressing the second ran the wrong slot, "b"
    // would appear in the list.
    PopupSpawner* second =
        PopupSpawner::ShowChoice(Str("two"), nullptr, Str("a"), nullptr, Str("b"), Record("b"));
    first->OnFirstButton();
    EXPECT_TRUE(s_Pressed.empty());
    EXPECT_EQ(PopupSpawner::currentPopup, second);
    EXPECT_TRUE(Shown(second));
    second->OnSecondButton(); // its slot is empty too
    EXPECT_TRUE(s_Pressed.empty());
    EXPECT_EQ(PopupSpawner::currentPopup, nullptr);
}

TEST_F(PopupScene, AnActionThatOpensAPopupLeavesTheQueueWaitingBehindIt)
{
    // Captured by reference and filled while OnFirstButton runs, so the local is still in scope
    // when the action writes to it.
    PopupSpawner* opened = nullptr;
    PopupSpawner* first = PopupSpawner::ShowNotice(Str("one"), nullptr, Str("ok"),
                                                   pravik::NewDelegate<System::Action>(
                                                       [&opened]
                                                       {
                                                           opened = PopupSpawner::ShowNotice(
                                                               System::String::New("from the action"),
                                                               nullptr, System::String::New("ok"), nullptr);
                                                       }));
    PopupSpawner* waiting = PopupSpawner::ShowNotice(Str("queued"), nullptr, Str("ok"), nullptr);
    // The action opens its own pop-up in the middle of this call. Closing the first must then
    // notice that the screen is taken and not bring up the queued one as well.
    first->OnFirstButton();
    ASSERT_NE(opened, nullptr);
    // One pop-up on screen: the action's; the queued one still waits.
    EXPECT_EQ(PopupSpawner::currentPopup, opened);
    EXPECT_TRUE(Shown(opened));
    EXPECT_FALSE(Shown(waiting));
    // Still one: the action's pop-up went straight to the screen without joining the queue, and
    // the queued one was not taken out.
    EXPECT_EQ(PopupSpawner::waitingPopups->get_Count(), 1);
    opened->OnFirstButton();
    EXPECT_EQ(PopupSpawner::currentPopup, waiting);
    EXPECT_TRUE(Shown(waiting));
}

TEST_F(PopupScene, ClearingTheWaitingOnesLeavesTheOneOnScreenWorking)
{
    PopupSpawner* shown = PopupSpawner::ShowNotice(Str("one"), nullptr, Str("ok"), Record("one"));
    PopupSpawner* a = PopupSpawner::ShowNotice(Str("two"), nullptr, Str("ok"), Record("two"));
    PopupSpawner* b = PopupSpawner::ShowNotice(Str("three"), nullptr, Str("ok"), Record("three"));
    // Empties the queue and destroys its pop-ups, but must not touch currentPopup. The frame after
    // it lets the destruction take effect before the clones are checked.
    PopupSpawner::ClearWaiting();
    Frame();
    EXPECT_FALSE(Alive(a));
    EXPECT_FALSE(Alive(b));
    EXPECT_EQ(PopupSpawner::waitingPopups->get_Count(), 0);
    ASSERT_TRUE(Alive(shown));
    shown->OnFirstButton();
    EXPECT_EQ(s_Pressed, std::vector<std::string>{"one"});
    // With the queue cleared, closing the last pop-up leaves nothing to show. A stale entry would
    // have come up here instead.
    EXPECT_EQ(PopupSpawner::currentPopup, nullptr);
}

TEST_F(PopupScene, ADestroyedCurrentPopupCountsAsNone)
{
    PopupSpawner* gone = PopupSpawner::ShowNotice(Str("one"), nullptr, Str("ok"), nullptr);
    // The object is destroyed from outside, not closed by a button, so currentPopup may still
    // point at a dead pop-up. The next notice has to see through that, or it would wait for a
    // press that can never come.
    Object::Destroy(gone->get_gameObject());
    Frame();
    PopupSpawner* next = PopupSpawner::ShowNotice(Str("two"), nullptr, Str("ok"), nullptr);
    EXPECT_EQ(PopupSpawner::currentPopup, next);
    EXPECT_TRUE(Shown(next));
}

TEST_F(PopupScene, TheWindowSizeMovesTheButtonsAndTheWrapOrIsRefusedBelowTheMinimum)
{
    struct Case
    {
        int32_t width, height;
        bool applied;
        // Relative to where the prefab put the buttons. It follows the height alone, 0.005 down
        // for each unit above 120: a height of 160 gives -0.2 and 200 gives -0.4.
        float shift; // of every button, once
    };
    // Both sides must reach the minimum of 320 by 120, which is itself accepted. One unit less on
    // either side is refused, however large the other is.
    const Case cases[] = {
        {400, 160, true, -0.2f}, {320, 120, true, 0.0f},  {319, 200, false, 0.0f}, {500, 119, false, 0.0f},
        {640, 80, false, 0.0f},  {480, 100, false, 0.0f}, {360, 200, true, -0.4f},
    };
    for (const Case& c : cases)
    {
        PopupSpawner* popup = PopupSpawner::ShowNotice(Str("sized"), nullptr, Str("ok"), nullptr);
        auto* background = popup->get_gameObject()->GetComponent<game::px2dSlicedSprite>();
        // The old size, wrap and button heights are kept because a refused call must change none
        // of them, not even the side that was large enough.
        const TavroEngine::Vector2 before = background->GetDimensions();
        const int32_t wrapBefore = popup->messageText->GetWrapWidth();
        float y[3];
        for (int i = 0; i < 3; ++i)
            y[i] = (*popup->buttons)[i]->get_transform()->get_localPosition().y;
        // Starts listening before the call and ends with the pass, so a refusal logged for one
        // case cannot satisfy the check of another.
        ReportCapture log;
        popup->SetWindowSize(c.width, c.height);
        EXPECT_EQ(log.Contains(PopupSpawner::kSmallSizeMessage), !c.applied) << c.width << " x " << c.height;
        const TavroEngine::Vector2 after = background->GetDimensions();
        EXPECT_EQ(after.x, c.applied ? float(c.width) : before.x);
        EXPECT_EQ(after.y, c.applied ? float(c.height) : before.y);
        // The text wraps 20 units in from each side's worth of width, 40 in all: a window 400 wide
        // wraps at 360.
        EXPECT_EQ(popup->messageText->GetWrapWidth(), c.applied ? c.width - 40 : wrapBefore);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR((*popup->buttons)[i]->get_transform()->get_localPosition().y, y[i] + c.shift, 1e-6f);
        if (c.applied && c.shift != 0.0f)
        {
            // A second call shifts again from where the first left them.
            popup->SetWindowSize(c.width, c.height);
            // The shift is added to the present position, not to the prefab's. At 400 by 160 two
            // calls leave the button 0.4 lower, so a caller that repeats the same size moves the
            // buttons again.
            EXPECT_NEAR((*popup->buttons)[0]->get_transform()->get_localPosition().y, y[0] + 2 * c.shift,
                        1e-6f);
        }
        // Closes this pop-up before the next pass; otherwise the next one would wait inactive
        // behind it.
        popup->OnFirstButton();
        Frame();
    }
}

TEST_F(PopupScene, TheOpeningRunsOnRealTimeWithTheGamePaused)
{
    // With game time stopped, an opening driven by scaled time would never get past its first
    // step.
    SetTimeScale(0.0f);
    PopupSpawner* popup = PopupSpawner::ShowNotice(Str("paused"), nullptr, Str("ok"), nullptr);
    float peak = 0.0f;
    double at = 0.0;
    // Thirty steps of 0.01 s make 0.3 s, just past the 0.25 s the whole opening takes.
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame(0.01);
        // Strictly greater, so the time kept is that of the first frame to reach the peak.
        if (Scale(popup) > peak)
        {
            peak = Scale(popup);
            at = s_Now;
        }
    }
    // Up to 1.05 by 0.2 s (the grow starts 0.05 s in), then settled to 1
    // within 0.05 s more.
    EXPECT_NEAR(peak, 1.05f, 1e-4f);
    // The margin is one 0.01 s step and a little rounding, since the peak can only be seen on a
    // frame.
    EXPECT_NEAR(at, 0.2, 0.011);
    EXPECT_FLOAT_EQ(Scale(popup), 1.0f);
}

TEST_F(PopupScene, TheIconNoticeTakesItsLabelFromTheTextsAndItsCaption)
{
    PopupSpawner* icon = PopupSpawner::ShowIconNotice(Str("unlocked"), nullptr, Str("Spikes"),
                                                      Str("icon_spikes"), Record("icon"));
    EXPECT_EQ(PopupSpawner::currentPopup, icon);
    EXPECT_EQ(Text(icon->captionText), "Spikes");
    EXPECT_EQ(Text(icon->messageText), "unlocked");
    // The caller passes no button label for an icon notice. The wording comes from the game's
    // texts, so the test asks only that there is some.
    EXPECT_FALSE(Text((*icon->buttonLabels)[0]).empty());
    icon->OnFirstButton();
    EXPECT_EQ(s_Pressed, std::vector<std::string>{"icon"});
}

TEST_F(PopupScene, APopupSitsUnderItsParentWhereThePrefabPlacedIt)
{
    GameObject* parent = MakeGameObject("Hud");
    // Away from the origin, so that local and world positions differ. Keeping the world position
    // on attaching would give a local x of -5; keeping the prefab's local place gives 0, and 5 in
    // the world.
    parent->get_transform()->set_position(TavroEngine::Vector3(5.0f, 2.0f, 0.0f));
    PopupSpawner* popup = PopupSpawner::ShowNotice(Str("child"), parent->get_transform(), Str("ok"), nullptr);
    EXPECT_EQ(popup->get_transform()->get_parent(), parent->get_transform());
    EXPECT_EQ(popup->get_transform()->get_localPosition().x, 0.0f);
    EXPECT_EQ(popup->get_transform()->get_position().x, 5.0f);
}

// Clones of the pop-up prefab, destroyed, give back every engine object and
// handle they took once the frame that destroys their meshes ends, and the
// collector takes their managed objects.
TEST_F(PopupScene, DestroyedClonesGiveBackTheirObjectsHandlesAndManagedObjects)
{
    // Many clones make even one object or handle kept per clone stand out as a difference of 200.
    constexpr int kClones = 200;
    auto* prefab = TavroEngine::Resources::Load<GameObject>(Str(PopupSpawner::kPopupPrefabPath));
    ASSERT_NE(prefab, nullptr);
    std::vector<uint32_t> watched;
    auto cloneAndDestroy = [&](bool watch)
    {
        for (int i = 0; i < kClones; ++i)
        {
            GameObject* clone = Object::Instantiate<GameObject>(prefab);
            // A weak handle lets the collector take the pop-up and still tells afterwards whether
            // it did. It counts as a live handle itself.
            if (watch)
                watched.push_back(pravik_gchandle_new_weakref(clone->GetComponent<PopupSpawner>()));
            Object::DestroyImmediate(clone);
        }
        // The frame must end before the collection, because the meshes are given back only then.
        Frame();
        pravik_gc_collect();
    };
    // A first round without watching, so that whatever is made once on first use is already in the
    // two baselines and is not taken for a leak.
    cloneAndDestroy(false);
    const size_t objects = GetInstanceIDMap()->size();
    const uint32_t handles = pravik::GCHandleLiveCount();
    cloneAndDestroy(true);
    EXPECT_EQ(GetInstanceIDMap()->size(), objects);
    // The 200 above the baseline are the weak handles made for watching, which are freed in the
    // loop below.
    EXPECT_EQ(pravik::GCHandleLiveCount(), handles + kClones);
    int alive = 0;
    for (uint32_t handle : watched)
    {
        // The target reads as null once the collector has taken the object. It must be read before
        // the handle is freed.
        alive += pravik_gchandle_get_target(handle) != nullptr ? 1 : 0;
        pravik_gchandle_free(handle);
    }
    // The collector scans stacks conservatively: a stale word may keep one.
    EXPECT_LE(alive, 2);
}

} // namespace
} // namespace PopupTests
