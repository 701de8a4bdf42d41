// The UI item's state machines called directly, as the manager calls them:
// presses up the enclosing chain, cancels, hover over nested items, the
// three ways each change is announced, and the item controls' base.
#include <gtest/gtest.h>

#include "game/toolkit2d/ui/px2dUIBaseItemControl.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/toolkit2d/ui/UISceneTest.h"

namespace ui_tests
{
namespace UIItemTests
{
namespace
{
using game::px2dUIItem;
using game::px2dUIPointerState;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Tests vary only the phase and x. The x value works as a label: read back through Pointer(), it
// tells which sample an item has kept.
px2dUIPointerState Sample(int32_t phase, float x)
{
    return px2dUIPointerState(phase, 4, Vector2(x, 1), Vector2(0, 0), 0.0f);
}

// A 4 x 4 parent with a nested 1 x 1 child in front of it. Most tests call the items' methods
// without running a frame, so each result comes from that call alone and not from the manager.
class UIItem : public UISceneTest
{
protected:
    void SetUp() override
    {
        UISceneTest::SetUp();
        parent = MakeItem("parent", Vector3(0, 0, 0), Vector2(4, 4));
        child = MakeItem("child", Vector3(0, 0, -1), Vector2(1, 1), parent->get_gameObject());
        child->SetNested(true);
        // The lookup normally happens at start, but no frame has run yet. Without this call the
        // child would have no enclosing item and nothing would pass up to the parent.
        child->RefreshEnclosingItem();
    }
    px2dUIItem* parent = nullptr;
    px2dUIItem* child = nullptr;
};

TEST_F(UIItem, ASecondPressOfAHeldItemRaisesNothing)
{
    ItemLog log(parent);
    EXPECT_TRUE(parent->BeginPress(Sample(0, 1), nullptr));
    // False means the press was not taken. The held item also keeps its first sample, so x stays 1
    // and does not become 2.
    EXPECT_FALSE(parent->BeginPress(Sample(0, 2), nullptr));
    EXPECT_EQ(log.Joined(), "press");
    EXPECT_EQ(parent->Pointer().position.x, 1.0f) << "the second sample is not taken";
}

// The parent is left at its default, which refuses presses from children. It is never held and so
// raises no press, lift or click, yet pointer samples and the final release still reach it through
// the child.
TEST_F(UIItem, AParentThatRefusesChildPressesFollowsThePointerAndStillReleases)
{
    ItemLog childLog(child, "child.");
    ItemLog parentLog(parent, "parent.");
    ASSERT_EQ(child->EnclosingItem(), parent);
    child->BeginPress(Sample(0, 1), nullptr);
    EXPECT_TRUE(child->IsHeld());
    EXPECT_FALSE(parent->IsHeld());
    // The 7 differs from the press sample's 1, so finding it on the parent shows that TrackPointer
    // passes samples up even to an item that is not held.
    child->TrackPointer(Sample(1, 7));
    EXPECT_EQ(parent->Pointer().position.x, 7.0f);
    child->EndPress();
    EXPECT_EQ(childLog.Joined(), "child.press child.lift child.click child.release");
    EXPECT_EQ(parentLog.Joined(), "parent.release");
}

TEST_F(UIItem, MovingOffCancelsTheChainButNotOntoOwnNestedItems)
{
    // With this set, one BeginPress on the child holds both items, so the cancels below can be
    // seen to let them go one at a time.
    parent->SetAcceptChildPresses(true);
    ItemLog childLog(child, "child.");
    ItemLog parentLog(parent, "parent.");
    child->BeginPress(Sample(0, 1), nullptr);
    // Moving onto itself changes nothing: the child's log ends up with a single lift, which comes
    // from the next call.
    child->PointerMovedTo(child);
    child->PointerMovedTo(parent); // onto the parent: the child lets go
    EXPECT_FALSE(child->IsHeld());
    EXPECT_TRUE(parent->IsHeld());
    // Called on the child, which is no longer held. The move still has to climb the chain, or the
    // parent would stay pressed.
    child->PointerMovedTo(nullptr); // off everything: the parent too
    EXPECT_FALSE(parent->IsHeld());
    // The cancels have already raised the lifts, so ending the press adds neither another lift nor
    // a click. This is how a press dragged away ends without counting as a click.
    child->EndPress(); // after a cancel: the releases only
    EXPECT_EQ(childLog.Joined(), "child.press child.lift child.release");
    EXPECT_EQ(parentLog.Joined(), "parent.press parent.lift parent.release");

    // The parent pressed moves onto its own child: it stays pressed.
    parent->BeginPress(Sample(0, 1), nullptr);
    // A nested item counts as part of the item around it, so pointing at the child is not leaving
    // the parent. IsAncestorOf, checked below, gives that relation: true downwards only, and false
    // for null.
    parent->PointerMovedTo(child);
    EXPECT_TRUE(parent->IsHeld());
    EXPECT_TRUE(parent->IsAncestorOf(child));
    EXPECT_FALSE(child->IsAncestorOf(parent));
    EXPECT_FALSE(parent->IsAncestorOf(nullptr));
}

TEST_F(UIItem, ADisabledItemPassesThePressUpWithoutBeingHeld)
{
    parent->SetAcceptChildPresses(true);
    child->set_enabled(false);
    // True although the child itself is not held, because the parent took the press. The child
    // still stores the sample, so its pointer reads 3.
    EXPECT_TRUE(child->BeginPress(Sample(0, 3), nullptr));
    EXPECT_FALSE(child->IsHeld());
    EXPECT_EQ(child->Pointer().position.x, 3.0f);
    EXPECT_TRUE(parent->IsHeld());
}

// EnterHover is given the item hovered before, and returns whether that item lies on the chain now
// hovered. LeaveHover is given the item hovered next, and stops climbing when it gets there.
TEST_F(UIItem, HoverClimbsHoverAwareItemsAndTellsWhetherThePreviousOneIsOnTheChain)
{
    parent->SetHoverAware(true);
    child->SetHoverAware(true);
    ItemLog childLog(child, "child.");
    ItemLog parentLog(parent, "parent.");
    EXPECT_FALSE(parent->EnterHover(nullptr));
    // The parent is already hovered and is met again while climbing, so it must not raise a second
    // enter.
    EXPECT_TRUE(child->EnterHover(parent)) << "the parent stays hovered";
    EXPECT_EQ(parentLog.Joined(), "parent.enter");
    child->LeaveHover(parent); // back to the parent: only the child leaves
    EXPECT_EQ(childLog.Joined(), "child.enter child.leave");
    EXPECT_TRUE(parent->IsHovered());
    child->EnterHover(parent);
    // With no next item nothing stops the climb, so the child and then the parent leave.
    child->LeaveHover(nullptr);
    EXPECT_FALSE(parent->IsHovered());
    EXPECT_EQ(parentLog.Joined(), "parent.enter parent.leave");
}

TEST_F(UIItem, EveryChangeIsAnEventAnItemEventAndAMessage)
{
    TavroEngine::GameObject* target = MakeGameObject("target");
    target->AddComponent<MessageReceiver>();
    px2dUIItem* passed = nullptr;
    struct Keep
    {
        // Points at the test's local variable, so the handler can report which item the event
        // handed over.
        px2dUIItem** passed;
        void operator()(px2dUIItem* item) const { *passed = item; }
    };
    parent->add_ClickedItem(pravik::NewDelegate<game::px2dUIItemHandler>(Keep{&passed}));
    ItemLog log(parent);
    // Runs the four changes in one call, without any pointer sample.
    parent->FireClickSequence(); // no names: events only
    EXPECT_EQ(log.Joined(), "press lift click release");
    EXPECT_EQ(passed, parent);
    EXPECT_EQ(MessageReceiver::Joined(), "");

    // From here each change has a target and a name of its own, so one press and lift sends four
    // messages, in the same order as the events.
    parent->SetMessageTarget(target);
    parent->pressMessage = System::String::New("OnPress");
    parent->liftMessage = System::String::New("OnLift");
    parent->clickMessage = System::String::New("OnClick");
    parent->releaseMessage = System::String::New("OnRelease");
    parent->BeginPress(Sample(0, 1), nullptr);
    parent->EndPress();
    EXPECT_EQ(MessageReceiver::Joined(), "OnPress OnLift OnClick OnRelease");
    EXPECT_EQ(MessageReceiver::lastSender, parent);
    parent->remove_ClickedItem(pravik::NewDelegate<game::px2dUIItemHandler>(Keep{&passed}));
}

TEST_F(UIItem, ANestedItemFindsAParentMadeAfterItAtStart)
{
    TavroEngine::GameObject* holder = MakeGameObject("holder");
    px2dUIItem* late = MakeItem("late", Vector3(5, 5, 0), Vector2(1, 1), holder);
    // Marking the item as nested does not search for a parent by itself, and the holder has no
    // item yet, so the enclosing item is still null.
    late->SetNested(true);
    EXPECT_EQ(late->EnclosingItem(), nullptr);
    px2dUIItem* outer = holder->AddComponent<px2dUIItem>();
    // The outer item now exists, and start repeats the search. This lets nested items be created
    // before the item that encloses them.
    Frame(); // start
    EXPECT_EQ(late->EnclosingItem(), outer);
    late->ClearEnclosingItem();
    EXPECT_EQ(late->EnclosingItem(), nullptr);
}

TEST_F(UIItem, TheControlBaseReachesTheItemsTargetNullSafely)
{
    auto* control = MakeGameObject("control")->AddComponent<game::px2dUIBaseItemControl>();
    TavroEngine::GameObject* target = MakeGameObject("target");
    target->AddComponent<MessageReceiver>();
    // The target belongs to the item, not to the control. Without an item the setter has nowhere
    // to store it, and the getter returns null.
    control->set_MessageTarget(target); // no item: nothing
    EXPECT_EQ(control->get_MessageTarget(), nullptr);
    control->SendControlMessage(System::String::New("OnChange"), control);
    control->SetItem(parent);
    // The same call now writes through to the item, which is why the target is read back from the
    // parent.
    control->set_MessageTarget(target);
    EXPECT_EQ(parent->GetMessageTarget(), target);
    control->SendControlMessage(System::String::New(""), control);
    control->SendControlMessage(System::String::New("OnChange"), control);
    EXPECT_EQ(MessageReceiver::Joined(), "OnChange");
    EXPECT_EQ(MessageReceiver::lastSender, control);
    // This variant accepts null and does nothing. The plain one below is given a live object.
    game::px2dUIBaseItemControl::SetObjectActiveIfPresent(nullptr, false);
    game::px2dUIBaseItemControl::SetObjectActive(target, false);
    EXPECT_FALSE(target->get_activeSelf());
}

} // namespace
} // namespace UIItemTests
} // namespace ui_tests
