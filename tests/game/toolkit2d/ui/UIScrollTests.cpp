// The scrollbar and the scrollable area over the real manager, cameras and
// colliders: values and thumbs, arrows held, the wheel, layouts, swipes
// with their rubber band, snap back and inertia, and content measuring.
#include <gtest/gtest.h>

#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/ui/px2dUIClock.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/toolkit2d/ui/px2dUIScrollbar.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "runtime/settings/TimeManager.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ui/UISceneTest.h"
#include "tests/support/ReportCapture.h"

namespace ui_tests
{
namespace
{
using game::px2dUIItem;
using game::px2dUILayout;
using game::px2dUIScrollableArea;
using game::px2dUIScrollAxis;
using game::px2dUIScrollbar;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// These tests drive a scrollbar and a scrollable area through whole frames: they place the
// pointer, button or wheel axis, call Frame(), then read back the value and where the thumb or
// content ended up. Input set between frames does nothing until the next Frame(), so the order of
// those calls is part of each scenario. The fixtures wire their parts on an inactive object,
// activate it and run a frame, so a test starts from a started control at value 0. The area
// fixture builds on the bar fixture, which lets one area test attach a bar made by the same
// helper.
struct Counter
{
    // Points at a local of the test body, so the handler must not be raised once that body has
    // returned.
    int32_t* count;
    void operator()(px2dUIScrollbar*) const { ++*count; }
    void operator()(px2dUIScrollableArea*) const { ++*count; }
};

class UIScroll : public UISceneTest
{
protected:
    void SetUp() override
    {
        // The base scene comes first because the camera is made in it. The camera keeps the
        // default 3-D ray picks, which suit the non-flat boxes that MakeItem builds for these
        // tests.
        UISceneTest::SetUp();
        MakeUICamera("ui camera", 0);
    }
    // A vertical bar at the origin: a track 1 wide and `length` long going
    // down from y = 0, a thumb `thumb` long in it, and two arrows beside it.
    px2dUIScrollbar* MakeScrollbar(float length, float thumb)
    {
        GameObject* holder = MakeGameObject("scrollbar");
        // Inactive while it is wired: the bar is enabled by the SetActive(true) below, when its
        // items, thumb transform and lengths are in place.
        holder->SetActive(false);
        auto* bar = holder->AddComponent<px2dUIScrollbar>();
        // Boxes are centred on their object, so half the length down puts the top edge at y = 0: a
        // length of 10 is centred at -5 and spans 0 to -10.
        bar->trackItem = MakeItem("track", Vector3(0, -length / 2, 0), Vector2(1, length), holder);
        // Without this the track would not report the hover that the wheel test waits for.
        bar->trackItem->SetHoverAware(true);
        // At z = -1 the thumb is nearer the camera than the track, so a ray through both meets the
        // thumb first and a press there grabs it.
        bar->thumbItem = MakeItem("thumb", Vector3(0, -thumb / 2, -1), Vector2(1, thumb), holder);
        bar->thumbTransform = bar->thumbItem->get_transform();
        bar->upItem = MakeItem("up", Vector3(3, 1, 0), Vector2(1, 1), holder);
        bar->downItem = MakeItem("down", Vector3(3, -length - 1, 0), Vector2(1, 1), holder);
        bar->barLength = length;
        bar->thumbLength = thumb;
        holder->SetActive(true);
        Frame(); // started: the thumb shows the value
        return bar;
    }
};

TEST_F(UIScroll, EverySetValueIsAnnouncedAndTheThumbSitsAtMinusPAlongY)
{
    px2dUIScrollbar* bar = MakeScrollbar(10, 2);
    int32_t scrolled = 0;
    bar->add_Scrolled(pravik::NewDelegate<game::px2dUIScrollbarHandler>(Counter{&scrolled}));
    GameObject* target = MakeGameObject("target");
    target->AddComponent<MessageReceiver>();
    bar->set_MessageTarget(target);
    bar->scrollMessage = System::String::New("OnChange");
    bar->SetValue(0.5f);
    // The same value again on purpose: a set is announced even when nothing changes, so two calls
    // give two events and two messages.
    bar->SetValue(0.5f);
    EXPECT_EQ(scrolled, 2);
    EXPECT_EQ(MessageReceiver::Joined(), "OnChange OnChange");
    bar->SetValue(0.25f);
    // The thumb can travel 10 - 2 = 8 units, so 0.25 puts it 2 below the top.
    EXPECT_FLOAT_EQ(bar->thumbTransform->get_localPosition().y, -2.0f);
    // Clamped to 1 and applied to the thumb, which goes the full 8 down, but not announced: the
    // count stays at the three plain SetValue calls.
    bar->SetValueQuietly(2.0f);
    EXPECT_EQ(bar->get_Value(), 1.0f);
    EXPECT_EQ(scrolled, 3);
    EXPECT_FLOAT_EQ(bar->thumbTransform->get_localPosition().y, -8.0f);
}

TEST_F(UIScroll, AnArrowHeldStepsAtThePressFirstRepeatsAfterAPauseThenEveryFrame)
{
    px2dUIScrollbar* bar = MakeScrollbar(10, 2);
    std::vector<double> stepTimes;
    struct Keep
    {
        std::vector<double>* times;
        void operator()(px2dUIScrollbar*) const { times->push_back(UISceneTest::s_Now); }
    };
    bar->add_Scrolled(pravik::NewDelegate<game::px2dUIScrollbarHandler>(Keep{&stepTimes}));
    Frame();
    // Press() runs one frame, and that frame moves the clock on before the updates, so the bar
    // sees the press one frame later than now.
    const double pressedAt = s_Now + kFrame;
    Press(3, 1); // the up arrow
    ASSERT_EQ(stepTimes.size(), 1u) << "a step at the press";
    std::vector<int> perFrame;
    // Two seconds is 120 frames; the small tolerance keeps rounding in the summed clock from
    // adding one more.
    while (s_Now - pressedAt < 2.0 - 1e-9)
    {
        size_t before = stepTimes.size();
        Frame();
        perFrame.push_back(int(stepTimes.size() - before));
    }
    for (size_t i = 0; i < perFrame.size(); ++i)
    {
        const double held = double(i + 1) * kFrame;
        // Frames 1 to 32 (up to 0.533 s) must be silent and frames from 34 on (0.567 s) must step
        // once each. Frame 33 falls on 0.55 s itself, where rounding may go either way, so neither
        // branch checks it.
        if (held < 0.55 - 1e-3)
        {
            EXPECT_EQ(perFrame[i], 0) << "frame " << i + 1;
        }
        else if (held > 0.55 + 1e-3)
        {
            EXPECT_EQ(perFrame[i], 1) << "frame " << i + 1;
        }
    }
    // The bar was at 0 before the press, so the held arrow has nowhere to go; the steps still show
    // in stepTimes because a set to an unchanged value is announced too.
    EXPECT_LT(bar->get_Value(), 0.01f) << "stepped up to the start";
    Release();
    const size_t afterRelease = stepTimes.size();
    Frame();
    EXPECT_EQ(stepTimes.size(), afterRelease) << "the lift ends the repeats";
    EXPECT_EQ(bar->stepDirection, 0);
}

TEST_F(UIScroll, TheWheelOverTheTrackStepsAgainstItsSign)
{
    px2dUIScrollbar* bar = MakeScrollbar(10, 2);
    bar->SetValue(0.5f);
    MouseAt(0, -8); // hovering the track, below the thumb
    Frame();
    ASSERT_TRUE(bar->trackItem->IsHovered());
    SetAxis(game::px2dUIManager::kWheelAxisName, 1.0f);
    Frame();
    EXPECT_NEAR(bar->get_Value(), 0.4f, 1e-6f);
    // The size of the reading does not count, just its sign: held at -2 for two frames, the value
    // goes 0.4, 0.5, 0.6, one step of 0.1 per frame.
    SetAxis(game::px2dUIManager::kWheelAxisName, -2.0f);
    Frame();
    Frame();
    EXPECT_NEAR(bar->get_Value(), 0.6f, 1e-6f) << "one step per reading";
    // Zeroed before the pointer moves, so the frame that takes the hover away cannot also step the
    // bar.
    SetAxis(game::px2dUIManager::kWheelAxisName, 0.0f);
    MouseAt(-6, 4); // off the track: no more wheel
    Frame();
    SetAxis(game::px2dUIManager::kWheelAxisName, 1.0f);
    Frame();
    EXPECT_NEAR(bar->get_Value(), 0.6f, 1e-6f);
}

TEST_F(UIScroll, TheThumbIsDraggedAndTheTrackJumps)
{
    px2dUIScrollbar* bar = MakeScrollbar(10, 2);
    Press(0, -0.5f); // the thumb's middle, at value 0
    EXPECT_TRUE(bar->thumbHeld);
    // The drag keeps the distance between pointer and thumb origin from the press, so 4 units of
    // movement out of 8 give 0.5 although the pointer is at -4.5.
    MouseAt(0, -4.5f); // down by 4 of the 8 the thumb can travel
    Frame();
    EXPECT_NEAR(bar->get_Value(), 0.5f, 1e-5f);
    Release();
    EXPECT_FALSE(bar->thumbHeld);
    // The thumb now rests around -4, so this hits bare track. Its origin would go to -9, past the
    // 8 units of travel, and 9/8 is clamped to 1.
    Press(0, -9.0f); // on the track: the thumb's origin jumps there
    EXPECT_NEAR(bar->get_Value(), 1.0f, 1e-5f);
    Release();

    // A track no longer than its thumb: nothing to map the pointer onto.
    bar->thumbLength = 10.0f;
    // With bar and thumb both 10 long the travel is 0, and turning a pointer position into a value
    // would divide by it. The press must leave the value as set here.
    bar->SetValue(0.3f);
    Press(0, -6.0f);
    EXPECT_NEAR(bar->get_Value(), 0.3f, 1e-6f);
    EXPECT_FALSE(std::isnan(bar->get_Value()));
    Release();
}

TEST_F(UIScroll, ADragWithNoCameraDrawingTheBarIsSkipped)
{
    px2dUIScrollbar* bar = MakeScrollbar(10, 2);
    bar->SetValue(0.2f);
    // At 0.2 the thumb's origin is at -1.6, so this point is 0.5 below it and still on the thumb.
    Press(0, -2.1f);
    ASSERT_TRUE(bar->thumbHeld);
    // Changed after the press, so the bar already holds its thumb when the camera stops covering
    // its layer. The mask on the next line clears bit 9 and leaves the other layers on.
    bar->get_gameObject()->set_layer(9);
    Manager()->RegisteredCameras()->get_Item(0)->SetRaycastMask(TavroEngine::LayerMask{~(1 << 9)});
    ReportCapture capture;
    MouseAt(0, -6);
    Frame();
    // Had the drag been followed, the origin would have gone 3.9 further down to -5.5, a value of
    // about 0.69.
    EXPECT_NEAR(bar->get_Value(), 0.2f, 1e-6f);
    EXPECT_TRUE(capture.Contains(game::px2dUIManager::kNoCameraForObjectText));
}

TEST_F(UIScroll, ALayoutReshapeLengthensTheBar)
{
    px2dUIScrollbar* bar = MakeScrollbar(10, 2);
    bar->axis = px2dUIScrollAxis::AlongX;
    auto* layout = MakeGameObject("bar layout")->AddComponent<px2dUILayout>();
    bar->set_BarLayout(layout);
    // The two vectors are changes to the min and max corners: 1 further left and 2 further right
    // add 3 along x, taking 10 to 13.
    layout->Reshape(Vector3(-1, 0, 0), Vector3(2, 0, 0), true);
    EXPECT_FLOAT_EQ(bar->barLength, 13.0f);
    bar->set_BarLayout(nullptr);
    layout->Reshape(Vector3(0, 0, 0), Vector3(2, 0, 0), true);
    EXPECT_FLOAT_EQ(bar->barLength, 13.0f) << "no longer followed";
    // Along x the step goes the other way.
    bar->SetValue(0.5f);
    bar->StepForward();
    EXPECT_NEAR(bar->get_Value(), 0.4f, 1e-6f);
}

// A window 4 high over content 10 long: the area at the origin, its
// background item 8 x 4 below it, the content inside, and a button in the
// content nested in the background.
class UIArea : public UIScroll
{
protected:
    void SetUp() override
    {
        // Runs the bar fixture's set-up first for its camera; without one no press or hover would
        // reach the items below.
        UIScroll::SetUp();
        GameObject* holder = MakeGameObject("area");
        holder->SetActive(false);
        area = holder->AddComponent<px2dUIScrollableArea>();
        background = MakeItem("background", Vector3(0, -2, 0), Vector2(8, 4), holder);
        // Lets a press on the nested button count for the background as well, which is how a swipe
        // can begin on top of the button.
        background->SetAcceptChildPresses(true);
        background->SetHoverAware(true);
        content = MakeGameObject("content", background->get_gameObject());
        // The content's local y is the scroll offset, so zero here matches value 0; scrolling
        // moves it up towards the content length minus the visible length.
        content->get_transform()->set_localPosition(Vector3(0, 0, 0));
        button = MakeItem("button", Vector3(0, -1, -1), Vector2(2, 1), content);
        button->SetNested(true);
        // The button was made before it was marked as nested, so its enclosing item is looked up
        // again now that both the parent and the flag are set.
        button->RefreshEnclosingItem();
        area->backgroundItem = background;
        area->contentContainer = content;
        // Content 10 behind a window of 4 leaves a range of 6, the number behind the offsets in
        // the tests below: value 0.5 is an offset of 3.
        area->contentLength = 10;
        area->visibleLength = 4;
        holder->SetActive(true);
        Frame();
    }
    px2dUIScrollableArea* area = nullptr;
    px2dUIItem* background = nullptr;
    GameObject* content = nullptr;
    px2dUIItem* button = nullptr;
};

TEST_F(UIArea, ARescaleKeepsTheContentWhereItIs)
{
    area->SetValue(0.5f);
    EXPECT_FLOAT_EQ(content->get_transform()->get_localPosition().y, 3.0f);
    // The range grows from 6 to 12, so holding the offset at 3 means the value drops to 3/12 =
    // 0.25.
    area->SetContentLength(16);
    EXPECT_FLOAT_EQ(area->get_Value(), 0.25f);
    EXPECT_FLOAT_EQ(content->get_transform()->get_localPosition().y, 3.0f);
    // Content and window are now both 4 long, a range of 0, where offset over range would not be a
    // number; the value falls back to 0.
    area->SetContentLength(4);
    area->SetVisibleLength(4); // no range: no division
    EXPECT_EQ(area->get_Value(), 0.0f);
    EXPECT_FALSE(std::isnan(content->get_transform()->get_localPosition().y));
}

TEST_F(UIArea, AShortSwipeStillClicksTheButtonAndALongOneCancelsIt)
{
    ItemLog log(button);
    Press(0, -1);
    MouseAt(0, -0.99f); // 0.01: not a swipe
    Frame();
    Release();
    EXPECT_EQ(log.Joined(), "press lift click release");
    EXPECT_FALSE(area->swiping);

    Press(0, -1);
    MouseAt(0, -0.5f);
    Frame();
    EXPECT_TRUE(area->swiping);
    // The swipe lifts the button while the mouse is still down. That is why the later release
    // brings no click, just the closing release event.
    EXPECT_EQ(log.Joined(), "press lift click release press lift") << "the swipe took the press";
    EXPECT_NEAR(area->get_ContentOffset().y, 0.5f, 1e-4f);
    Release();
    EXPECT_EQ(log.Joined(), "press lift click release press lift release");
}

TEST_F(UIArea, PastTheStartTheRubberBandHoldsBackAndTheReleaseSnapsBack)
{
    Press(0, -1);
    MouseAt(0, -2); // a unit past the start
    Frame();
    // Following the pointer exactly would give -1; the band gives back 0.125 of it.
    EXPECT_NEAR(area->get_ContentOffset().y, -0.875f, 1e-4f);
    Frame(); // every pass pulls the pointer's target back the same
    // The pull is worked out from where the pointer wants the content, not from the last offset.
    // Otherwise a still pointer would let the content creep back frame by frame.
    EXPECT_NEAR(area->get_ContentOffset().y, -0.875f, 1e-4f);
    // fraction keeps the raw position past the end, while get_Value stays within 0 to 1.
    EXPECT_LT(area->fraction, 0.0f) << "the band shows the value past the end";
    EXPECT_EQ(area->get_Value(), 0.0f);
    Release();
    float previous = area->get_ContentOffset().y;
    int frames = 0;
    // The cap of 120 frames ends the loop if the content never settles, and the check on swiping
    // below then fails.
    while (area->swiping && frames < 120)
    {
        Frame();
        const float now = area->get_ContentOffset().y;
        EXPECT_GE(now, previous - 1e-6f) << "it only comes back";
        previous = now;
        ++frames;
    }
    EXPECT_FALSE(area->swiping);
    // An exact comparison: the last step has to land on the start, not merely near it.
    EXPECT_EQ(area->get_ContentOffset().y, 0.0f);
    EXPECT_LT(frames, 60) << "a 0.05 s smooth time settles well within a second";
}

TEST_F(UIArea, ASwipeReleasedInsideCarriesOnWithInertia)
{
    // Starts at an offset of 1.8 in a range of 6, leaving room to coast upwards without running
    // into the rubber band.
    area->SetValue(0.3f);
    Press(0, -1);
    // Two moves of 0.2 in separate frames give the area a steady pointer speed to carry over when
    // the button is let go.
    MouseAt(0, -0.8f);
    Frame();
    MouseAt(0, -0.6f);
    Frame();
    const float released = area->get_ContentOffset().y;
    Release();
    Frame();
    EXPECT_GT(area->get_ContentOffset().y, released) << "it keeps going the way it went";
    for (int i = 0; i < 300 && area->swiping; ++i)
        Frame();
    EXPECT_FALSE(area->swiping);
}

TEST_F(UIArea, TheWheelStepsTheValueOrTheScrollbar)
{
    MouseAt(3, -3); // over the background, away from the button
    Frame();
    ASSERT_TRUE(area->backgroundHovered);
    area->SetValue(0.5f);
    SetAxis(game::px2dUIManager::kWheelAxisName, -1.0f);
    Frame();
    EXPECT_NEAR(area->get_Value(), 0.6f, 1e-6f);
    // Making the bar below runs a frame of its own, and a wheel reading left on would be there for
    // it.
    SetAxis(game::px2dUIManager::kWheelAxisName, 0.0f);

    // With a scrollbar the wheel steps it, and it mirrors into the area.
    area->set_enabled(false);
    // Attached while the area is disabled, so enabling it again takes up the bar. Its arrows sit
    // at x = 3 above and below the window, clear of the pointer position used next.
    area->scrollbar = MakeScrollbar(4, 1);
    area->scrollbar->stepDistance = 2.0f;
    area->set_enabled(true);
    area->SetValue(0.5f);
    EXPECT_NEAR(area->scrollbar->get_Value(), 0.5f, 1e-6f) << "mirrored";
    MouseAt(-6, 4); // off and back on: the enabled area hears the entry
    Frame();
    MouseAt(3, -3.1f);
    Frame();
    SetAxis(game::px2dUIManager::kWheelAxisName, 1.0f);
    const float before = area->scrollbar->get_Value();
    Frame();
    // The wheel now moves by 0.2, following the bar's own step distance, where the area alone
    // moved by 0.1.
    EXPECT_NEAR(area->get_Value(), before - 0.2f, 1e-5f);
    EXPECT_NEAR(area->scrollbar->get_Value(), area->get_Value(), 1e-6f);
}

TEST_F(UIArea, ContentIsMeasuredFromItsActiveMeshes)
{
    ReportCapture capture;
    EXPECT_FLOAT_EQ(area->MeasureContentLength(), 3.6f) << "no meshes: 0.9 of the window";
    EXPECT_TRUE(capture.Contains(px2dUIScrollableArea::kNoMeshesText));

    auto* collection = sprite_tests::MakeCollection({sprite_tests::QuadRecord("row", 2.0f, 1.0f)});
    for (int i = 0; i < 3; ++i)
    {
        GameObject* row = sprite_tests::MakeDrawnObject("row");
        row->get_transform()->set_parent(content->get_transform());
        // Set after the parenting so that it is relative to the content. The rows are 1 high and
        // centred at -1.5, -3.5 and -5.5, so their bottoms lie at -2, -4 and -6.
        row->get_transform()->set_localPosition(Vector3(0, -1.5f - 2.0f * float(i), 0));
        game::px2dBaseSprite::AttachSprite<game::px2dSprite>(row, collection, 0);
    }
    EXPECT_NEAR(area->MeasureContentLength(), 6.0f, 1e-4f) << "from the top (0) to the last row's bottom";
    // Child 0 is the button, which has no mesh to measure, so index 3 is the last row. With it
    // inactive the content ends at -4.
    content->get_transform()->GetChild(3)->get_gameObject()->SetActive(false);
    EXPECT_NEAR(area->MeasureContentLength(), 4.0f, 1e-4f);
}

} // namespace
} // namespace ui_tests

namespace ui_tests
{
namespace
{
TEST_F(UIArea, LayoutsDriveTheVisibleAndContentLengths)
{
    area->SetValue(0.5f);
    auto* window = MakeGameObject("window layout")->AddComponent<px2dUILayout>();
    area->set_BackgroundLayout(window);
    // The min corner goes down by 2, so the window is 6 high and the range shrinks to 4; keeping
    // the offset at 3 moves the value from 0.5 to 0.75.
    window->Reshape(Vector3(0, -2, 0), Vector3(0, 0, 0), true); // 2 taller
    EXPECT_FLOAT_EQ(area->get_VisibleLength(), 6.0f);
    EXPECT_FLOAT_EQ(content->get_transform()->get_localPosition().y, 3.0f) << "the content stays";

    auto* list = MakeGameObject("list")->AddComponent<game::px2dUILayoutContainerSizer>();
    area->set_ContentLayout(list);
    // Set after the area follows the list and before the rows go in, so adding them reports a list
    // that reaches 14 down.
    list->localMin = Vector3(0, -14, 0);
    list->gap = 1.0f;
    list->AddMember(MakeGameObject("row")->AddComponent<px2dUILayout>(),
                    pravik::New<game::px2dUILayoutMember>());
    list->AddMember(MakeGameObject("row")->AddComponent<px2dUILayout>(),
                    pravik::New<game::px2dUILayoutMember>());
    EXPECT_FLOAT_EQ(area->get_ContentLength(), 14.0f);
    area->set_ContentLayout(nullptr);
    list->Relayout();
    EXPECT_FLOAT_EQ(area->get_ContentLength(), 14.0f);
}
} // namespace
} // namespace ui_tests
